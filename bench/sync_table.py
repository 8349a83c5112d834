#!/usr/bin/env python3
"""Video sync error of the play time against the true video position, as a table.

Runs quilmora-sim --no-render --sync-figures against the simulated player page for reports every
16, 250 and 1000 ms, each with no delay, 30 ms jitter and a steady 50 ms delay, over five seeds,
and prints median / p99 / max in milliseconds (the worst of the seeds for each).

    bench/sync_table.py build/tools/quilmora-sim [extra quilmora-sim options...]
"""
import json
import subprocess
import sys

INTERVALS = [16, 250, 1000]
PATHS = [("no delay, no jitter", []), ("30 ms jitter", ["--player-jitter-ms", "30"]),
         ("50 ms delay", ["--player-delay-ms", "50"])]
SEEDS = [1, 2, 3, 4, 5]


def run(sim, extra, interval, path, seed):
    cmd = [sim, "--no-render", "--sync-figures", "--player-report-ms", str(interval), "--seed", str(seed)]
    out = subprocess.run(cmd + path + extra, check=True, capture_output=True, text=True).stdout
    result = json.loads(out)
    return result["sync_ms"], result["scores"]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    sim, extra = sys.argv[1], sys.argv[2:]
    print("| reports every | " + " | ".join(name for name, _ in PATHS) + " |")
    print("|---|" + "---|" * len(PATHS))
    for interval in INTERVALS:
        cells = []
        for _, path in PATHS:
            figures = [run(sim, extra, interval, path, seed) for seed in SEEDS]
            worst = {k: max(f[0][k] for f in figures) for k in ("median", "p99", "max")}
            missed = sum(f[1]["miss"] for f in figures)
            cells.append("%.1f / %.1f / %.1f (%d missed)" % (worst["median"], worst["p99"], worst["max"], missed))
        print("| %d ms | " % interval + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
