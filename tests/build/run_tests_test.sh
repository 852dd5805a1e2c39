#!/bin/sh
# run-tests.sh in a copy whose steps are stand-ins: the set-up script's
# notes reach the terminal while apt's own lines go to the log in the build
# folder; a set-up that fails stops the script, its reason on the terminal,
# before anything is built.
#   run_tests_test.sh RUN_TESTS
set -u
RUN_TESTS=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/scripts" "$work/bin"
cp "$RUN_TESTS" "$work/tree/scripts/run-tests.sh"
# The set-up script: a note on descriptor 3 as install-deps.sh gives it,
# and apt's lines; with FAIL set it refuses as without root.
cat > "$work/tree/scripts/install-deps.sh" <<'DEPS'
#!/bin/sh
note() { if [ "${INSTALL_DEPS_NOTES_FD3:-}" = 1 ]; then echo "$@" >&3; else echo "$@"; fi; }
if [ -n "${FAIL:-}" ]; then
    echo "install-deps.sh: 1 Debian package(s) are missing: yosys" >&2
    exit 1
fi
note "   2 of the needed packages are missing: yosys ghdl"
i=0
while [ $i -lt 1600 ]; do echo "Unpacking apt-line-$i ..."; i=$((i + 1)); done
DEPS
for tool in cmake ctest; do
    printf '#!/bin/sh\necho "%s $*" >> "%s/called"\n' "$tool" "$work" > "$work/bin/$tool"
done
chmod +x "$work/tree/scripts/"*.sh "$work/bin/"*
fail=0
out=$(cd "$work" && PATH="$work/bin:$PATH" BUILD_DIR="$work/tree/build" sh tree/scripts/run-tests.sh -R x 2>&1)
rc=$?
[ $rc -eq 0 ] || { echo "exit code $rc: $out"; fail=1; }
echo "$out" | grep -qxF "   2 of the needed packages are missing: yosys ghdl" || { echo "no note in: $out"; fail=1; }
if echo "$out" | grep -q "apt-line"; then echo "apt's lines reached the terminal"; fail=1; fi
[ "$(grep -c "apt-line" "$work/tree/build/install-deps.log" 2>/dev/null)" = 1600 ] \
    || { echo "apt's lines are not in the log"; fail=1; }
grep -q "^ctest --output-on-failure -j [0-9]* -R x$" "$work/called" || { echo "ctest was not run: $(cat "$work/called")"; fail=1; }

rm -f "$work/called"
out=$(cd "$work" && PATH="$work/bin:$PATH" BUILD_DIR="$work/tree/build" FAIL=1 sh tree/scripts/run-tests.sh 2>&1)
rc=$?
[ $rc -ne 0 ] || { echo "a failed set-up: exit code 0"; fail=1; }
echo "$out" | grep -qF "install-deps.sh: 1 Debian package(s) are missing: yosys" \
    || { echo "a failed set-up's reason is not on the terminal: $out"; fail=1; }
[ ! -e "$work/called" ] || { echo "built after a failed set-up"; fail=1; }
[ $fail -eq 0 ] && echo "run-tests.sh: apt's output in the log, the notes on the terminal"
exit $fail
