#!/usr/bin/env python3
"""Runs two builds of one benchmark in turn, pinned (one core), and prints
per case the medians of CPU and real time of each and the median of the
per-pair ratios (new / old).

    bench/paired.py OLD_BINARY NEW_BINARY [--pairs 7] [--core 12]
                    [--filter REGEX] [--counter NAME ...] [--benchmark_...]

Each pair runs the old build then the new one, the next pair the other way
round, so a drift of the machine's load falls on both sides alike.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile


def run(binary, core, filter_, extra):
    with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as out:
        path = out.name
    try:
        cmd = ["taskset", "-c", str(core), binary, "--benchmark_filter=" + filter_,
               "--benchmark_format=console", "--benchmark_out_format=json",
               "--benchmark_out=" + path] + extra
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
        with open(path) as f:
            data = json.load(f)
    finally:
        os.unlink(path)
    # Repetitions of a case (--benchmark_repetitions): the median of each
    # figure.
    runs = {}
    for b in data["benchmarks"]:
        if b.get("run_type", "iteration") == "iteration":
            runs.setdefault(b["name"], []).append(b)
    merged = {}
    for name, reps in runs.items():
        one = dict(reps[0])
        for key, value in reps[0].items():
            if isinstance(value, (int, float)) and not isinstance(value, bool):
                one[key] = statistics.median(r[key] for r in reps)
        merged[name] = one
    return merged


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--pairs", type=int, default=7)
    parser.add_argument("--core", default="12", help="a core, or a list for taskset")
    parser.add_argument("--filter", default=".")
    parser.add_argument("--counter", action="append", default=[])
    # Any other argument (--benchmark_repetitions=3, ...) goes to both builds.
    args, args.extra = parser.parse_known_args()

    rounds = []
    for i in range(args.pairs):
        order = ("old", "new") if i % 2 == 0 else ("new", "old")
        got = {}
        for side in order:
            got[side] = run(getattr(args, side), args.core, args.filter, args.extra)
        rounds.append(got)
        print("pair %d of %d done" % (i + 1, args.pairs), file=sys.stderr)

    names = [n for n in rounds[0]["new"] if all(n in r["old"] and n in r["new"] for r in rounds)]
    for name in names:
        unit = rounds[0]["new"][name]["time_unit"]
        row = {}
        for key in ("cpu_time", "real_time"):
            old = [r["old"][name][key] for r in rounds]
            new = [r["new"][name][key] for r in rounds]
            ratio = [n / o for o, n in zip(old, new) if o > 0]
            row[key] = (statistics.median(old), statistics.median(new),
                        statistics.median(ratio) if ratio else float("nan"),
                        min(ratio) if ratio else float("nan"), max(ratio) if ratio else float("nan"))
        print("%s (%s, %d pairs)" % (name, unit, len(rounds)))
        for key, (o, n, r, lo, hi) in row.items():
            print("  %-9s old %10.2f  new %10.2f  new/old x%.3f (pairs x%.3f-x%.3f)" % (key, o, n, r, lo, hi))
        for counter in args.counter:
            old = [r["old"][name].get(counter) for r in rounds]
            new = [r["new"][name].get(counter) for r in rounds]
            print("  %-9s old %s  new %s" % (counter, old, new))


if __name__ == "__main__":
    main()
