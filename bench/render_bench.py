#!/usr/bin/env python3
"""kresmar-render against the engine alone, in one run.

Pass rate: rounds that alternate the engine benchmark (custom colours with
channel algorithms and scatter 10, one pass at a time as the window runs them)
with kresmar-render drawing the same figure on one thread (the start-up
figure itself repeats, and the renderer draws only its last cycle); the renderer's rate is its passes over
the time they add to a run of 0 passes (start, allocation and save), so all
count the passes alone. Peak memory: the renderer's largest resident set
for an 8192 x 8192 picture, saved as PNG and as BMP, against the image's own
size (8192 x 8192 x 4 bytes).

    bench/render_bench.py [--build build] [--rounds 5] [--passes 20000000]

Linux only (the peak resident set comes from wait4).
"""

import argparse
import json
import os
import subprocess
import tempfile

from renderer_runs import run_renderer, summary


# The figure of BM_RenderPassCustomColoursScatter.
FIGURE = ["--custom-colours", "1", "--red", "4", "--green", "5", "--blue", "7",
          "--scatter-x", "10", "--scatter-y", "10", "--threads", "1"]


def engine_rate(build):
    """Passes per second one at a time."""
    out = subprocess.run(
        [os.path.join(build, "bench", "kresmar_engine_bench"),
         "--benchmark_filter=CustomColoursScatter$",
         "--benchmark_min_time=2", "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    rates = {b["name"]: b["passes_per_second"] for b in json.loads(out)["benchmarks"]}
    return rates["BM_RenderPassCustomColoursScatter"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--passes", type=int, default=20_000_000)
    options = parser.parse_args()

    engine, renderer, ratios = [], [], []
    png_peaks, bmp_peaks = [], []
    image_bytes = 8192 * 8192 * 4
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "out.png")
        for _ in range(options.rounds):
            e = engine_rate(options.build)
            t0, _ = run_renderer(options.build, FIGURE + ["--passes", "0", out])
            tn, _ = run_renderer(options.build,
                                 FIGURE + ["--passes", str(options.passes), out])
            r = options.passes / (tn - t0)
            engine.append(e)
            renderer.append(r)
            ratios.append(r / e)
        for _ in range(options.rounds):
            for name, peaks in (("big.png", png_peaks), ("big.bmp", bmp_peaks)):
                path = os.path.join(folder, name)
                _, peak = run_renderer(options.build, ["--size", "8192x8192", path])
                peaks.append(peak)
                os.remove(path)

    mib = 1 / (1024 * 1024)
    print("engine benchmark:       " + summary(engine, " M passes/s", 1e-6))
    print("kresmar-render:         " + summary(renderer, " M passes/s", 1e-6))
    print("renderer / engine:      " + summary(ratios))
    print("peak memory, 8192 x 8192 (image %d MiB):" % (image_bytes * mib))
    print("  PNG:                  " + summary(png_peaks, " MiB", mib, 1))
    print("  BMP:                  " + summary(bmp_peaks, " MiB", mib, 1))
    print("  PNG above the image:  " + summary([p - image_bytes for p in png_peaks], " MiB", mib, 1))
    print("  BMP above the image:  " + summary([p - image_bytes for p in bmp_peaks], " MiB", mib, 1))


if __name__ == "__main__":
    main()
