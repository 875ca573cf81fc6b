#!/usr/bin/python3
"""The Python module against kresmar-render, in one run.

Drawing: rounds that alternate kresmar.render and kresmar-render for the same
figure (scatter and colour scheme 4, which draws every pass) on 1 thread and
on every core. The renderer's rate is its passes over the time they add to a
run of 0 passes (start, allocation and save), the module's its passes over
the time of the render() call, so both count the drawing alone. On a busy
machine the wall time of many threads follows the load; the processor time
the drawing took (all threads, from the system's accounting) does not, and
is compared as well.

Points: kresmar.points in blocks of 10^6 against the plain render on one
thread (points() works out the passes on the calling thread): the cost of
handing every point to numpy.

    bench/python_bench.py [--build build] [--rounds 5] [--passes 200000000]
                          [--point-passes 50000000] [--threads N]

Linux only (the renderer's runs are timed by renderer_runs.py, as all the
renderer's benchmarks time them), with Debian's python3, whose numpy the module
uses.
"""

import argparse
import os
import sys
import tempfile
import time

from renderer_runs import run_timed, summary

SCATTER = dict(colour_scheme=4, scatter_x=25, scatter_y=25)


def timed(draw):
    """Wall and processor seconds of a call in this process."""
    wall, cpu = time.perf_counter(), time.process_time()
    draw()
    return time.perf_counter() - wall, time.process_time() - cpu


def cli(settings):
    args = []
    for name, value in settings.items():
        args += ["--" + name.replace("_", "-"), str(value)]
    return args


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--passes", type=int, default=200_000_000)
    parser.add_argument("--point-passes", type=int, default=50_000_000)
    parser.add_argument("--threads", type=int, default=len(os.sched_getaffinity(0)))
    options = parser.parse_args()
    sys.path.insert(0, os.path.join(options.build, "python"))
    import kresmar

    recipe = kresmar.Recipe(**SCATTER)
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "out.png")
        for threads in sorted({1, options.threads}):
            module, program, ratio, cpu_ratio = [], [], [], []
            common = ["--quiet"] + cli(SCATTER) + ["--threads", str(threads)]
            for _ in range(options.rounds):
                t0, c0 = run_timed(options.build, common + ["--passes", "0", out])
                tn, cn = run_timed(options.build, common + ["--passes", str(options.passes), out])
                tm, cm = timed(lambda: kresmar.render(recipe, options.passes, threads=threads))
                program.append(options.passes / (tn - t0))
                module.append(options.passes / tm)
                ratio.append(module[-1] / program[-1])
                cpu_ratio.append((cn - c0) / cm)
            print("%d passes, scatter + scheme 4, 640 x 480, %d threads:" % (options.passes,
                                                                             threads))
            print("  kresmar-render:          " + summary(program, " M passes/s", 1e-6))
            print("  kresmar.render:          " + summary(module, " M passes/s", 1e-6))
            print("  module / program:        " + summary(ratio))
            print("  module / program, cpu:   " + summary(cpu_ratio))

    plain, handed, ratio = [], [], []
    for _ in range(options.rounds):
        start = time.perf_counter()
        kresmar.render(recipe, options.point_passes, threads=1)
        p = options.point_passes / (time.perf_counter() - start)
        start = time.perf_counter()
        count = 0
        for block in kresmar.points(recipe, count=options.point_passes, chunk=1_000_000):
            count += len(block.x)
        h = count / (time.perf_counter() - start)
        plain.append(p)
        handed.append(h)
        ratio.append(h / p)
    print("%d passes in blocks of 10^6, scatter + scheme 4, 1 thread:" % options.point_passes)
    print("  kresmar.render:          " + summary(plain, " M passes/s", 1e-6))
    print("  kresmar.points:          " + summary(handed, " M points/s", 1e-6))
    print("  points / render:         " + summary(ratio))


if __name__ == "__main__":
    main()
