#!/usr/bin/env python3
"""Every test starts from a home of its own emptied: each registered test's
command goes through tests/support/fresh-home.sh with the home its HOME
names, and the wrapper removes what a stopped run left there (a record of a
write in place among them) before the command runs, whose exit status and
environment it keeps.
    test_homes_test.py BUILD_DIR FRESH_HOME CTEST"""
import json
import os
import subprocess
import sys
import tempfile

build, fresh, ctest = sys.argv[1:4]
failures = []

listing = json.loads(subprocess.run([ctest, '--show-only=json-v1'], cwd=build, capture_output=True, text=True,
                                    check=True).stdout)
for test in listing['tests']:
    env = {}
    for prop in test.get('properties', []):
        if prop['name'] == 'ENVIRONMENT':
            env = dict(entry.split('=', 1) for entry in prop['value'])
    command = test.get('command', [])
    home = env.get('HOME')
    if not home or command[1:3] != [fresh, home]:
        failures.append('%s does not start from its home emptied: %s (HOME %s)' % (test['name'], command[:3], home))
if len(listing['tests']) < 100:
    failures.append('only %d tests listed' % len(listing['tests']))

with tempfile.TemporaryDirectory() as folder:
    home = os.path.join(folder, 'test-home', 'a_test')
    record = os.path.join(home, '.local', 'state', 'terrant', 'writing', 'stale')
    os.makedirs(os.path.dirname(record))
    with open(record, 'w') as f:
        f.write('a write in place that a stopped run left\n')
    os.chmod(os.path.dirname(record), 0o500)
    for status in (0, 77, 3):
        done = subprocess.run(['sh', fresh, home, 'sh', '-c', 'ls -A "$HOME"; echo "$PROBE"; exit %d' % status],
                              env=dict(os.environ, HOME=home, PROBE='kept'), capture_output=True, text=True)
        if (done.returncode, done.stdout, done.stderr) != (status, 'kept\n', ''):
            failures.append('the wrapper ran its command with status %d, output %r, errors %r (not %d, an empty '
                            'home and the environment kept)' % (done.returncode, done.stdout, done.stderr, status))
        os.makedirs(os.path.dirname(record), exist_ok=True)
        with open(record, 'w') as f:
            f.write('again\n')

for failure in failures:
    print('test homes: ' + failure)
if failures:
    sys.exit(1)
print('test homes: %d tests start from their home emptied' % len(listing['tests']))
