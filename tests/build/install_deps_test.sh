#!/bin/sh
# install-deps.sh for a user who is not root: without sudo, or with a sudo
# that refuses (a password and no terminal, or not in the sudoers file), it
# must stop before touching apt, say how to go on and name the missing
# package; with a sudo that needs no password it installs through it.
set -u
SCRIPT=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin="$work/bin"
mkdir "$bin"
for tool in sh grep sed awk env; do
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
chmod +x "$bin/true" "$bin/id" "$bin/dpkg-query" "$bin/apt-get"

# The sudo stand-ins: none, one that refuses as sudo does without a
# terminal, one that runs the command.
refusing_sudo='#!/bin/sh
echo "sudo: a terminal is required to read the password; either use the -S option to read from standard input or configure an askpass helper" >&2
echo "sudo: a password is required" >&2
exit 1'
working_sudo='#!/bin/sh
while [ "${1#-}" != "$1" ]; do shift; done
exec "$@"'

fail=0
# sudo | exit 0 expected | text the output must hold
while IFS='|' read -r sudo ok advice; do
    rm -f "$bin/sudo" "$work/apt-called"
    case $sudo in
        refusing) printf '%s\n' "$refusing_sudo" > "$bin/sudo" ;;
        working) printf '%s\n' "$working_sudo" > "$bin/sudo" ;;
    esac
    [ -e "$bin/sudo" ] && chmod +x "$bin/sudo"
    out=$(PATH="$bin" sh "$SCRIPT" 2>&1)
    rc=$?
    echo "$out" | grep -q "$advice" || { echo "$sudo sudo: no \"$advice\" in: $out"; fail=1; }
    if [ "$ok" = yes ]; then
        [ $rc -eq 0 ] || { echo "$sudo sudo: exit code $rc: $out"; fail=1; }
        grep -q "install .*yosys" "$work/apt-called" 2>/dev/null \
            || { echo "$sudo sudo: apt-get did not install yosys"; fail=1; }
    else
        [ $rc -ne 0 ] || { echo "$sudo sudo: exit code 0"; fail=1; }
        echo "$out" | grep -q "missing: yosys" || { echo "$sudo sudo: the missing package is not named: $out"; fail=1; }
        [ ! -e "$work/apt-called" ] || { echo "$sudo sudo: apt-get was called"; fail=1; }
    fi
done <<'ROWS'
no|no|run this command as root, or install sudo
refusing|no|sudo may not be used here
working|yes|missing: yosys
ROWS

# Nothing missing: no root needed, exit 0.
rm -f "$bin/sudo"
cat > "$bin/dpkg-query" <<'DPKG'
#!/bin/sh
echo "install ok installed"
DPKG
PATH="$bin" sh "$SCRIPT" >/dev/null 2>&1 || { echo "exit code $? with nothing missing"; fail=1; }
[ $fail -eq 0 ] && echo "install-deps.sh without root: stops with its advice unless sudo may be used"
exit $fail
