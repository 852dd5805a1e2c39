#!/bin/sh
# The last step of run-demo.sh, starting Terrant, in a copy of the script
# whose other steps are stand-ins (no package, no build): with a DISPLAY
# that names no X server this build's Terrant cannot start, and the script
# must say why on the terminal and exit non-zero; without a display it does
# not start Terrant; a Terrant that ends well ends the script well.
#   run_demo_test.sh RUN_DEMO TERRANT
set -u
RUN_DEMO=$1
TERRANT=$(readlink -f "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Terrant's abort leaves no core file.
ulimit -c 0

mkdir -p "$work/tree/scripts" "$work/bin" "$work/tree/build/terrant_src" "$work/tree/build/varlo" \
    "$work/tree/build/quilda"
cp "$RUN_DEMO" "$work/tree/scripts/run-demo.sh"
printf '#!/bin/sh\nexit 0\n' > "$work/tree/scripts/install-deps.sh"
# install-demo.sh DEST PROGRAM...: the programs, linked into DEST/bin.
cat > "$work/tree/scripts/install-demo.sh" <<'DEMO'
#!/bin/sh
dest=$1
shift
mkdir -p "$dest/bin"
for program; do ln -sf "$(readlink -f "$program")" "$dest/bin/$(basename "$program")"; done
DEMO
printf '#!/bin/sh\nexit 0\n' > "$work/bin/cmake"
for program in varlo/varlo quilda/quilda; do
    printf '#!/bin/sh\necho stand-in\n' > "$work/tree/build/$program"
done
chmod +x "$work/tree/scripts/"*.sh "$work/bin/cmake" "$work/tree/build/varlo/varlo" "$work/tree/build/quilda/quilda"
# A Terrant that ends at once with exit code 0.
cat > "$work/terrant-ends-well" <<'OK'
#!/bin/sh
[ "${1:-}" = --version ] && echo "terrant stand-in"
exit 0
OK
chmod +x "$work/terrant-ends-well"

# A display that no X server can serve: the path of a socket that does not
# exist (a number free of lock files in /tmp may still reach a live server
# through its abstract socket where /tmp is private).
display=$work/no-x-server

fail=0
# display | Terrant | exit 0 expected | text the terminal must show
while IFS='|' read -r display program ok expected; do
    ln -sf "$program" "$work/tree/build/terrant_src/terrant"
    rm -rf "$work/tree/build/demo-install"
    if [ -n "$display" ]; then set -- DISPLAY="$display"; else set -- -u DISPLAY; fi
    out=$(cd "$work" && env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY "$@" PATH="$work/bin:$PATH" \
          BUILD_DIR="$work/tree/build" sh tree/scripts/run-demo.sh 2>&1)
    rc=$?
    what="DISPLAY=${display:-(unset)} with $(basename "$program")"
    if [ "$ok" = yes ]; then
        [ $rc -eq 0 ] || { echo "$what: exit code $rc: $out"; fail=1; }
    else
        [ $rc -ne 0 ] || { echo "$what: exit code 0: $out"; fail=1; }
    fi
    for text in $expected; do
        echo "$out" | grep -q -F -e "$(echo "$text" | tr '+' ' ')" || { echo "$what: no \"$text\" in: $out"; fail=1; }
    done
done <<ROWS
$display|$TERRANT|no|exit+code could+not+connect+to+display+$display Point+DISPLAY+at+a+running+X+server env+-u+DISPLAY
|$TERRANT|yes|Terrant+is+not+started
$display|$work/terrant-ends-well|yes|5.+Starting+Terrant
ROWS
[ $fail -eq 0 ] && echo "run-demo.sh: a display that cannot be opened is reported"
exit $fail
