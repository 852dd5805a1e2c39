# Sourced by the test scripts that need a kernel feature (see
# tests/support/SkipSupport.h):
#   skip_test REASON: ends the script as skipped (exit 77, which the test's
#                     SKIP_RETURN_CODE counts so), or as failed where
#                     TERRANT_TESTS_NO_SKIP=1 (.ci/run) allows no skip
skip_test() {
    if [ "${TERRANT_TESTS_NO_SKIP:-}" = 1 ]; then
        echo "cannot run here, and TERRANT_TESTS_NO_SKIP=1 allows no skip: $1"
        exit 1
    fi
    echo "skipped: $1"
    exit 77
}
