"""The fuzz tests' time-outs are the house rule's (cmake/TerrantTesting.cmake):
ten times a test's cost in tests/TestCosts.txt, at least 60 s, times the
build's scale. A time-out of a test's own (600 s for a test of 22) lets a
test that hangs hold a run far longer than any run of it takes. Read from
the folder's CTestTestfile.cmake (a ctest run would write its log there).
    time-outs.py CTESTTESTFILE COSTS SCALE
"""
import re
import sys

testfile, costs_file, scale = sys.argv[1], sys.argv[2], int(sys.argv[3])
costs = {}
with open(costs_file, encoding="utf-8") as costs_text:
    for line in costs_text:
        words = line.split()
        if len(words) == 2 and not line.startswith("#") and words[1].isdigit():
            costs[words[0]] = int(words[1])
tests = {}
with open(testfile, encoding="utf-8") as listing:
    for line in listing:
        added = re.match(r"add_test\((fuzz_\w+) ", line)
        if added:
            tests.setdefault(added.group(1), None)
        properties = re.match(r"set_tests_properties\((fuzz_\w+) PROPERTIES ", line)
        timeout = re.search(r' TIMEOUT "([0-9.]+)"', line)
        if properties and timeout:
            tests[properties.group(1)] = int(float(timeout.group(1)))
wrong = []
for name, got in sorted(tests.items()):
    want = max(60, 10 * costs.get(name, 0)) * scale
    if got != want:
        wrong.append(f"{name}: a time-out of {got} s, not the rule's {want} s")
if not tests:
    wrong.append(f"no fuzz test in {testfile}")
for line in wrong:
    print(line)
if wrong:
    sys.exit(1)
print(f"time-outs: {len(tests)} fuzz tests by the rule")
