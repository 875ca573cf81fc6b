"""plot() writes kresmar-render's SVG for pen plotters."""

import os
import subprocess
import sys

import pytest

import kresmar
from conftest import option_args, run_renderer

PLOTS = {
    "start-up figure": (dict(passes=20_000), {}),
    "scatter as dots": (dict(scatter_x=3, colour_scheme=2, passes=5_000), dict(pens=3)),
    "on paper": (dict(x_formula=4, increment_2=1.3, passes=30_000),
                 dict(paper="210x297mm", margin=15, pen_width=0.5, tolerance=0.1,
                      join_distance=2, max_overlap=4)),
}


@pytest.mark.parametrize("name", PLOTS)
def test_plot_equals_the_renderers_svg(name, tmp_path):
    settings, options = PLOTS[name]
    cli = {("print" if k == "paper" else k): v for k, v in options.items()}
    status, err = run_renderer(option_args(settings) + option_args(cli) + ["out.svg"], tmp_path)
    assert status == 0, err
    made = kresmar.plot(kresmar.Recipe(**settings), **options)
    assert made.svg == (tmp_path / "out.svg").read_text(encoding="utf-8")
    assert made.strokes > 0 and made.pen_down > 0
    assert made.dots == ("scatter_x" in settings)
    made.save(tmp_path / "again.svg")
    assert (tmp_path / "again.svg").read_bytes() == (tmp_path / "out.svg").read_bytes()


@pytest.mark.parametrize("options", [dict(pens=0), dict(paper="20x20mm", margin=10)],
                         ids=["no pens", "margins fill the page"])
def test_bad_plot_options_raise_the_renderers_message(options, tmp_path):
    cli = {("print" if k == "paper" else k): v for k, v in options.items()}
    status, err = run_renderer(option_args(cli) + ["out.svg"], tmp_path)
    assert status == 2
    with pytest.raises(ValueError) as refused:
        kresmar.plot(kresmar.Recipe(passes=100), **options)
    assert "kresmar-render: " + str(refused.value) + "\n" == err


def test_a_plot_too_large_for_memory_is_refused_as_the_renderer_refuses_it(tmp_path):
    # Scatter keeps every point; these would take terabytes. The renderer
    # refuses them before drawing; so must plot(). Run under a cap on the
    # address space, so that a plot that goes ahead fails at once.
    if "libasan" in os.environ.get("LD_PRELOAD", ""):
        pytest.skip("AddressSanitizer's shadow memory does not fit a cap on the address space")
    settings = dict(scatter_x=1, passes=10**10)
    status, err = run_renderer(option_args(settings) + ["out.svg"], tmp_path)
    assert status == 2 and "potřebuje" in err
    script = ("import resource, kresmar\n"
              "resource.setrlimit(resource.RLIMIT_AS, (3 << 30, 3 << 30))\n"
              "try:\n"
              "    kresmar.plot(kresmar.Recipe(scatter_x=1), 10**10)\n"
              "except MemoryError as error:\n"
              "    print(error)\n")
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                          timeout=300)
    assert done.returncode == 0, done.stderr
    assert "kresmar-render: " + done.stdout == err
