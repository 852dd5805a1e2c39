#!/bin/sh
# Runs a command with a /tmp of its own: the folder SLASH bound over /tmp,
# in the mount namespace this script starts in (unshare -m or -rm). A path
# KEEP that lies in /tmp (the build's folder, the checkout) stays reachable:
# its entry of /tmp is bound first into SLASH under the same name, so what
# appears in SLASH apart from those entries was written to /tmp.
#   private-tmp.sh SLASH KEEP... -- COMMAND...   (paths without blanks)
#   private-tmp.sh --kept KEEP...: the names of /tmp's entries that are kept
#   private-tmp.sh --namespace: the command that makes a mount namespace here
#     ("unshare -m", else "unshare -rm" in a user namespace of its own); where
#     neither can be made it prints unshare's own messages and fails
set -eu
if [ "$1" = --namespace ]; then
    mount=$(unshare -m true 2>&1) && { echo "unshare -m"; exit 0; }
    user=$(unshare -rm true 2>&1) && { echo "unshare -rm"; exit 0; }
    echo "\`unshare -m\`: $mount; \`unshare -rm\`: $user" | tr '\n' ' ' | sed 's/ *$//'
    echo
    exit 1
fi
tops() {
    for path; do
        case "$path" in
        /tmp/?*)
            rest=${path#/tmp/}
            echo "${rest%%/*}"
            ;;
        esac
    done | sort -u
}
if [ "$1" = --kept ]; then
    shift
    tops "$@"
    exit 0
fi
slash=$1
shift
keep=""
while [ "$1" != -- ]; do
    keep="$keep $1"
    shift
done
shift
# shellcheck disable=SC2086
for top in $(tops $keep); do
    mkdir -p "$slash/$top"
    mount --bind "/tmp/$top" "$slash/$top"
done
mount --rbind "$slash" /tmp
exec "$@"
