#!/usr/bin/env python3
"""The density style of kresmar-render against the plain style, in one run.

Pass rate: alternating rounds of the plain and the density render of the same
figure with scatter (so that every pass is drawn, none counted round a cycle),
each rate the passes over the time they add to a run of 0 passes (start,
allocation, tones and save), on one thread and on every core. Peak memory: the
largest resident set of a density render at 8192 x 8192 with supersampling 2,
against the bound that the renderer checks before it draws (the buffer's 40
bytes and the pictures' 12 bytes per pixel).

    bench/density_bench.py [--build build] [--rounds 5] [--passes 20000000]
                           [--size 2048x2048]

Linux only (the peak resident set comes from wait4).
"""

import argparse
import os
import tempfile

from render_bench import run_renderer, summary

FIGURE = ["--scatter-x", "3", "--scatter-y", "3"]


def rate(build, args, passes, out):
    """Passes per second that `passes` passes add to a run of none."""
    t0, _ = run_renderer(build, ["--quiet"] + args + ["--passes", "0", out])
    tn, _ = run_renderer(build, ["--quiet"] + args + ["--passes", str(passes), out])
    return passes / (tn - t0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--passes", type=int, default=20_000_000)
    parser.add_argument("--size", default="2048x2048")
    options = parser.parse_args()

    common = FIGURE + ["--size", options.size]
    rates = {key: [] for key in ("plain1", "density1", "plain", "density")}
    ratios_one, ratios_all = [], []
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "out.png")
        for _ in range(options.rounds):
            for key, args in (("plain1", ["--threads", "1"]),
                              ("density1", ["--style", "density", "--threads", "1"]),
                              ("plain", []), ("density", ["--style", "density"])):
                rates[key].append(rate(options.build, common + args, options.passes, out))
            ratios_one.append(rates["density1"][-1] / rates["plain1"][-1])
            ratios_all.append(rates["density"][-1] / rates["plain"][-1])
        print("figure: default with scatter 3, %s, %d passes" % (options.size, options.passes))
        print("plain, one thread:      " + summary(rates["plain1"], " M passes/s", 1e-6, 1))
        print("density, one thread:    " + summary(rates["density1"], " M passes/s", 1e-6, 1))
        print("plain, every core:      " + summary(rates["plain"], " M passes/s", 1e-6, 1))
        print("density, every core:    " + summary(rates["density"], " M passes/s", 1e-6, 1))
        print("density / plain, one thread: " + summary(ratios_one, digits=2))
        print("density / plain, every core: " + summary(ratios_all, digits=2))

        # Peak memory at 8192 x 8192, K = 2: one pass per pixel of the
        # scattered figure, and the default figure's cycle counted a thousand
        # times per pixel.
        pixels = 8192 * 8192
        bound = pixels * (40 + 12)
        for label, args in (("scatter 3, --density 1", FIGURE + ["--density", "1"]),
                            ("default figure, --density 1000", ["--density", "1000"]),
                            ("a cloud over the whole picture, --density 1",
                             ["--scatter-x", "4096", "--scatter-y", "4096", "--density", "1"])):
            seconds, peak = run_renderer(
                options.build, ["--quiet", "--style", "density", "--size", "8192x8192"] + args + [out])
            print("peak memory, 8192 x 8192, K = 2, %s: %.1f MiB in %.1f s (bound %.1f MiB)"
                  % (label, peak / 2**20, seconds, bound / 2**20))


if __name__ == "__main__":
    main()
