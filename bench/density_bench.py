#!/usr/bin/env python3
"""The density style of kresmar-render against the plain style, in one run.

Work rate: alternating rounds of the plain and the density render of the same
figure on one thread and on every core. Each rate is the passes over the time
they add to a run of 0 passes, so start-up, allocation, tones and save are
left out (the time of the run of 0 passes is printed apart), and beside it the
processor time per pass of all threads together, from the system's
accounting of the process. Two figures: one with scatter, every pass drawn,
and one that repeats after a long joint cycle of its counters (515 and 11613
passes, 5 980 695 together), which both styles draw as its tail and cycle.

Peak memory: the largest resident set of a density render at 8192 x 8192
with supersampling 2, against the bound that the renderer checks before it
draws (the buffer's 40 bytes and the pictures' 12 bytes per pixel).

    bench/density_bench.py [--build build] [--rounds 3] [--passes 300000000]
                           [--size 2048x2048] [--threads N]

Linux only (the peak resident set and the processor time come from wait4).
"""

import argparse
import os
import tempfile

from renderer_runs import run_renderer, run_timed, summary

SCATTER = ["--scatter-x", "3", "--scatter-y", "3"]
REPEATING = ["--custom-colours", "1", "--red", "4", "--green", "7", "--blue", "2",
             "--increment-1", "0.7", "--increment-2", "0.031", "--size", "800x600"]


def work(build, args, passes, out):
    """Passes per second and processor seconds per pass that `passes` passes
    add to a run of none, and the seconds of that run of none."""
    t0, c0 = run_timed(build, ["--quiet"] + args + ["--passes", "0", out])
    tn, cn = run_timed(build, ["--quiet"] + args + ["--passes", str(passes), out])
    return passes / (tn - t0), (cn - c0) / passes, t0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--passes", type=int, default=300_000_000)
    parser.add_argument("--size", default="2048x2048")
    parser.add_argument("--threads", type=int, default=len(os.sched_getaffinity(0)))
    options = parser.parse_args()
    many = str(options.threads)

    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "out.png")
        print("%d passes, 1 thread and %s, %d rounds" % (options.passes, many, options.rounds))
        for name, figure in (("default with scatter 3, %s" % options.size,
                              SCATTER + ["--size", options.size]),
                             ("repeating (joint cycle 5 980 695), 800x600", REPEATING)):
            runs = (("plain, 1 thread", ["--threads", "1"]),
                    ("density, 1 thread", ["--style", "density", "--threads", "1"]),
                    ("plain, %s threads" % many, ["--threads", many]),
                    ("density, %s threads" % many, ["--style", "density", "--threads", many]))
            rates = {label: [] for label, _ in runs}
            cpu = {label: [] for label, _ in runs}
            fixed = {label: [] for label, _ in runs}
            ratios_one, ratios_all = [], []
            for _ in range(options.rounds):
                for label, args in runs:
                    r, c, t0 = work(options.build, figure + args, options.passes, out)
                    rates[label].append(r)
                    cpu[label].append(c)
                    fixed[label].append(t0)
                labels = [label for label, _ in runs]
                ratios_one.append(rates[labels[1]][-1] / rates[labels[0]][-1])
                ratios_all.append(rates[labels[3]][-1] / rates[labels[2]][-1])
            print("figure: " + name)
            for label, _ in runs:
                print("  %-19s %s" % (label + ":", summary(rates[label], " M passes/s", 1e-6, 1)))
                print("  %-19s %s" % ("", summary(cpu[label], " ns CPU a pass", 1e9, 2)))
                print("  %-19s %s" % ("", summary(fixed[label], " s start and save", 1, 3)))
            print("  density / plain, 1 thread:  " + summary(ratios_one, digits=2))
            print("  density / plain, %s threads: %s" % (many, summary(ratios_all, digits=2)))

        # Peak memory at 8192 x 8192, K = 2: one pass per pixel of the
        # scattered figure, and the default figure's cycle counted a thousand
        # times per pixel.
        pixels = 8192 * 8192
        bound = pixels * (40 + 12)
        for label, args in (("scatter 3, --density 1", SCATTER + ["--density", "1"]),
                            ("default figure, --density 1000", ["--density", "1000"]),
                            ("a cloud over the whole picture, --density 1",
                             ["--scatter-x", "4096", "--scatter-y", "4096", "--density", "1"])):
            seconds, peak = run_renderer(
                options.build, ["--quiet", "--style", "density", "--size", "8192x8192"] + args + [out])
            print("peak memory, 8192 x 8192, K = 2, %s: %.1f MiB in %.1f s (bound %.1f MiB)"
                  % (label, peak / 2**20, seconds, bound / 2**20))


if __name__ == "__main__":
    main()
