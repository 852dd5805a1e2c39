#!/bin/sh
# Each Tcl harness's interpreter offers exactly the rows of README.md's
# table of sandbox commands for that harness (read here apart from CMake,
# which builds the same rows into the sandbox) and the program's commands:
# the replay program, started with FUZZ_SANDBOX_LIST, writes what its
# interpreter offers after its set-up (TclSandbox.h, listOffered).
#   sandbox-commands.sh README WORK HARNESS=REPLAY...
set -eu
readme=$1
work=$2
shift 2
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
# The table's rows for a harness as listOffered writes them: "tcl NAME
# SUBCOMMAND..." with the subcommands of a name's rows together, sorted.
expected() {
    sed -n '/<!-- sandbox commands -->/,/<!-- end of sandbox commands -->/p' "$readme" | awk -F'|' -v h="$1" '
        /^\| `/ {
            name = $2
            gsub(/[ `]/, "", name)
            if ($4 ~ /`/) {
                found = 0
                n = split($4, w, "`")
                for (i = 2; i <= n; i += 2)
                    if (w[i] == h)
                        found = 1
                if (!found)
                    next
            }
            names[name] = 1
            n = split($3, s, "`")
            for (i = 2; i <= n; i += 2)
                subs[name] = subs[name] " " s[i]
        }
        END { for (name in names) print name subs[name] }' | while read -r name rest; do
        printf 'tcl %s' "$name"
        # shellcheck disable=SC2086
        for word in $(printf '%s\n' $rest | LC_ALL=C sort); do
            printf ' %s' "$word"
        done
        printf '\n'
    done | LC_ALL=C sort
}
failed=0
count=0
for pair in "$@"; do
    h=${pair%%=*}
    replay=${pair#*=}
    list=$work/$h.offered
    if ! FUZZ_SANDBOX_LIST=$list "$replay" > "$work/$h.log" 2>&1 || [ ! -s "$list" ]; then
        echo "$h: the replay program wrote no list of what it offers:"
        tail -n 20 "$work/$h.log"
        failed=1
        continue
    fi
    expected "$h" > "$work/$h.expected"
    grep '^tcl ' "$list" | LC_ALL=C sort > "$work/$h.tcl"
    if ! diff -u "$work/$h.expected" "$work/$h.tcl" > "$work/$h.diff"; then
        echo "$h: the interpreter offers other Tcl commands than the README's table (- table, + offered):"
        cat "$work/$h.diff"
        failed=1
    fi
    if grep '^missing ' "$list"; then
        echo "$h: program commands that the interpreter does not offer"
        failed=1
    fi
    grep -q '^product ' "$list" || { echo "$h: no program command offered"; failed=1; }
    count=$((count + 1))
done
rm -rf "$work"
[ "$failed" = 0 ] || exit 1
echo "sandbox-commands: $count harnesses"
