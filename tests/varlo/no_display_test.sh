#!/bin/sh
# Usage: no_display_test.sh VARLO
# Without a display every start but the version query says so and exits 1.
prog=$1
err=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$prog" -pp 2>&1 >/dev/null)
status=$?
[ "$status" = 1 ] || { echo "exit status $status, expected 1"; exit 1; }
case "$err" in
    *"no display"*) ;;
    *) echo "unexpected message: $err"; exit 1 ;;
esac
echo ok
