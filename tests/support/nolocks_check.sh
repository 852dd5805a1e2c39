# Sourced by the scripts that run a program on a file system that refuses
# locks (tests/support/NoLocksPreload.c preloaded by the test).
#   nolocks_in_effect FOLDER: fails the script unless locks are refused there
#   temporaries_left FOLDER...: prints every temporary or lock file a save
#                               may leave (none must stay)
nolocks_in_effect() {
    [ -n "$LD_PRELOAD" ] || { echo "the preload library is not in effect"; exit 1; }
    if command -v flock >/dev/null && flock -n "$1" true 2>/dev/null; then
        echo "locks are not refused: the preload library is not in effect"
        exit 1
    fi
}
temporaries_left() {
    find "$@" \( -name '.*.tmp' -o -name '.quilda-*' -o -name '*.lock' -o -name '*.rmlock' \) -print
}
