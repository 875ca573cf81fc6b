#!/usr/bin/env python3
"""A sheet of kresmar-render --explore, on every core and on one, in one run.

Alternating rounds of `--explore 64` at 640 x 480 with 10^6 passes a figure
(the defaults), each round with its own seed so that the rounds are not one
folder again, on every core and on one thread: the whole program's time,
start to the sheet written, and how many candidates were judged for each
figure kept (the same on both, as the folder is).

    bench/explore_bench.py [--build build] [--rounds 5] [--figures 64] [--first-seed 1]
"""

import argparse
import os
import re
import shutil
import subprocess
import tempfile
import time

from renderer_runs import renderer, renderer_environment, summary


def explore(build, args, folder):
    """Seconds of one exploration, and its candidates and figures kept."""
    start = time.perf_counter()
    done = subprocess.run([renderer(build)] + args + [folder], env=renderer_environment(),
                          capture_output=True, text=True)
    seconds = time.perf_counter() - start
    shutil.rmtree(folder, ignore_errors=True)
    if done.returncode != 0:
        raise SystemExit("kresmar-render failed: " + done.stderr)
    found = re.search(r": (\d+) obrazců z (\d+) kandidátů", done.stdout)
    if not found:
        raise SystemExit("no summary in: " + done.stdout)
    return seconds, int(found.group(2)), int(found.group(1))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--figures", type=int, default=64)
    parser.add_argument("--first-seed", type=int, default=1)
    options = parser.parse_args()

    every, one, ratios, per_figure = [], [], [], []
    with tempfile.TemporaryDirectory() as parent:
        folder = os.path.join(parent, "sheet")
        for round_ in range(options.rounds):
            args = ["--explore", str(options.figures), "--seed",
                    str(options.first_seed + round_)]
            t_all, candidates, kept = explore(options.build, args, folder)
            t_one, candidates_one, _ = explore(options.build, args + ["--threads", "1"], folder)
            if candidates_one != candidates:
                raise SystemExit("one thread judged other candidates")
            every.append(t_all)
            one.append(t_one)
            ratios.append(t_one / t_all)
            per_figure.append(candidates / kept)
    print("--explore %d at 640 x 480, 10^6 passes a figure, seeds %d to %d" % (
        options.figures, options.first_seed, options.first_seed + options.rounds - 1))
    print("every core (%d): " % os.cpu_count() + summary(every, " s"))
    print("one thread:     " + summary(one, " s"))
    print("one / every:    " + summary(ratios, digits=2))
    print("candidates per figure kept: " + summary(per_figure, digits=2))


if __name__ == "__main__":
    main()
