#!/usr/bin/env python3
"""The README's layout table names every folder of the checkout and every
script of scripts/ in that folder's row."""
import os
import re
import sys

root = sys.argv[1]
with open(os.path.join(root, "README.md"), encoding="utf-8") as readme:
    rows = {}
    for line in readme:
        match = re.match(r"\| `([^`]+)/` \| (.*) \|$", line.rstrip("\n"))
        if match:
            rows[match.group(1)] = match.group(2)
problems = []
for entry in sorted(os.listdir(root)):
    if os.path.isdir(os.path.join(root, entry)) and not entry.startswith(".") and entry != "build":
        if entry not in rows:
            problems.append(f"the folder {entry}/ has no row")
for script in sorted(os.listdir(os.path.join(root, "scripts"))):
    if f"`{script}`" not in rows.get("scripts", ""):
        problems.append(f"scripts/{script} is not named in the row of scripts/")
for problem in problems:
    print("readme layout:", problem)
if problems:
    sys.exit(1)
print("the README's layout names every folder and script")
