"""points() gives the points the plain render plots, in any blocks."""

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
