#!/bin/sh
# fuzz_contained and fuzz_runner where no mount namespace can be made: a
# stand-in unshare first on PATH answers as unshare does where a container
# sets the limit of user namespaces to 0. contained.sh must be skipped at
# once, before any harness starts, and both with unshare's own message; where
# TERRANT_TESTS_NO_SKIP=1 allows no skip, contained.sh fails with it.
#   namespace-refused.sh WORK
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$1
rm -rf "$WORK"
mkdir -p "$WORK/bin" "$WORK/seeds/h"
message="unshare: unshare failed: No space left on device"
printf '#!/bin/sh\necho "%s" >&2\nexit 1\n' "$message" > "$WORK/bin/unshare"
printf '#!/bin/sh\n: > "%s/started"\necho "replayed 1 inputs" >&2\n' "$WORK" > "$WORK/bin/replay_h"
chmod +x "$WORK/bin/unshare" "$WORK/bin/replay_h"
failed=0
fail() {
    echo "namespace-refused: $1"
    printf '%s\n' "$2" | tail -n 20
    failed=1
}
# expect WHAT STATUS WORDS COMMAND...: COMMAND ends with STATUS and prints
# WORDS and unshare's message.
expect() {
    what=$1 want=$2 words=$3
    shift 3
    out=$(PATH="$WORK/bin:$PATH" "$@" 2>&1)
    status=$?
    [ "$status" = "$want" ] || fail "$what ended with status $status, not $want" "$out"
    case "$out" in
    *"$words"*"$message"*) ;;
    *) fail "$what did not say \"$words\" with unshare's message" "$out" ;;
    esac
}
expect contained.sh 77 "skipped: " env -u TERRANT_TESTS_NO_SKIP sh "$HERE/contained.sh" "$WORK/contained" \
    "$WORK/seeds" 10 "h=$WORK/bin/replay_h"
[ ! -e "$WORK/started" ] || fail "contained.sh started a harness before it found no mount namespace" ""
expect "contained.sh under TERRANT_TESTS_NO_SKIP=1" 1 "allows no skip" env TERRANT_TESTS_NO_SKIP=1 \
    sh "$HERE/contained.sh" "$WORK/contained" "$WORK/seeds" 10 "h=$WORK/bin/replay_h"
expect runner-check.sh 77 "skipped: " env -u TERRANT_TESTS_NO_SKIP sh "$HERE/runner-check.sh" "$WORK/runner"
[ "$failed" = 0 ] || exit 1
rm -rf "$WORK"
echo "namespace-refused: both skipped at once, with unshare's message"
