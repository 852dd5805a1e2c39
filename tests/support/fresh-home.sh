#!/bin/sh
# fresh-home.sh HOME COMMAND...: the start of every registered test
# (cmake/TerrantTesting.cmake). HOME, the test's own home below the build
# folder, is emptied, then COMMAND takes this process's place: a test never
# meets what an earlier run left there, one stopped mid-way too (records of
# writes in place, settings, history). A home that cannot be emptied (a
# folder of another user's left inside) is moved into .stale beside the
# homes, and the test starts from a new one.
set -u
home=$1
shift
# Folders a test made read-only (a state folder refused) are opened first.
emptied() {
    env -u LD_PRELOAD rm -rf -- "$home" 2> /dev/null && return 0
    env -u LD_PRELOAD find "$home" -type d -user "$(id -u)" ! -perm -u=rwx -exec chmod u+rwx {} + 2> /dev/null
    env -u LD_PRELOAD rm -rf -- "$home" 2> /dev/null
}
if [ -e "$home" ] && ! emptied; then
    aside=$(dirname -- "$home")/.stale
    mkdir -p -- "$aside" && mv -- "$home" "$(mktemp -d -- "$aside/$(basename -- "$home").XXXXXX")/" || {
        echo "fresh-home.sh: $home can be neither emptied nor moved aside" >&2
        exit 1
    }
    echo "fresh-home.sh: what $home held, not all of it removable, is in $aside" >&2
fi
mkdir -p -- "$home" || exit 1
exec "$@"
