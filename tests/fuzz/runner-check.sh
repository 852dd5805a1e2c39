#!/bin/sh
# run.sh over stand-in harnesses (no clang needed): one that dies on its
# first seed before any status line, leaving a crash file as libFuzzer does,
# then one that runs (and leaves a file in /tmp, which run.sh must find in
# the harness's own /tmp), then one whose log is fork mode's (no final
# statistics, its totals on the last status line), then one that outside
# fork mode meets the Tcl value bound's stop at once (status 0, as a harness
# does). Every harness named must get its summary line, the one after the
# dying one too; run.sh must start fork mode unless told otherwise, and say
# when a run outside it ended by the value bound.
#   runner-check.sh WORK
set -eu
WORK=$1
HERE=$(cd "$(dirname "$0")" && pwd)
# What the running harness leaves in /tmp: a name of this run's own, so
# that a run without a /tmp of its own meets no other's.
export RUNNER_CHECK_LEFT=/tmp/terrant-runner-check-left-$$
rm -rf "$WORK"
mkdir -p "$WORK/tests/fuzz"
for h in dies runs forks bounded; do
    mkdir -p "$WORK/fuzz-work/seeds/$h"
    echo seed > "$WORK/fuzz-work/seeds/$h/seed"
done
cat > "$WORK/tests/fuzz/fuzz_dies" << 'EOF'
#!/bin/sh
for arg; do
    case $arg in -artifact_prefix=*) : > "${arg#*=}crash-0000" ;; esac
done
echo "INFO: Seed: 1" >&2
kill -ABRT $$
EOF
cat > "$WORK/tests/fuzz/fuzz_runs" << 'EOF'
#!/bin/sh
: > "$RUNNER_CHECK_LEFT"
echo "#2	INITED cov: 3 ft: 4 corp: 1/5b exec/s: 0 rss: 30Mb" >&2
echo "stat::number_of_executed_units: 7" >&2
echo "stat::average_exec_per_sec:     7" >&2
EOF
cat > "$WORK/tests/fuzz/fuzz_forks" << 'EOF'
#!/bin/sh
echo "#512: cov: 9 ft: 10 corp: 5 exec/s 256 oom/timeout/crash: 0/0/0 time: 2s job: 1 dft_time: 0" >&2
echo "#770328: cov: 345 ft: 682 corp: 177 exec/s 10855 oom/timeout/crash: 0/0/0 time: 70s job: 10 dft_time: 0" >&2
EOF
cat > "$WORK/tests/fuzz/fuzz_bounded" << 'EOF'
#!/bin/sh
for arg; do
    case $arg in
    -fork=[1-9]*)
        echo "INFO: $arg: fuzzing in separate process(s)" >&2
        echo "#64: cov: 5 ft: 6 corp: 2 exec/s 32 oom/timeout/crash: 0/0/0 time: 2s job: 1 dft_time: 0" >&2
        exit 0
        ;;
    esac
done
echo "#2	INITED cov: 3 ft: 4 corp: 1/5b exec/s: 0 rss: 30Mb" >&2
echo "the Tcl value bound stopped the evaluation (max size for a Tcl value (2147483647 bytes) exceeded)" >&2
EOF
chmod +x "$WORK/tests/fuzz/fuzz_dies" "$WORK/tests/fuzz/fuzz_runs" "$WORK/tests/fuzz/fuzz_forks" \
    "$WORK/tests/fuzz/fuzz_bounded"
sh "$HERE/run.sh" "$WORK" 1 dies runs dies forks bounded > "$WORK/run.log" 2>&1
FUZZ_FLAGS=-fork=0 sh "$HERE/run.sh" "$WORK" 1 bounded >> "$WORK/run.log" 2>&1
cat "$WORK/run.log"
summary=$WORK/fuzz-work/summary
fail() {
    echo "runner-check: $1"
    cat "$summary"
    exit 1
}
[ "$(wc -l < "$summary")" -eq 6 ] || fail "not a summary line for each of the six runs"
grep -q '^fuzz_bounded: 64 inputs, 32/s, cov: 5 ft: 6 corp: 2, findings: 0$' "$summary" \
    || fail "the bounded harness did not run in fork mode by default"
grep -q '^fuzz_bounded: 2 inputs, 0/s, cov: 3 ft: 4 corp: 1/5b, findings: 0, ended early by the Tcl value bound' \
    "$summary" || fail "a run outside fork mode that the value bound ended is not said"
grep -q '^fuzz_dies: ? inputs, ?/s, no status line, findings: 1$' "$summary" || fail "the dying harness's line"
grep -q '^fuzz_forks: 770328 inputs, 10855/s, cov: 345 ft: 682 corp: 177, findings: 0$' "$summary" || fail "the fork-mode harness's line"
# The running harness left a file in /tmp: in its own /tmp, reported.
if unwatched=$(grep '/tmp is not watched' "$WORK/run.log"); then
    rm -f "$RUNNER_CHECK_LEFT"
    . "$HERE/../support/skip.sh"
    skip_test "run.sh found $unwatched"
fi
[ ! -e "$RUNNER_CHECK_LEFT" ] || fail "a harness wrote into the real /tmp"
grep -q "^fuzz_runs: 7 inputs, 7/s, cov: 3 ft: 4 corp: 1/5b, findings: 0, left files in: $WORK/fuzz-work/runs/slash-tmp$" \
    "$summary" || fail "the running harness's line (with the file it left in /tmp)"
echo "runner-check: every harness summarised, /tmp watched"
