#!/usr/bin/env python3
"""How presses at a table of offsets from their notes' times are judged.

Runs quilmora-sim --no-render on a chart of 40 taps (one every half second across the lanes), the
player bot pressing every note N ms late, N from -210 to +210 in 5 ms steps, four runs at a time,
and prints how the taps were judged at each offset.

    bench/press_offsets.py build/tools/quilmora-sim [extra quilmora-sim options...]
"""
import json
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

OFFSETS = range(-210, 215, 5)
CHART = None


POSITIONS = [64, 200, 384, 500, 600]


def tap_chart():
    rows = ["1 %d %d 0" % (2000 + 500 * i, POSITIONS[i % len(POSITIONS)]) for i in range(40)]
    return "\n".join(rows) + "\n0 %d 0 0\n" % (2000 + 500 * 39)


def run(sim, extra, offset):
    cmd = [sim, "--no-render", "--chart", CHART, "--autoplay-offset-ms", str(offset)] + extra
    result = json.loads(subprocess.run(cmd, check=True, capture_output=True, text=True).stdout)
    counts = {}
    for note in result["timing"]["notes"]:
        counts[note["judgement"]] = counts.get(note["judgement"], 0) + 1
    s = result["scores"]
    return offset, s["perfect"], s["great"], s["good"], s["miss"], counts


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    sim, extra = sys.argv[1], sys.argv[2:]
    global CHART
    chart = tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False)
    chart.write(tap_chart())
    chart.close()
    CHART = chart.name
    with ThreadPoolExecutor(4) as pool:
        rows = list(pool.map(lambda o: run(sim, extra, o), OFFSETS))
    print("| offset ms | perfect | great | good | miss |")
    print("|---|---|---|---|---|")
    for offset, perfect, great, good, miss, _ in rows:
        print("| %+d | %d | %d | %d | %d |" % (offset, perfect, great, good, miss))


if __name__ == "__main__":
    main()
