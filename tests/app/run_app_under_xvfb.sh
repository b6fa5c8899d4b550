#!/bin/sh
# Starts the real program on a virtual display (inside a private bus and home,
# see run_in_private_session.sh), waits for its main window to be on screen,
# ends it with SIGTERM and checks that it quit cleanly: exit status 0 and no
# sanitizer report.
#
#   run_app_under_xvfb.sh path/to/vellomar
set -eu

if [ "${1:-}" = "--inside" ]; then
    shift
    program=$1
    scratch=$2
    # A real X window, whatever platform the caller set for the other tests.
    QT_QPA_PLATFORM=xcb VELLOMAR_ANNOUNCE_WINDOW=1 "$program" >"$scratch/out" 2>"$scratch/err" &
    pid=$!
    tries=0
    until grep -q 'main window on screen' "$scratch/out"; do
        tries=$((tries + 1))
        if [ "$tries" -gt 600 ] || ! kill -0 "$pid" 2>/dev/null; then
            echo "the main window did not come on screen" >&2
            cat "$scratch/out" "$scratch/err" >&2
            kill -KILL "$pid" 2>/dev/null || true
            exit 1
        fi
        sleep 0.1
    done
    window=$(sed -n 's/.*main window on screen, id \(0x[0-9a-f]*\).*/\1/p' "$scratch/out")
    if ! xwininfo -id "$window" | grep -q 'Map State: IsViewable'; then
        echo "window $window is not viewable on the display" >&2
        xwininfo -id "$window" >&2 || true
        kill -KILL "$pid" 2>/dev/null || true
        exit 1
    fi
    xwininfo -id "$window" | grep -E 'Width|Height|xwininfo:'
    kill -TERM "$pid"
    status=0
    wait "$pid" || status=$?
    cat "$scratch/err" >&2
    if [ "$status" -ne 0 ]; then
        echo "vellomar exited with status $status after SIGTERM" >&2
        exit 1
    fi
    if grep -Eq 'AddressSanitizer|LeakSanitizer|runtime error:|UndefinedBehaviorSanitizer' "$scratch/err"; then
        echo "sanitizer report on shutdown" >&2
        exit 1
    fi
    echo "vellomar came on screen and quit cleanly on SIGTERM"
    exit 0
fi

program=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vellomar-app.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# No tray: no system tray manager runs on the bare X server.
xvfb-run -a -s "-screen 0 1280x800x24" sh "$0" --inside "$program" "$scratch"
