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
import statistics
import subprocess
import tempfile
import time

FRAMES = 60


def run_renderer(build, args, folder):
    """Seconds and peak resident set (bytes) of one run."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    start = time.perf_counter()
    child = subprocess.Popen([os.path.join(build, "src", "render", "kresmar-render")] + args,
                             env=env, cwd=folder, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    err = child.stderr.read().decode()
    child.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("kresmar-render failed: " + err)
    return seconds, usage.ru_maxrss * 1024


def summary(values, unit="", digits=2):
    return "median %.*f%s, range %.*f to %.*f%s (%d rounds)" % (
        digits, statistics.median(values), unit, digits, min(values), digits, max(values),
        unit, len(values))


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
                        build, figure + ["--threads", str(threads), output], folder)
                finally:
                    shutil.rmtree(folder)
                fps[(name, threads)].append(FRAMES / seconds[threads])
                memory[(name, threads)].append(peak / 2**20)
            ratios[name].append(seconds[1] / seconds[cores])

    print("%d frames of 1280 x 720, %d passes each, %d cores; load before: %s" % (
        FRAMES, options.passes, cores, " ".join("%.2f" % v for v in os.getloadavg())))
    for name in outputs:
        for threads in (1, cores):
            print("%-10s %2d thread(s): %s frames/s; peak %s" % (
                name, threads, summary(fps[(name, threads)]).replace(" (", " ("),
                summary(memory[(name, threads)], " MiB", 0)))
        print("%-10s speed-up on %d threads: %s" % (name, cores, summary(ratios[name], " x")))


if __name__ == "__main__":
    main()
