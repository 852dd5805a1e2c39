"""The fuzz tests' time-outs are the house rule's (cmake/TerrantTesting.cmake):
ten times a test's cost in tests/TestCosts.txt, at least 60 s, times the
build's scale. A time-out of a test's own (600 s for a test of 22) lets a
test that hangs hold a run far longer than any run of it takes.
    time-outs.py CTEST COSTS SCALE
"""
import json
import subprocess
import sys

ctest, costs_file, scale = sys.argv[1], sys.argv[2], int(sys.argv[3])
costs = {}
with open(costs_file, encoding="utf-8") as costs_text:
    for line in costs_text:
        words = line.split()
        if len(words) == 2 and not line.startswith("#") and words[1].isdigit():
            costs[words[0]] = int(words[1])
listed = json.loads(subprocess.run([ctest, "--show-only=json-v1", "-R", "^fuzz_"], check=True,
                                   capture_output=True, text=True).stdout)
wrong = []
for test in listed["tests"]:
    properties = {entry["name"]: entry["value"] for entry in test.get("properties", [])}
    want = max(60, 10 * costs.get(test["name"], 0)) * scale
    got = properties.get("TIMEOUT")
    if got is None or int(float(got)) != want:
        wrong.append(f"{test['name']}: a time-out of {got} s, not the rule's {want} s")
if not listed["tests"]:
    wrong.append("no fuzz test listed")
for line in wrong:
    print(line)
if wrong:
    sys.exit(1)
print(f"time-outs: {len(listed['tests'])} fuzz tests by the rule")
