#!/usr/bin/env python3
"""The test kit's skips, on its own probe programs: a GoogleTest or QtTest
program in which a test skipped and none failed ends with 77 and the
reason, and with 1 under TERRANT_TESTS_NO_SKIP=1 (never 0); a failure beside
a skip stays a failure; so do the scripts' skip_test and RunToEnd's line for
77. The run as root of a user namespace, where unshare refuses and leaves a
helper holding its output (as util-linux's does for --map-users=auto), is
skipped with unshare's message at once, and the helper is gone.
    skip_machinery_test.py GTEST_PROBE QTEST_PROBE SKIP_SH RUN_TO_END CMAKE"""
import os
import subprocess
import sys
import tempfile
import time

GTEST, QTEST, SKIP_SH, RUN_TO_END, CMAKE = sys.argv[1:6]
NO_SKIP = {'TERRANT_TESTS_NO_SKIP': '1'}
REFUSAL = 'unshare: unshare failed: Operation not permitted'
NOT_ALLOWED = 'cannot run here, and TERRANT_TESTS_NO_SKIP=1 allows no skip: '


def script(text):
    return ['sh', '-c', '. "$0" && ' + text, SKIP_SH]


# (what, command, environment, exit status, texts the output holds, texts it does not)
CASES = [
    ('a GoogleTest skip', [GTEST, '--gtest_filter=Probe.Skips'], {}, 77,
     ["skipped: Probe.Skips: the probe's reason"], []),
    ('a GoogleTest skip where none is allowed', [GTEST, '--gtest_filter=Probe.Skips'], NO_SKIP, 1,
     [NOT_ALLOWED + "Probe.Skips: the probe's reason"], []),
    ('a GoogleTest skip beside a failure', [GTEST, '--gtest_filter=Probe.Skips:Probe.Fails'], {}, 1,
     ["the probe's failure"], ['skipped: ']),
    ('a GoogleTest pass where no skip is allowed', [GTEST, '--gtest_filter=Probe.Passes'], NO_SKIP, 0, [], []),
    ("a suite's set-up that skips", [GTEST, '--gtest_filter=SuiteSkips.*'], {}, 77,
     ["skipped: SuiteSkips: the suite's reason"], []),
    ("a suite's set-up that skips where none is allowed", [GTEST, '--gtest_filter=SuiteSkips.*'], NO_SKIP, 1,
     [NOT_ALLOWED, "the suite's reason"], []),
    ('a QtTest skip', [QTEST, 'skips'], {}, 77, ["skipped: SkipProbe::skips(): the probe's reason"], []),
    ('a QtTest skip where none is allowed', [QTEST, 'skips'], NO_SKIP, 1,
     [NOT_ALLOWED + "SkipProbe::skips(): the probe's reason"], []),
    ('a QtTest skip beside a failure', [QTEST, 'skips', 'fails'], {}, 1, ["the probe's failure"], ['skipped: ']),
    ('a QtTest row that skips', [QTEST, 'skipsOneRow'], {}, 77, ["skipped: SkipProbe::skipsOneRow(skips): the row's reason"],
     []),
    ('a QtTest pass where no skip is allowed', [QTEST, 'passes'], NO_SKIP, 0, [], []),
    ('QtTest functions left out by name', [QTEST], {'TERRANT_QTEST_EXCLUDE': 'fails:skips*'}, 0, ['PASS   : SkipProbe::passes'],
     ['SkipProbe::fails', 'SkipProbe::skips']),
    ("a script's skip", script('skip_test "the script\'s reason"'), {}, 77, ["skipped: the script's reason"], []),
    ("a script's skip where none is allowed", script('skip_test "the script\'s reason"'), NO_SKIP, 1,
     [NOT_ALLOWED + "the script's reason"], []),
    ("a command test's skip", [CMAKE, '-DEND=never', '-P', RUN_TO_END] + script('skip_test "the reason"'), {}, 1,
     ['RunToEnd: a skip (exit status 77)'], []),
    ("a command test's skip where none is allowed", [CMAKE, '-DEND=never', '-P', RUN_TO_END]
     + script('skip_test "the reason"'), NO_SKIP, 1, ['exit status 1'], ['RunToEnd: a skip']),
]


def run(command, extra, limit=60):
    env = {k: v for k, v in os.environ.items() if k not in ('TERRANT_TESTS_NO_SKIP', 'GTEST_FILTER',
                                                            'TERRANT_QTEST_EXCLUDE')}
    env.update(extra)
    started = time.monotonic()
    try:
        done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                              timeout=limit)
    except subprocess.TimeoutExpired as e:
        out = e.output or ''
        return None, out.decode(errors='replace') if isinstance(out, bytes) else out, limit
    return done.returncode, done.stdout, time.monotonic() - started


def gone(pid):
    try:
        with open('/proc/%d/stat' % pid) as f:
            return f.read().rsplit(')', 1)[1].split()[0] in ('Z', 'X')
    except OSError:
        return True


failures = []
for what, command, env, status, holds, lacks in CASES:
    code, out, _ = run(command, env)
    wrong = [h for h in holds if h not in out] + ['no ' + l for l in lacks if l in out]
    if code != status or wrong:
        failures.append('%s: exit status %s (not %d)%s\n%s' % (what, code, status, ''.join(
            '; the output lacks "%s"' % w for w in wrong), out))

# The run as root of a user namespace, with a stand-in unshare that refuses
# and leaves a helper holding the output it was given.
with tempfile.TemporaryDirectory() as folder:
    helpers = os.path.join(folder, 'helpers')
    with open(os.path.join(folder, 'unshare'), 'w') as f:
        f.write('#!/bin/sh\nsleep 300 &\necho $! >> "%s"\necho "%s" >&2\nexit 1\n' % (helpers, REFUSAL))
    os.chmod(os.path.join(folder, 'unshare'), 0o755)
    path = {'PATH': folder + os.pathsep + os.environ.get('PATH', '/usr/bin:/bin')}
    for env, status, holds in ((path, 77, 'skipped: Probe.AsRoot: '), (dict(path, **NO_SKIP), 1, NOT_ALLOWED)):
        code, out, took = run([GTEST, '--gtest_filter=Probe.AsRoot'], env, limit=25)
        wanted = '(`unshare --user -- true`): ' + REFUSAL
        if code is None:
            failures.append('the run as root: still waiting after 25 s on the helper that holds its output\n' + out)
            break
        elif code != status or holds not in out or wanted not in out:
            failures.append('the run as root: exit status %s (not %d), or not "%s" and "%s" in:\n%s'
                            % (code, status, holds, wanted, out))
        elif took > 20:
            failures.append('the run as root: skipped only after %.0f s' % took)
    with open(helpers) as f:
        pids = [int(line) for line in f if line.strip()]
    if not pids:
        failures.append('the stand-in unshare was not run')
    deadline = time.monotonic() + 5
    while any(not gone(pid) for pid in pids) and time.monotonic() < deadline:
        time.sleep(0.1)
    left = [pid for pid in pids if not gone(pid)]
    for pid in left:
        os.kill(pid, 9)
    if left:
        failures.append('the stand-in helpers %s are left running' % left)

for failure in failures:
    # A probe's skip line must not make CTest take this test's failure for a
    # skip (SKIP_REGULAR_EXPRESSION).
    print('skip machinery: ' + failure.replace('RunToEnd: a skip (', 'RunToEnd: a skip of a probe ('))
if failures:
    sys.exit(1)
print('skip machinery: %d cases, and the run as root skipped at once' % len(CASES))
