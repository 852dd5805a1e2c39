#!/bin/sh
# Usage: version_test.sh PROGRAM EXPECTED_LINE
# Both version options print the line and exit 0, without a display.
prog=$1; expected=$2
for opt in --version -v; do
    out=$(env -u DISPLAY QT_QPA_PLATFORM= "$prog" "$opt") || { echo "$opt: exit status $?"; exit 1; }
    if [ "$out" != "$expected" ]; then
        echo "$opt: got '$out', expected '$expected'"; exit 1
    fi
done
echo ok
