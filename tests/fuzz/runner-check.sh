#!/bin/sh
# run.sh over stand-in harnesses (no clang needed): one that dies on its
# first seed before any status line, leaving a crash file as libFuzzer does,
# then one that runs. Every harness named must get its summary line, the
# one after the dying one too.
#   runner-check.sh WORK
set -eu
WORK=$1
HERE=$(cd "$(dirname "$0")" && pwd)
rm -rf "$WORK"
mkdir -p "$WORK/tests/fuzz" "$WORK/fuzz-work/seeds/dies" "$WORK/fuzz-work/seeds/runs"
echo seed > "$WORK/fuzz-work/seeds/dies/seed"
echo seed > "$WORK/fuzz-work/seeds/runs/seed"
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
echo "#2	INITED cov: 3 ft: 4 corp: 1/5b exec/s: 0 rss: 30Mb" >&2
echo "stat::number_of_executed_units: 7" >&2
echo "stat::average_exec_per_sec:     7" >&2
EOF
chmod +x "$WORK/tests/fuzz/fuzz_dies" "$WORK/tests/fuzz/fuzz_runs"
sh "$HERE/run.sh" "$WORK" 1 dies runs dies
summary=$WORK/fuzz-work/summary
fail() {
    echo "runner-check: $1"
    cat "$summary"
    exit 1
}
[ "$(wc -l < "$summary")" -eq 3 ] || fail "not a summary line for each of the three runs"
grep -q '^fuzz_dies: ? inputs, ?/s, no status line, findings: 1$' "$summary" || fail "the dying harness's line"
grep -q '^fuzz_runs: 7 inputs, 7/s, cov: 3 ft: 4 corp: 1/5b, findings: 0$' "$summary" || fail "the running harness's line"
echo "runner-check: every harness summarised"
