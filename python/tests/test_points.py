"""points() gives the points the plain render plots, in any blocks."""

import os
import subprocess
import sys

import numpy
import pytest

import kresmar


def plot(recipe, blocks):
    """The points plotted by the canvas's rule: the pixel of a point on the
    picture is its floor, and a later point draws over an earlier one."""
    width, height = recipe.size
    picture = kresmar.render(recipe, passes=0)
    for block in blocks:
        inside = (block.x >= 0) & (block.x < width) & (block.y >= 0) & (block.y < height)
        columns = block.x[inside].astype(numpy.int64)
        rows = block.y[inside].astype(numpy.int64)
        picture[rows, columns] = block.rgb[inside]
    return picture


@pytest.mark.parametrize("settings", [
    dict(x_formula=4, y_formula=6, passes=400_000),
    dict(colour_scheme=4, scatter_x=3, scatter_y=7, zoom_x=150, passes=300_000),
    dict(custom_colours=1, red=5, green=200, blue=3, size=(101, 77), passes=50_000),
], ids=["formulas", "scatter scheme 4", "custom colours"])
def test_points_plot_the_plain_render(settings):
    recipe = kresmar.Recipe(**settings)
    blocks = list(kresmar.points(recipe, chunk=65_537))
    assert sum(len(b.x) for b in blocks) == recipe.passes
    assert [b.first for b in blocks] == list(range(0, recipe.passes, 65_537))
    assert numpy.array_equal(plot(recipe, blocks), kresmar.render(recipe, threads=1))


def test_a_later_start_gives_the_same_points_as_from_the_first():
    recipe = kresmar.Recipe(colour_scheme=4, scatter_x=2, passes=5000)
    whole = next(kresmar.points(recipe, count=5000))
    part = list(kresmar.points(recipe, start=1234, count=3000, chunk=1000))
    for name in ("x", "y", "rgb"):
        joined = numpy.concatenate([getattr(b, name) for b in part])
        assert numpy.array_equal(joined, getattr(whole, name)[1234:4234]), name
    assert [b.first for b in part] == [1234, 2234, 3234]
    assert list(kresmar.points(recipe, start=7, count=0)) == []
    with pytest.raises(ValueError):
        next(kresmar.points(recipe, chunk=0))


def test_a_block_beyond_the_memory_a_render_may_take_is_refused():
    # A block is the points asked for or the passes left, whichever is
    # fewer. Run under a cap on the address space, so that a block that
    # goes ahead fails at once.
    if "libasan" in os.environ.get("LD_PRELOAD", ""):
        pytest.skip("AddressSanitizer's shadow memory does not fit a cap on the address space")
    script = ("import resource, kresmar\n"
              "resource.setrlimit(resource.RLIMIT_AS, (3 << 30, 3 << 30))\n"
              "recipe = kresmar.Recipe(scatter_x=1)\n"
              "for count, chunk in ((10**11, 10**11), (2**64 - 1, 2**64 - 1), (10, 10**12)):\n"
              "    try:\n"
              "        print(len(next(kresmar.points(recipe, count=count, chunk=chunk)).x))\n"
              "    except MemoryError as error:\n"
              "        print(error)\n")
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                          timeout=300)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert len(lines) == 3, done.stdout
    assert lines[0].startswith("Blok z 100000000000 bodů potřebuje 1117,6 GiB paměti; "
                               "kreslení smí zabrat nejvýše "), lines[0]
    assert lines[1] == f"Blok z {2**64 - 1} bodů potřebuje víc paměti, než lze adresovat.", lines[1]
    assert lines[2] == "10"
