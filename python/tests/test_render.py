"""render() gives kresmar-render's pixels, and frames() its frames."""

import numpy
import pytest

import kresmar
from conftest import option_args, run_renderer

# Figures of every kind of drawing: the plain style (the renderer's own
# cycle, or passes of a figure that repeats), the density style, the random
# sequence through scatter and colour scheme 4, and typed texts for the
# formulas and the channels.
FIGURES = {
    "plain cycle": dict(x_formula=4, increment_2=1.3),
    "plain passes": dict(y_formula=3, zoom_x=-230, size=(333, 201), passes=1_500_000),
    "density": dict(style="density", supersample=3, gamma=1.8, passes=800_000),
    "scatter scheme 4": dict(colour_scheme=4, scatter_x=5, scatter_y=2.5, zoom_y=140,
                             passes=900_000),
    "typed texts": dict(x_formula="4 - typed", y_formula="5 my own", custom_colours=1,
                        red=200, green="6", blue="x", background="#203040", passes=700_000),
}


@pytest.mark.parametrize("threads", [1, 4])
@pytest.mark.parametrize("name", FIGURES)
def test_render_equals_the_renderers_file(renderer, name, threads):
    settings = FIGURES[name]
    expected = renderer(option_args(settings) + ["--threads", str(threads)])
    recipe = kresmar.Recipe(**settings)
    picture = kresmar.render(recipe, threads=threads)
    assert picture.dtype == numpy.uint8
    assert picture.shape == expected.shape
    assert numpy.array_equal(picture, expected)
    assert (picture != picture[0, 0]).any(axis=2).sum() > 1000  # a figure, not a blank
    # The recipe of the drawing is the one the renderer wrote into its file.
    assert picture.recipe == expected.recipe


def test_sixteen_bits_and_the_style_asked_for(renderer, tmp_path):
    settings = FIGURES["density"]
    expected = renderer(option_args(settings) + ["--depth", "16"])
    plain_recipe = kresmar.Recipe(**{k: v for k, v in settings.items()
                                     if k not in ("style", "supersample", "gamma")})
    picture = kresmar.render(plain_recipe, style="density", supersample=3, gamma=1.8, depth=16)
    assert picture.dtype == numpy.uint16
    assert numpy.array_equal(picture, expected)
    # Saved at 16 bits, the picture is its recipe's to the last bit.
    picture.save_png(tmp_path / "deep.png")
    assert numpy.array_equal(kresmar.read_png(tmp_path / "deep.png"), expected)
    status, err = run_renderer(["--verify", "deep.png"], tmp_path)
    assert status == 0, err
    assert kresmar.render(kresmar.Recipe(**settings), style="plain").recipe.style == "plain"


def test_channels_are_red_green_blue():
    picture = kresmar.render(kresmar.Recipe(background="#102030", size=(8, 4)), passes=0)
    assert (picture == numpy.array([0x10, 0x20, 0x30], dtype=numpy.uint8)).all()


def test_frames_equal_the_renderers_frames(renderer, tmp_path):
    recipe = kresmar.Recipe(x_formula=2, size=(200, 150), passes=300_000)
    drawn = list(kresmar.frames(recipe, {"zoom_x": (60, 160), "start_c2": (0, 90)}, frames=3,
                                loop=True))
    animation = (option_args(dict(x_formula=2, size=(200, 150), passes=300_000))
                 + ["--animate", "zoom-x=60:160", "--animate", "start-c2=0:90", "--frames", "3",
                    "--loop"])
    renderer(animation, name="frame-%d.png")
    # A video carries the recipe of its first frame.
    status, err = run_renderer(animation + ["film.gif"], tmp_path)
    assert status == 0, err
    assert kresmar.Recipe.read(tmp_path / "film.gif") == drawn[0].recipe
    assert len(drawn) == 3
    for number, picture in enumerate(drawn):
        expected = kresmar.read_png(tmp_path / f"frame-{number}.png")
        assert numpy.array_equal(picture, expected), number
    assert not numpy.array_equal(drawn[0], drawn[1])


def test_a_notebook_shows_the_picture_as_png(tmp_path):
    picture = kresmar.render(kresmar.Recipe(size=(64, 48)), passes=20_000)
    png = picture._repr_png_()
    assert png.startswith(b"\x89PNG\r\n\x1a\n")
    (tmp_path / "shown.png").write_bytes(png)
    assert numpy.array_equal(kresmar.read_png(tmp_path / "shown.png"), picture)
    # Any array of pixels, as a grid of figures is, saved without a recipe.
    grid = numpy.concatenate([picture, picture[::-1]], axis=1)
    kresmar.save_png(tmp_path / "grid.png", grid)
    read = kresmar.read_png(tmp_path / "grid.png")
    assert numpy.array_equal(read, grid) and read.recipe is None


# A value of the wrong type or out of range raises TypeError or ValueError
# with a message of one line, before anything is drawn.
WRONG_CALLS = [
    ("render None", lambda: kresmar.render(None), TypeError, "Recipe"),
    ("render text", lambda: kresmar.render("x"), TypeError, "Recipe"),
    ("render passes -1", lambda: kresmar.render(kresmar.Recipe(), -1), ValueError, "„-1“"),
    ("render passes 2**64", lambda: kresmar.render(kresmar.Recipe(), 2**64), ValueError, "--passes"),
    ("render passes text", lambda: kresmar.render(kresmar.Recipe(), "9"), TypeError, "passes"),
    ("render cancel int", lambda: kresmar.render(kresmar.Recipe(), 10, cancel=5), TypeError, "cancel"),
    ("plot passes -1", lambda: kresmar.plot(kresmar.Recipe(), -1), ValueError, "„-1“"),
    ("plot None", lambda: kresmar.plot(None), TypeError, "Recipe"),
    ("judge None", lambda: kresmar.judge(None), TypeError, "Recipe"),
    ("judge passes -1", lambda: kresmar.judge(kresmar.Recipe(), -1), ValueError, "„-1“"),
    ("judge seen -1", lambda: kresmar.judge(kresmar.Recipe(), 10, seen=[-1]), ValueError, "„-1“"),
    ("points count -1", lambda: next(kresmar.points(kresmar.Recipe(), count=-1)), ValueError, "„-1“"),
    ("points start -1", lambda: next(kresmar.points(kresmar.Recipe(), -1, 3)), ValueError, "„-1“"),
    ("points chunk -1", lambda: next(kresmar.points(kresmar.Recipe(), count=3, chunk=-1)),
     ValueError, "„-1“"),
    ("points None", lambda: next(kresmar.points(None, count=3)), TypeError, "Recipe"),
    ("frames int", lambda: next(kresmar.frames(kresmar.Recipe(), 5, 2)), TypeError, "animate"),
    ("frames three", lambda: next(kresmar.frames(kresmar.Recipe(), {"zoom_x": (1, 2, 3)}, 2)),
     ValueError, "zoom_x"),
    ("save_png empty", lambda: kresmar.save_png("never.png", numpy.zeros((0, 4, 3), numpy.uint8)),
     ValueError, "0 × 4"),
    # A view of 2^32 + 1 pixels in a row that takes no memory of its own.
    ("save_png too wide", lambda: kresmar.save_png(
        "never.png", numpy.broadcast_to(numpy.zeros((1, 1, 3), numpy.uint8), (1, 2**32 + 1, 3))),
     ValueError, "4294967297"),
]


@pytest.mark.parametrize("call, error, fragment", [c[1:] for c in WRONG_CALLS],
                         ids=[c[0] for c in WRONG_CALLS])
def test_wrong_arguments_raise_a_clear_error(call, error, fragment, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    with pytest.raises(error) as raised:
        call()
    assert type(raised.value) is error
    message = str(raised.value)
    assert fragment in message and "\n" not in message
    assert not (tmp_path / "never.png").exists()
