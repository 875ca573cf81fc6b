#!/usr/bin/env python3
"""Frames per second of a kresmar-render animation on one thread and on all.

A 60-frame 1280 x 720 loop (start-c2 over a whole turn) of a figure with
scatter and colour scheme 4, written as MP4 and as PNG frames. Rounds
alternate one thread (--threads 1) with every core the process may use, so
that both see the same load; each run's frames per second are the frames
over its wall time, start and encoding included. Peak memory: the largest
resident set of each run.

    bench/animation_bench.py [--build build] [--rounds 3] [--passes 2000000]

Linux only (the peak resident set comes from wait4).
"""

import argparse
import os
import shutil
import tempfile

from renderer_runs import run_renderer, summary

FRAMES = 60


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--passes", type=int, default=2_000_000)
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    cores = len(os.sched_getaffinity(0))
    figure = ["--size", "1280x720", "--zoom-x", "250", "--zoom-y", "250",
              "--colour-scheme", "4", "--scatter-x", "3", "--scatter-y", "3",
              "--passes", str(options.passes), "--animate", "start-c2=0:360",
              "--frames", str(FRAMES), "--loop", "--quiet"]
    outputs = {"MP4": "film.mp4", "PNG frames": "frame-%04d.png"}
    load_before = os.getloadavg()
    fps = {(name, threads): [] for name in outputs for threads in (1, cores)}
    memory = {(name, threads): [] for name in outputs for threads in (1, cores)}
    ratios = {name: [] for name in outputs}
    for _ in range(options.rounds):
        for name, output in outputs.items():
            seconds = {}
            for threads in (1, cores):
                folder = tempfile.mkdtemp(prefix="kresmar-animation-bench-")
                try:
                    seconds[threads], peak = run_renderer(
                        build, figure + ["--threads", str(threads), os.path.join(folder, output)])
                finally:
                    shutil.rmtree(folder)
                fps[(name, threads)].append(FRAMES / seconds[threads])
                memory[(name, threads)].append(peak / 2**20)
            ratios[name].append(seconds[1] / seconds[cores])

    print("%d frames of 1280 x 720, %d passes each, %d cores; load average before %s, after %s"
          % (FRAMES, options.passes, cores, " ".join("%.2f" % v for v in load_before),
             " ".join("%.2f" % v for v in os.getloadavg())))
    for name in outputs:
        for threads in (1, cores):
            print("%-10s %2d thread(s): %s frames/s; peak %s" % (
                name, threads, summary(fps[(name, threads)], digits=2),
                summary(memory[(name, threads)], " MiB", digits=0)))
        print("%-10s speed-up on %d threads: %s" % (name, cores, summary(ratios[name], " x", digits=2)))


if __name__ == "__main__":
    main()
