#!/usr/bin/env python3
"""kresmar-render on one thread against every core, as a program, in one run.

Time: rounds that alternate --threads 1 and --threads N for the same figure
and passes; each run's time is the whole program (start, drawing and save),
so the drawing's own speed-up is in kresmar_parallel_bench; beside it the
processor time per pass of all threads together. Peak memory: the largest
resident set of a run for the same figure at 4096 x 4096 and 8192 x 8192 on
1 and N threads, against the picture's own size (width x height x 4 bytes),
and of the drawing alone at 4096 x 4096 (kresmar_parallel_bench
--peak-memory: no save, whose PNG strips the writer holds add the size of
the compressed picture).

    bench/threads_bench.py [--build build] [--rounds 3] [--passes 300000000]
                           [--memory-passes 10000000] [--threads N]

Linux only (the peak resident set comes from wait4).
"""

import argparse
import os
import statistics
import subprocess
import tempfile

from renderer_runs import run_renderer, run_timed

SCATTER = ["--colour-scheme", "4", "--scatter-x", "25", "--scatter-y", "25"]


def scatter_at(side):
    """The scatter figure over a picture of side x side."""
    return ["--colour-scheme", "4", "--scatter-x", str(side // 4), "--scatter-y",
            str(side // 4), "--size", "%dx%d" % (side, side)]


def summary(values, unit="", scale=1.0, digits=3):
    values = [v * scale for v in values]
    return "%.*f%s (%.*f to %.*f, %d rounds)" % (
        digits, statistics.median(values), unit, digits, min(values), digits, max(values),
        len(values))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--passes", type=int, default=300_000_000)
    parser.add_argument("--memory-passes", type=int, default=10_000_000)
    parser.add_argument("--threads", type=int, default=len(os.sched_getaffinity(0)))
    options = parser.parse_args()
    many = str(options.threads)
    mib = 1 / (1024 * 1024)

    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "out.png")
        print("whole program, %d passes, 1 thread against %s:" % (options.passes, many))
        for name, figure in (("scatter + scheme 4, 640 x 480", SCATTER),
                             ("scatter + scheme 4, 4096 x 4096", scatter_at(4096))):
            one, all_, ratio, cpu_one, cpu_all = [], [], [], [], []
            for _ in range(options.rounds):
                common = figure + ["--passes", str(options.passes)]
                t1, c1 = run_timed(options.build, common + ["--threads", "1", out])
                tn, cn = run_timed(options.build, common + ["--threads", many, out])
                one.append(t1)
                all_.append(tn)
                ratio.append(t1 / tn)
                cpu_one.append(c1 / options.passes)
                cpu_all.append(cn / options.passes)
            print("  %s\n    1 thread:   %s, %s CPU a pass\n    %s threads: %s, %s CPU a pass\n"
                  "    speed-up:   %s" % (
                      name, summary(one, " s"), summary(cpu_one, " ns", 1e9, 2), many,
                      summary(all_, " s"), summary(cpu_all, " ns", 1e9, 2), summary(ratio, " x")))

        print("peak memory, %d passes:" % options.memory_passes)
        for side in (4096, 8192):
            for threads in ("1", many):
                peaks = []
                for _ in range(options.rounds):
                    _, peak = run_renderer(options.build, scatter_at(side) + [
                        "--passes", str(options.memory_passes), "--threads", threads, out])
                    peaks.append(peak)
                image = side * side * 4
                print("  %d x %d, %s threads: %s, picture %.0f MiB, above it %s" % (
                    side, side, threads, summary(peaks, " MiB", mib, 1), image * mib,
                    summary([p - image for p in peaks], " MiB", mib, 1)))
        bench = os.path.join(options.build, "bench", "kresmar_parallel_bench")
        for threads in ("1", many):
            printed = subprocess.run(
                [bench, "--peak-memory", "--threads", threads, "--passes",
                 str(options.memory_passes)], check=True, capture_output=True, text=True)
            print("  the drawing alone, 4096 x 4096, %s threads: %s" % (
                threads, printed.stdout.strip()))


if __name__ == "__main__":
    main()
