# Sourced by the scripts that run a program on a file system that refuses
# locks (tests/support/NoLocksPreload.c preloaded by the test).
#   nolocks_in_effect FOLDER: fails the script unless locks are refused there
#   temporaries_left FOLDER...: prints every temporary or lock file a save
#                               may leave (none must stay)
nolocks_in_effect() {
    [ -n "$LD_PRELOAD" ] || { echo "the preload library is not in effect"; exit 1; }
    command -v flock >/dev/null || { echo "no flock (util-linux) to see that locks are refused"; exit 1; }
    if flock -n "$1" true 2>/dev/null; then
        echo "locks are not refused: the preload library is not in effect"
        exit 1
    fi
}
temporaries_left() {
    find "$@" \( -name '.*.tmp' -o -name '.quilda-*' -o -name '*.lock' -o -name '*.rmlock' -o -name '.*.old' \) -print
}
# synced_before_named LOG FILE...: fails unless the sync log a program wrote
# under the preload library (PRELOAD_SYNC_LOG) shows, for each FILE, its
# content synced before it was given its name and its folder synced after.
synced_before_named() {
    log=$1
    shift
    for file in "$@"; do
        awk -v target="$file" '
            $1 == "sync" { synced[$2 " " $3] = NR }
            $1 == "name" && ($4 == target || substr($4, length($4) - length(target)) == "/" target) {
                if (!(("file " $2) in synced)) { print target ": named before its content was synced"; bad = 1 }
                named = NR; folder = $3
            }
            END {
                if (!named) { print target ": never named"; exit 1 }
                if (!(("dir " folder) in synced) || synced["dir " folder] < named) { print target ": its folder was not synced after it was named"; exit 1 }
                exit bad
            }' "$log" || return 1
    done
}
# set_named_then_synced LOG FILE...: fails unless the sync log shows the
# FILEs (names without their folder; one set of one run) all given their
# names before their folder was synced, and the folder synced once after
# the last of them.
set_named_then_synced() {
    log=$1
    shift
    awk -v targets="$*" '
        BEGIN { n = split(targets, list, " "); for (i = 1; i <= n; i++) wanted[list[i]] = 1 }
        $1 == "name" {
            base = $4; sub(".*/", "", base)
            if (base in wanted) { if (!first) first = NR; last = NR; folder = $3; named[base] = 1 }
        }
        $1 == "sync" && $2 == "dir" { folders[NR] = $3 }
        END {
            for (b in wanted) if (!(b in named)) { print b ": never named"; exit 1 }
            between = 0; after = 0
            for (line in folders) {
                if (folders[line] != folder) continue
                if (line + 0 > first && line + 0 < last) between++
                else if (line + 0 > last) after++
            }
            if (between) { print "the folder was synced between the renames of " targets; exit 1 }
            if (after != 1) { print "the folder was synced " after " times after the renames of " targets; exit 1 }
        }' "$log"
}
# same_but_stamps FILE REFERENCE: fails unless FILE equals REFERENCE but
# for their Date/Time lines.
same_but_stamps() {
    stamps=$(mktemp -d) || return 1
    grep -v 'Date/Time' "$1" > "$stamps/file"
    grep -v 'Date/Time' "$2" > "$stamps/reference"
    cmp -s "$stamps/file" "$stamps/reference"
    same=$?
    rm -rf "$stamps"
    return $same
}
