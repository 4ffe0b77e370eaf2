#!/usr/bin/env python3
"""Draws docs/performance-stages.png from stage_bench's frame times.

    SANDART_STAGE_RUNS=5 SANDART_STAGE_FRAMES=/tmp/stages.json build/release/bench/stage_bench
    tools/bench/stage_chart.py /tmp/stages.json docs/performance-stages.png

One line per stage: the share of its frames (x, percentile) that took at most y ms, on a log
scale, with the 1 ms goal and the 16.7 ms frame budget drawn across. Needs gnuplot (Debian's
gnuplot-nox).
"""
import json
import os
import subprocess
import sys
import tempfile


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    stages = json.load(open(sys.argv[1]))
    out = sys.argv[2]
    work = tempfile.mkdtemp()
    plots = []
    for i, (name, frames) in enumerate(sorted(stages.items())):
        # "<level>/<stage>" keys are one level's share of a stage: the chart shows the stages.
        if not frames or "/" in name:
            continue
        frames = sorted(frames)
        path = os.path.join(work, f"{i}.dat")
        with open(path, "w") as f:
            n = len(frames)
            for k, us in enumerate(frames):
                f.write(f"{100.0 * (k + 1) / n:.4f} {max(us, 1.0) / 1000.0:.5f}\n")
        plots.append(f"'{path}' using 1:2 with lines lw 2 title '{name} ({len(frames)} frames)'")
    script = f"""
set terminal pngcairo size 1200,700 font ',11'
set output '{out}'
set title 'Frame work per stage of play, headless (levels 1-10, 11 and 24, one cycle each)'
set xlabel 'frames at or below (percentile)'
set ylabel 'frame work (ms)'
set logscale y
set yrange [0.005:40]
set xrange [0:100]
set key left top
set grid ytics xtics
set arrow from 0,1 to 100,1 nohead dt 2 lw 2 lc rgb '#2a9d2a'
set label '1 ms goal' at 98,1.25 right tc rgb '#2a9d2a'
set arrow from 0,16.7 to 100,16.7 nohead dt 2 lw 2 lc rgb '#d02020'
set label '16.7 ms budget (60 fps)' at 98,21 right tc rgb '#d02020'
plot {', '.join(plots)}
"""
    subprocess.run(["gnuplot"], input=script, text=True, check=True)


if __name__ == "__main__":
    main()
