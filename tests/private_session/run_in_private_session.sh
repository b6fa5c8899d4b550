#!/bin/sh
# Runs a test program on a private D-Bus session bus under a throwaway home, so
# nothing reaches the user's own bus, keyring or settings. The bus starts no
# services of its own. With --keyring, a gnome-keyring daemon serves the Secret
# Service there, its login keyring created and unlocked with a throwaway password.
#
#   run_in_private_session.sh [--keyring] program [arguments...]
set -eu

if [ "${1:-}" = "--inside" ]; then
    shift
    keyring=$1
    shift
    daemon=
    if [ "$keyring" = yes ]; then
        password=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
        printf '%s' "$password" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null &
        daemon=$!
        unset password
        tries=0
        until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
                org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
                grep -q 'boolean true'; do
            tries=$((tries + 1))
            if [ "$tries" -gt 200 ] || ! kill -0 "$daemon" 2>/dev/null; then
                echo "gnome-keyring-daemon did not come up on the private bus" >&2
                kill "$daemon" 2>/dev/null || true
                exit 1
            fi
            sleep 0.05
        done
    fi
    # The test program refuses to run on any other bus.
    VELLOMAR_PRIVATE_SESSION_BUS=$DBUS_SESSION_BUS_ADDRESS
    export VELLOMAR_PRIVATE_SESSION_BUS
    status=0
    "$@" || status=$?
    if [ -n "$daemon" ]; then
        kill "$daemon" 2>/dev/null || true
        wait "$daemon" 2>/dev/null || true
    fi
    exit "$status"
fi

keyring=no
if [ "${1:-}" = "--keyring" ]; then
    keyring=yes
    shift
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vellomar-session.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
trap 'exit 1' INT TERM
mkdir -m 700 "$scratch/home" "$scratch/runtime" "$scratch/bus"
cat >"$scratch/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$scratch/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF

# Nothing of the caller's desktop session may leak in.
unset DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL SSH_AUTH_SOCK DISPLAY WAYLAND_DISPLAY || true
export HOME="$scratch/home"
export XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_DATA_HOME="$scratch/home/.local/share"
export XDG_CONFIG_HOME="$scratch/home/.config"
export XDG_CACHE_HOME="$scratch/home/.cache"

status=0
dbus-run-session --config-file="$scratch/bus.conf" -- sh "$0" --inside "$keyring" "$@" || status=$?
exit "$status"
