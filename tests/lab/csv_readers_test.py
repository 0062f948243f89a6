#!/usr/bin/env python3
"""A batch's CSV and its JSON summary as the tools people analyse them with read them: Python's
csv module (the comment lines filtered out), pandas with comment='#' when it is installed, and
json. The comment lines say how the file was made, and the command line in them reads back,
through a shell's rules, to the very words that made it.

Usage: csv_readers_test.py LAB... (the lab's command: the program, or node and its script)
"""
import csv
import json
import math
import os
import shlex
import statistics
import subprocess
import sys
import tempfile

lab = sys.argv[1:]
if not lab:
    sys.exit("usage: csv_readers_test.py LAB...")

CSV = "it's a batch.csv"  # a name a shell must quote
args = ["batch", "--games", "12", "--seed", "300", "--policy", "guide", "--draw", "none", "--jobs", "2",
        "--csv", CSV, "--summary-json", "summary.json"]


def check(condition, what):
    if not condition:
        sys.exit("csv_readers_test: " + what)


with tempfile.TemporaryDirectory() as work:
    done = subprocess.run(lab + args, cwd=work, capture_output=True, text=True, timeout=300)
    check(done.returncode == 0, "the batch failed: " + done.stderr)
    with open(os.path.join(work, CSV), encoding="utf-8", newline="") as f:
        text = f.read()
    lines = text.splitlines()

    # The comment lines come first, each "# KEY: VALUE".
    comments = [l for l in lines if l.startswith("#")]
    check(lines[:len(comments)] == comments, "a comment line after the header")
    made = dict(l[2:].split(": ", 1) for l in comments)
    check(made["program"].startswith("poterin-lab "), "no program line: %r" % made)
    check(shlex.split(made["command"]) == ["poterin-lab"] + args, "the command line reads back as another: " + made["command"])
    for key, value in {"games": "12", "seed": "300", "ticks": "9998", "policy": "guide", "draw": "none"}.items():
        check(made.get(key) == value, "%s is %r, not %r" % (key, made.get(key), value))

    rows = list(csv.DictReader(l for l in lines if not l.startswith("#")))
    check([int(r["game"]) for r in rows] == list(range(12)), "the rows are not games 0..11")
    check(all(int(r["seed"]) == 300 + int(r["game"]) for r in rows), "a row's seed is not the batch's")
    counts = sorted(int(r["count"]) for r in rows if r["cleared"] == "1")
    check(len(counts) >= 2, "too few games cleared to check the quartiles: %d" % len(counts))

    with open(os.path.join(work, "summary.json"), encoding="utf-8") as f:
        summary = json.load(f)
    check(summary["program"] == made["program"] and summary["command"] == made["command"], "the summary names another run")
    check(summary["games"] == 12 and summary["cleared"] == len(counts), "games or cleared differ from the rows")
    # The lab's quartiles are the usual "type 7" ones, which Python calls inclusive.
    q1, median, q3 = statistics.quantiles(counts, n=4, method="inclusive")
    count = summary["count"]
    for name, value in (("q1", q1), ("median", median), ("q3", q3)):
        check(math.isclose(count[name], value, rel_tol=1e-12), "%s is %r, not %r" % (name, count[name], value))
    check(count["best"] == counts[0] and count["worst"] == counts[-1], "best or worst differ from the rows")
    meals = sum(int(r["meals"]) for r in rows) / 12
    check(math.isclose(summary["per_game"]["meals"], meals, rel_tol=1e-12), "the mean of meals differs")
    check(summary["options"] == {"games": 12, "seed": 300, "ticks": 9998, "policy": "guide", "draw": "none"},
          "the options differ: %r" % summary["options"])

    try:
        import pandas
    except ImportError:
        print("csv_readers_test: pandas is not installed; read with the csv module only")
    else:
        frame = pandas.read_csv(os.path.join(work, CSV), comment="#")
        check(len(frame) == 12 and list(frame["game"]) == list(range(12)), "pandas reads other rows")
        check(int(frame["cleared"].sum()) == len(counts), "pandas counts other clears")

print("csv_readers_test: ok: the csv module%s and json read the batch's files" %
      (", pandas" if "pandas" in sys.modules else ""))
