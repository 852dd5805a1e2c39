#!/bin/sh
# install-deps.sh for a user who is not root. Without sudo, or with a sudo
# that refuses, it must stop before touching apt, say what happened and how
# to go on, and name the missing package; with a sudo that lets the user in
# it installs through it. Without a terminal (setsid): no sudo, a sudo that
# needs no password, one that wants a password, one that refuses the user.
# With --terminal, on a pseudo-terminal (script), sudo's prompt answered: a
# wrong password, none, the right one, and a user refused; skipped where no
# pseudo-terminal can be made. The sudo stand-ins answer as sudo 1.9 does.
#   install_deps_test.sh [--terminal] SOURCE_DIR
set -u
terminal=no
[ "$1" = --terminal ] && { terminal=yes; shift; }
src=$1
SCRIPT=$src/scripts/install-deps.sh
. "$src/tests/support/skip.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ $terminal = yes ]; then
    made=$(SHELL=/bin/sh script -qec true /dev/null 2>&1 </dev/null) \
        || skip_test "no pseudo-terminal can be made here ($made)"
fi
bin="$work/bin"
mkdir "$bin"
for tool in sh grep sed awk env tail; do
    ln -s "$(command -v $tool)" "$bin/$tool"
done
printf '#!/bin/sh\n' > "$bin/true"
cat > "$bin/id" <<'ID'
#!/bin/sh
echo 1000
ID
# Every package is installed but yosys.
cat > "$bin/dpkg-query" <<'DPKG'
#!/bin/sh
for last; do :; done
[ "$last" = yosys ] && exit 1
echo "install ok installed"
DPKG
cat > "$bin/apt-get" <<APT
#!/bin/sh
echo "\$*" >> "$work/apt-called"
APT
# The sudo stand-in: $work/sudo-case says which sudo it is. "nopasswd" runs
# every command; "password" wants one ("-v" takes it as $work/typed says:
# wrong, none or right); "refused" has the user in no sudoers rule.
cat > "$bin/sudo" <<SUDO
#!/bin/sh
read -r case < "$work/sudo-case"
noask=no
while [ "\${1#-}" != "\$1" ]; do
    [ "\$1" = -n ] && noask=yes
    [ "\$1" = -v ] && validate=yes
    shift
done
if [ \$case = nopasswd ] || [ -e "$work/validated" ]; then
    [ "\${validate:-}" = yes ] && exit 0
    exec "\$@"
fi
if [ \$case = refused ] && { [ "\${validate:-}" = yes ] || [ \$noask = no ]; }; then
    echo "Sorry, user tester may not run sudo on host." >&2
    exit 1
fi
if [ \$noask = yes ]; then
    echo "sudo: a password is required" >&2
    exit 1
fi
if ! (: </dev/tty) 2>/dev/null; then
    echo "sudo: a terminal is required to read the password; either use the -S option to read from standard input or configure an askpass helper" >&2
    echo "sudo: a password is required" >&2
    exit 1
fi
echo "[sudo] password for tester: " > /dev/tty
read -r typed < "$work/typed"
case \$typed in
    wrong) echo "Sorry, try again." > /dev/tty; echo "sudo: 3 incorrect password attempts" >&2; exit 1 ;;
    none) echo "sudo: a password is required" >&2; exit 1 ;;
esac
: > "$work/validated"
[ "\${validate:-}" = yes ] && exit 0
exec "\$@"
SUDO
chmod +x "$bin/true" "$bin/id" "$bin/dpkg-query" "$bin/apt-get" "$bin/sudo"

fail=0
# sudo case, password typed | exit 0 expected | text the output must hold
rows_plain="none|no|run this command as root, or install sudo
nopasswd|yes|missing: yosys
password|no|sudo asks for a password: there is no terminal to ask it on
refused|no|(sudo: \"Sorry, user tester may not run sudo on host.\")"
rows_terminal="password wrong|no|the password typed at sudo's prompt was wrong (sudo: \"3 incorrect password attempts\")
password none|no|no password was typed at sudo's prompt (sudo: \"a password is required\")
password right|yes|missing: yosys
refused|no|sudo does not let this user run commands as root"
rows=$rows_plain
[ $terminal = yes ] && rows=$rows_terminal
while IFS='|' read -r case ok advice; do
    rm -f "$work/apt-called" "$work/validated"
    echo "${case#* }" > "$work/typed"
    echo "${case% *}" > "$work/sudo-case"
    if [ "$case" = none ]; then
        mv "$bin/sudo" "$work/sudo.off"
    fi
    if [ $terminal = yes ]; then
        out=$(SHELL=/bin/sh script -qec "env PATH='$bin' sh '$SCRIPT'" /dev/null 2>&1 </dev/null)
    else
        out=$(setsid -w env PATH="$bin" sh "$SCRIPT" 2>&1 </dev/null)
    fi
    rc=$?
    [ "$case" = none ] && mv "$work/sudo.off" "$bin/sudo"
    echo "$out" | grep -q -F "$advice" || { echo "$case: no \"$advice\" in: $out"; fail=1; }
    if [ "$ok" = yes ]; then
        [ $rc -eq 0 ] || { echo "$case: exit code $rc: $out"; fail=1; }
        grep -q "install .*yosys" "$work/apt-called" 2>/dev/null \
            || { echo "$case: apt-get did not install yosys"; fail=1; }
    else
        [ $rc -ne 0 ] || { echo "$case: exit code 0"; fail=1; }
        echo "$out" | grep -q "missing: yosys" || { echo "$case: the missing package is not named: $out"; fail=1; }
        [ ! -e "$work/apt-called" ] || { echo "$case: apt-get was called"; fail=1; }
    fi
done <<ROWS
$rows
ROWS

if [ $terminal = no ]; then
    # Nothing missing: no root needed, exit 0.
    rm -f "$bin/sudo"
    cat > "$bin/dpkg-query" <<'DPKG'
#!/bin/sh
echo "install ok installed"
DPKG
    PATH="$bin" sh "$SCRIPT" >/dev/null 2>&1 || { echo "exit code $? with nothing missing"; fail=1; }
fi
where="without a terminal"
[ $terminal = yes ] && where="on a terminal"
[ $fail -eq 0 ] && echo "install-deps.sh without root, $where: stops saying why unless sudo lets the user in"
exit $fail
