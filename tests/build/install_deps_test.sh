#!/bin/sh
# install-deps.sh for a user who is neither root nor has sudo: it must stop
# before touching apt, say how to go on and name the missing package.
set -u
SCRIPT=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin="$work/bin"
mkdir "$bin"
for tool in sh grep sed awk; do
    ln -s "$(command -v $tool)" "$bin/$tool"
done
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
touch "$work/apt-called"
APT
chmod +x "$bin/id" "$bin/dpkg-query" "$bin/apt-get"

out=$(PATH="$bin" sh "$SCRIPT" 2>&1)
rc=$?
fail=0
[ $rc -ne 0 ] || { echo "exit code 0 without root and sudo"; fail=1; }
echo "$out" | grep -q "run this command as root, or install sudo" || { echo "no advice in: $out"; fail=1; }
echo "$out" | grep -q "missing: yosys" || { echo "the missing package is not named: $out"; fail=1; }
[ ! -e "$work/apt-called" ] || { echo "apt-get was called"; fail=1; }

# Nothing missing: no root needed, exit 0.
cat > "$bin/dpkg-query" <<'DPKG'
#!/bin/sh
echo "install ok installed"
DPKG
PATH="$bin" sh "$SCRIPT" >/dev/null 2>&1 || { echo "exit code $? with nothing missing"; fail=1; }
[ $fail -eq 0 ] && echo "install-deps.sh without root: stops with its advice"
exit $fail
