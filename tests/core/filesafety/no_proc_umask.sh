#!/bin/sh
# Without /proc (an empty tmpfs over it, in a mount namespace of the test's
# own: "unshare -m" as root, a user namespace otherwise) and under umask
# 077, every new file that Quilda, Varlo and Terrant write is 0600: the
# umask is not read from /proc there. Where the kernel refuses such a
# namespace the test is skipped with unshare's message. The last line is
# the end marker the test waits for.
#   no_proc_umask.sh QUILDA VARLO TERRANT SOURCE_DIR
if [ "$1" != --inside ]; then
    . "$4/tests/support/skip.sh"
    namespace="unshare -m"
    [ "$(id -u)" = 0 ] || namespace="unshare -rm"
    refused=$($namespace true 2>&1) || skip_test "the mount namespace this test needs is refused here (\`$namespace\`): $refused"
    exec $namespace sh "$0" --inside "$@"
fi
shift
quilda=$1
varlo=$2
terrant=$3
src=$4
. "$src/tests/support/demo_quilda.sh"
root=$(mktemp -d) || exit 1
trap 'rm -rf "$root"' EXIT
sh "$src/scripts/install-demo.sh" "$root/demo" "$varlo" "$terrant" > "$root/install.log" 2>&1 || { echo "the demo installation failed"; exit 1; }
mkdir "$root/quilda" "$root/pins" "$root/home"
mkdir -m 700 "$root/runtime"
copy_demo_quilda "$src" "$root/quilda" || exit 1
mount -t tmpfs tmpfs /proc || { echo "/proc cannot be hidden"; exit 1; }
# The sanitizers read their options from /proc/self/environ, and their
# leak check needs /proc: that one file stays, turning the check off.
mkdir /proc/self && printf 'ASAN_OPTIONS=detect_leaks=0\0' > /proc/self/environ || exit 1
[ ! -e /proc/self/status ] && [ ! -e /proc/self/fd ] || { echo "/proc is still there"; exit 1; }
umask 077
touch "$root/start"
export HOME="$root/home" QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$root/runtime"
status=0
(cd "$root/quilda" && "$quilda" map_sketch.tcl > "$root/quilda.log" 2>&1) || { cat "$root/quilda.log"; echo "quilda failed"; status=1; }
(cd "$root/demo" && ./bin/varlo -pp -c K1C100 -i project/src/top.v -top top -batch "$root/pins" > "$root/varlo.log" 2>&1) \
    || { cat "$root/varlo.log"; echo "varlo failed"; status=1; }
# Terrant runs until the time-out ends it; it writes its per-user files as it starts.
(cd "$root/demo" && timeout 8 ./bin/terrant > "$root/terrant.log" 2>&1)
for expected in quilda/cnt.quilda.lib.tcl quilda/cnt.quilda.tcl quilda/cnt.quilda.v quilda/cnt.quilda.gv \
    pins/top.inout.tcl pins/top.macro.tcl home/TERRANT/user_settings_p.cfg home/TERRANT/user_settings.cfg; do
    [ -f "$root/$expected" ] || { echo "not written: $expected"; status=1; }
done
open=$(find "$root" -type f -newer "$root/start" ! -name '*.log' ! -perm 0600 -exec ls -l {} +)
[ -z "$open" ] || { echo "new files that others may read:"; echo "$open"; status=1; }
[ $status = 0 ] || exit 1
find "$root" -type f -newer "$root/start" ! -name "*.log" | sed "s|^$root/||" | sort
echo "no /proc, umask 077: every new file of quilda, varlo and terrant is 0600"
