#!/bin/sh
# Runs the real program on a virtual display (inside a private bus and home,
# see run_in_private_session.sh) as a user would meet it:
#  - its main window comes on screen;
#  - a second start hands over: it ends with status 0 and no window of its
#    own, and the first brings its window forward, above another window;
#  - SIGTERM ends it cleanly: status 0 and no sanitizer report;
#  - after a kill -9 the next start still comes up.
# --bus uses the private session bus; --no-bus hides every bus from the
# program, so its local lock and socket stand in.
#
#   run_app_under_xvfb.sh --bus|--no-bus path/to/vellomar
set -eu

fail() {
    echo "$*" >&2
    exit 1
}

# running PID: whether the process still runs (an exited child not yet reaped does not).
running() {
    state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d ' ' -f 1)
    [ -n "$state" ] && [ "$state" != Z ]
}

# start NAME: runs the program in the background, its output in $scratch/NAME.*; sets $pid.
start() {
    QT_QPA_PLATFORM=xcb VELLOMAR_ANNOUNCE_WINDOW=1 "$program" >"$scratch/$1.out" 2>"$scratch/$1.err" &
    pid=$!
}

# on_screen NAME PID: waits until that start's main window is viewable and prints its id.
on_screen() {
    tries=0
    until grep -q 'main window on screen' "$scratch/$1.out"; do
        tries=$((tries + 1))
        if [ "$tries" -gt 600 ] || ! running "$2"; then
            cat "$scratch/$1.out" "$scratch/$1.err" >&2
            kill -KILL "$2" 2>/dev/null || true
            fail "$1: the main window did not come on screen"
        fi
        sleep 0.1
    done
    window=$(sed -n 's/.*main window on screen, id \(0x[0-9a-f]*\).*/\1/p' "$scratch/$1.out")
    xwininfo -id "$window" | grep -q 'Map State: IsViewable' || fail "$1: window $window is not viewable"
    echo "$window"
}

# ends_within NAME PID SECONDS: waits for the process to end by itself; sets $status.
ends_within() {
    tries=0
    while running "$2"; do
        tries=$((tries + 1))
        if [ "$tries" -gt $(($3 * 10)) ]; then
            kill -KILL "$2" 2>/dev/null || true
            cat "$scratch/$1.out" "$scratch/$1.err" >&2
            fail "$1: still running after $3 seconds"
        fi
        sleep 0.1
    done
    status=0
    wait "$2" || status=$?
}

# above A B: whether window A lies above window B (xwininfo lists the root's children top first).
above() {
    higher=$(xwininfo -root -children | grep -oE '^ +0x[0-9a-f]+' | tr -d ' ' | grep -xE "$1|$2" | head -n 1)
    [ "$higher" = "$1" ]
}

# stop_cleanly NAME PID: SIGTERM, then status 0 and no sanitizer report.
stop_cleanly() {
    kill -TERM "$2"
    status=0
    wait "$2" || status=$?
    cat "$scratch/$1.err" >&2
    [ "$status" -eq 0 ] || fail "$1: exited with status $status after SIGTERM"
    if grep -Eq 'AddressSanitizer|LeakSanitizer|runtime error:|UndefinedBehaviorSanitizer' "$scratch/$1.err"; then
        fail "$1: sanitizer report on shutdown"
    fi
}

if [ "${1:-}" = "--inside" ]; then
    program=$2
    scratch=$3

    start first
    first=$pid
    window=$(on_screen first "$first")
    xwininfo -id "$window" | grep -E 'Width|Height|xwininfo:'

    # Another application's window on top of it.
    xmessage -name cover -geometry 1200x760+0+0 "another window" 2>/dev/null &
    cover=$!
    tries=0
    until cover_window=$(xwininfo -name cover 2>/dev/null | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p') &&
            [ -n "$cover_window" ] && above "$cover_window" "$window"; do
        tries=$((tries + 1))
        [ "$tries" -lt 100 ] || fail "the covering window did not come up"
        sleep 0.1
    done

    start second
    ends_within second "$pid" 60
    [ "$status" -eq 0 ] || { cat "$scratch/second.err" >&2; fail "the second start ended with status $status"; }
    ! grep -q 'main window on screen' "$scratch/second.out" || fail "the second start opened a window of its own"
    tries=0
    until above "$window" "$cover_window"; do
        tries=$((tries + 1))
        [ "$tries" -lt 100 ] || fail "the first start did not bring its window forward"
        sleep 0.1
    done
    echo "a second start handed over and the first window came forward"
    kill "$cover"
    stop_cleanly first "$first"

    start crashed
    crashed=$pid
    on_screen crashed "$crashed" >/dev/null
    kill -KILL "$crashed"
    wait "$crashed" || true
    if [ "$mode" = --no-bus ]; then
        [ -S "$XDG_RUNTIME_DIR/vellomar.socket" ] || fail "the crashed start left no socket to step over"
    fi
    start after_crash
    after_crash=$pid
    on_screen after_crash "$after_crash" >/dev/null
    stop_cleanly after_crash "$after_crash"
    echo "vellomar came on screen after a kill -9 of the one before, and quit cleanly on SIGTERM"
    exit 0
fi

mode=$1
program=$2
if [ "$mode" = --no-bus ]; then
    # No bus to reach, and none to start on demand.
    DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus
    export DBUS_SESSION_BUS_ADDRESS
fi
export mode
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vellomar-app.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# No tray: no system tray manager runs on the bare X server.
xvfb-run -a -s "-screen 0 1280x800x24" sh "$0" --inside "$program" "$scratch"
