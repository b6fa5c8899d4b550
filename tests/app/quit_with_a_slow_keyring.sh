#!/bin/sh
# The real program quit while its keyring answers slowly (stopped, answering once
# every 1.5 s, as a keyring waiting on its prompt or going away at logout does):
# SIGTERM during the start's account checks ends it within a few seconds, with
# status 0 and no sanitizer report, though background keyring calls were still
# waiting when the window's objects went. Run inside run_in_private_session.sh
# --keyring, under xvfb-run.
#
#   quit_with_a_slow_keyring.sh path/to/vellomar
set -eu

program=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vellomar-slow-keyring.XXXXXX")
keyring=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
              org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets |
          awk '/uint32/ {print $2}')
[ -n "$keyring" ] || { echo "no keyring on the private bus" >&2; exit 1; }

slow_keyring() {
    while kill -STOP "$keyring" 2>/dev/null; do
        sleep 1.5
        kill -CONT "$keyring"
        sleep 0.02
    done
}
slow_keyring &
slower=$!
cleanup() {
    kill "$slower" 2>/dev/null || true
    kill -CONT "$keyring" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

for wait_before_quit in 1 3; do
    QT_QPA_PLATFORM=xcb VELLOMAR_ANNOUNCE_WINDOW=1 "$program" >"$scratch/out" 2>"$scratch/err" &
    pid=$!
    tries=0
    until grep -q 'main window on screen' "$scratch/out"; do
        tries=$((tries + 1))
        if [ "$tries" -gt 600 ]; then
            kill -KILL "$pid" 2>/dev/null || true
            cat "$scratch/err" >&2
            echo "the main window did not come on screen" >&2
            exit 1
        fi
        sleep 0.1
    done
    sleep "$wait_before_quit"
    started=$(date +%s%N)
    kill -TERM "$pid"
    tries=0
    while [ -d "/proc/$pid" ] && [ "$(sed 's/.*) //' "/proc/$pid/stat" | cut -d ' ' -f 1)" != Z ]; do
        tries=$((tries + 1))
        if [ "$tries" -gt 100 ]; then
            kill -KILL "$pid" 2>/dev/null || true
            echo "still running 10 s after SIGTERM" >&2
            exit 1
        fi
        sleep 0.1
    done
    status=0
    wait "$pid" || status=$?
    ended=$(date +%s%N)
    echo "quit ${wait_before_quit} s after the window: status $status after $(((ended - started) / 1000000)) ms"
    if [ "$status" -ne 0 ] || grep -Eq 'AddressSanitizer|LeakSanitizer|runtime error:' "$scratch/err"; then
        cat "$scratch/err" >&2
        exit 1
    fi
done
