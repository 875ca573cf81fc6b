"""Kresmar's figures from Python: the renderer's own engine, its exact pixels
as numpy arrays, on every core.

    import kresmar
    recipe = kresmar.Recipe(x_formula=4, increment_2=1.3)
    picture = kresmar.render(recipe)          # H x W x 3, uint8
    picture.save_png("figure.png")            # with the recipe inside

Settings are named as kresmar-render's options (--zoom-x becomes zoom_x)
and take the same values; a value the renderer refuses raises ValueError
with the renderer's message. See docs/python.md.
"""

import numbers
import os
import sys
import warnings
from typing import Iterator, NamedTuple, Optional

import numpy

from . import _kresmar
from ._kresmar import Cancelled, usable_cores

__all__ = ["Recipe", "Picture", "Points", "Cancelled", "render", "points", "frames",
           "read_png", "save_png", "judge", "Judgement", "plot", "Plot", "usable_cores"]

# The settings of a recipe, named as kresmar-render's options.
_SETTINGS = frozenset({
    "x_formula", "y_formula", "colour_scheme", "red", "green", "blue",
    "scatter_x", "scatter_y", "custom_colours", "zoom_x", "zoom_y", "centre",
    "increment_1", "increment_2", "size", "background", "seed", "passes",
    "style", "supersample", "gamma", "brightness", "density",
})
# The options of a figure for a pen plotter.
_PLOT = ("print", "margin", "dpi", "join_distance", "pens", "pen_width", "tolerance",
         "max_overlap")
# The options of a render's style and depth.
_STYLE = ("style", "supersample", "gamma", "brightness", "density", "depth")


def _option_text(name, value):
    """A keyword's value as the renderer's option takes it."""
    if isinstance(value, bool):
        return "1" if value else "0"
    if isinstance(value, (tuple, list)) and len(value) == 2:
        separator = "x" if name == "size" else ","
        return f"{value[0]}{separator}{value[1]}"
    return str(value)


def _options(settings, allowed, where):
    args = []
    for name, value in settings.items():
        if name not in allowed:
            raise TypeError(f"{where}() got an unexpected keyword argument '{name}'")
        if value is None:
            continue
        args.append("--" + name.replace("_", "-") + "=" + _option_text(name, value))
    return args


_LARGEST_COUNT = 2**64 - 1


def _count(value, name, least=0):
    """A whole number of passes, points or a hash, as the renderer takes it."""
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise TypeError(f"{name}: čeká se celé číslo, ne {type(value).__name__}")
    value = int(value)
    if not least <= value <= _LARGEST_COUNT:
        raise ValueError(f"{name}: „{value}“ nelze použít, čeká se celé číslo od {least} do "
                         f"{_LARGEST_COUNT}.")
    return value


def _passes(passes):
    return None if passes is None else _count(passes, "Volba --passes")


def _native(recipe, where):
    if not isinstance(recipe, Recipe):
        raise TypeError(f"{where}(): čeká se kresmar.Recipe, ne {type(recipe).__name__}")
    return recipe._recipe


def _cancel(cancel):
    if cancel is not None and not callable(getattr(cancel, "is_set", None)):
        raise TypeError(f"cancel: čeká se threading.Event, ne {type(cancel).__name__}")
    return cancel


def _path(path):
    return os.fsdecode(os.fspath(path)) if sys.platform == "win32" else os.fsencode(path)


class Recipe:
    """The settings of a figure and the state its drawing starts from.

    Recipe(x_formula=4, increment_2=1.3, size=(800, 600), ...) starts from
    kresmar-render's defaults (seed 1); Recipe.read(path) takes the recipe
    of a PNG, a video or a recipe text. Recipes are values: replace() gives
    a changed copy, == compares every field.
    """

    __slots__ = ("_recipe",)

    def __init__(self, **settings):
        recipe = _kresmar.Recipe()
        if settings:
            recipe, messages = recipe._with_options(_options(settings, _SETTINGS, "Recipe"))
            _warn(messages)
        object.__setattr__(self, "_recipe", recipe)

    @classmethod
    def _of(cls, recipe):
        made = cls.__new__(cls)
        object.__setattr__(made, "_recipe", recipe)
        return made

    @classmethod
    def read(cls, path):
        """The recipe of a PNG saved by Kresmar, a video or a recipe text.

        OSError when the file cannot be read, ValueError when it holds no
        good recipe."""
        return cls._of(_kresmar.Recipe._read(_path(path)))

    @classmethod
    def from_text(cls, text):
        """The recipe of a recipe text (as text() writes it)."""
        return cls._of(_kresmar.Recipe._from_text(text))

    def replace(self, **settings):
        """A copy with these settings changed, named as in Recipe()."""
        recipe, messages = self._recipe._with_options(_options(settings, _SETTINGS, "replace"))
        _warn(messages)
        return Recipe._of(recipe)

    def text(self):
        """The recipe as the text a PNG carries."""
        return self._recipe.text()

    def save_png(self, path, picture, *, dpi=None, compression=None, threads=None):
        """Writes `picture` (H x W x 3, uint8 or uint16) as a PNG that
        carries this recipe, as kresmar-render writes it. The picture must
        have the recipe's size."""
        _kresmar._save_png(_path(path), numpy.asarray(picture), self._recipe, dpi, compression,
                           threads)

    def __eq__(self, other):
        if not isinstance(other, Recipe):
            return NotImplemented
        return self._recipe == other._recipe

    __hash__ = None

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        return getattr(self._recipe, name)

    def __setattr__(self, name, value):
        raise AttributeError("a Recipe does not change; use replace()")

    def __reduce__(self):
        return (Recipe.from_text, (self.text(),))

    def __repr__(self):
        w, h = self.size
        return (f"<kresmar.Recipe {w}x{h} {self.style} passes={self.passes} "
                f"seed={self.seed}>")


class Picture(numpy.ndarray):
    """A drawn picture: an H x W x 3 array of uint8 (uint16 at depth 16)
    with the recipe of what was drawn (`recipe`: its passes and where the
    counters ended), shown as PNG by a notebook."""

    def __array_finalize__(self, obj):
        self.recipe = getattr(obj, "recipe", None)

    def _repr_png_(self):
        return _kresmar._png_bytes(numpy.ascontiguousarray(self.view(numpy.ndarray)))

    def save_png(self, path, **options):
        """Writes the picture with the recipe it was drawn from."""
        self.recipe.save_png(path, self, **options)


def _picture(array, drawn):
    picture = array.view(Picture)
    picture.recipe = Recipe._of(drawn)
    return picture


def _warn(messages):
    for message in messages:
        warnings.warn(message, stacklevel=3)


def render(recipe, passes=None, *, style=None, threads=None, depth=None, supersample=None,
           gamma=None, brightness=None, density=None, cancel=None, work_limit=None):
    """Draws the recipe's figure as kresmar-render draws it, pixel for pixel.

    passes: how many passes; by default the recipe's own, else those
    `density` passes per pixel give, else one whole cycle of the counters.
    style: "plain" (every point sets its pixel) or "density" (points
    counted, counts made tones); by default the recipe's. supersample,
    gamma, brightness: the density style's settings. depth: 8 or 16 bits a
    channel. threads: by default every core the process may use.
    work_limit: the most passes worked out one by one, as kresmar-render's
    --work-limit (a render beyond it is refused with ValueError).

    The drawing lets other Python threads run. Ctrl+C stops it within a
    fraction of a second (KeyboardInterrupt); from another thread, setting
    `cancel` (a threading.Event) stops it with kresmar.Cancelled.

    Gives a Picture: H x W x 3, uint8, or uint16 at depth 16."""
    style_args = _options({"style": style, "supersample": supersample, "gamma": gamma,
                           "brightness": brightness, "density": density, "depth": depth},
                          _STYLE, "render")
    array, drawn, messages = _kresmar._render(_native(recipe, "render"), _passes(passes),
                                              style_args, threads, _cancel(cancel), work_limit)
    _warn(messages)
    return _picture(array, drawn)


def save_png(path, picture, *, dpi=None, compression=None, threads=None):
    """Writes any H x W x 3 array of uint8 or uint16 as a PNG without a
    recipe (a grid of figures, say); Recipe.save_png writes one with it."""
    _kresmar._save_png(_path(path), numpy.asarray(picture), None, dpi, compression, threads)


def read_png(path):
    """The pixels of a PNG as a Picture (uint16 for a picture of 16 bits a
    channel), with the recipe it carries, or None for `recipe` when it
    carries none."""
    array, recipe = _kresmar._read_png(_path(path))
    picture = array.view(Picture)
    picture.recipe = Recipe._of(recipe) if recipe is not None else None
    return picture


class Points(NamedTuple):
    """A block of points in the order of their passes: positions on the
    picture as the passes give them (the pixel is their floor, when it is
    on the picture) and colours as red, green and blue bytes."""
    x: numpy.ndarray    # float32, N
    y: numpy.ndarray    # float32, N
    rgb: numpy.ndarray  # uint8, N x 3
    first: int          # the pass before the block's first point


def _points_of(block, first):
    if sys.byteorder == "little":
        rgb = block.view(numpy.uint8).reshape(len(block), 12)[:, 8:11]
    else:
        colour = block["colour"].astype(numpy.uint32)
        rgb = numpy.stack([colour & 255, (colour >> 8) & 255, (colour >> 16) & 255],
                          axis=1).astype(numpy.uint8)
    return Points(block["x"], block["y"], rgb, first)


def points(recipe, start=0, count=None, *, chunk=1_000_000) -> Iterator[Points]:
    """The points of passes start + 1 to start + count of the recipe's
    figure, exactly as the plain render plots them, in blocks of at most
    `chunk` points (so that any number of passes fits in memory; a block
    of more than the memory a render may take raises MemoryError). count:
    by default the passes render() would draw."""
    native = _native(recipe, "points")
    start = _count(start, "start")
    chunk = _count(chunk, "chunk", 1)
    count = _kresmar._render_passes(native) if count is None else _count(count, "count")
    stream = _kresmar._PointStream(native, start, count)
    while True:
        first = stream.next_pass
        block = stream.next(chunk)
        if block is None:
            return
        yield _points_of(block, first)


class Judgement(NamedTuple):
    """The explorer's verdict on a figure and the measures it rests on."""
    verdict: str   # "kept", or why not: "blank", "unseen", "off_picture",
                   # "short_cycle", "dot", "line", "noise", "seen"
    reason: str    # the renderer's word for it, in Czech
    measures: dict  # coverage, off_picture, unseen, entropy, evenness,
                    # dimension, thinness, extent, cycle, hash


def judge(recipe, passes=None, *, seen=()):
    """Judges the figure as kresmar-render --explore judges a candidate: its
    points on a coarse grid (a sample of at most 2^17 passes), their
    measures and the bounds that drop the dull ones (docs/explore.md).
    passes: by default those render() would draw. seen: the measures'
    `hash` of figures kept before (or their Judgements); a figure like one
    of them is "seen"."""
    native = _native(recipe, "judge")
    hashes = [item.measures["hash"] if isinstance(item, Judgement) else _count(item, "seen")
              for item in seen]
    return Judgement(*_kresmar._judge(native, _passes(passes), hashes))


class Plot(NamedTuple):
    """A figure for a pen plotter, as kresmar-render writes it into an SVG."""
    svg: str               # the file's text, with the recipe in its metadata
    recipe: "Recipe"       # the recipe of the figure drawn
    strokes: int
    pen_down: float        # mm drawn, a dot as its dash
    pen_up: float          # mm travelled in the air, the strokes ordered
    pen_up_unordered: float  # the same in the order of the passes
    dots: bool             # drawn as dots: a figure with scatter

    def save(self, path):
        """Writes the SVG."""
        with open(path, "w", encoding="utf-8", newline="") as file:
            file.write(self.svg)


def plot(recipe, passes=None, *, paper=None, margin=None, dpi=None, join_distance=None,
         pens=None, pen_width=None, tolerance=None, max_overlap=None):
    """The figure's passes as strokes for a pen plotter, as kresmar-render
    draws an .svg output: paper ("210x297mm", "8.5x11in") fits the figure
    on a page within `margin` mm, else the picture is the page at `dpi`;
    join_distance, pens, pen_width, tolerance and max_overlap as the
    renderer's options of those names. Ctrl+C stops a long plot
    (KeyboardInterrupt)."""
    args = _options({"print": paper, "margin": margin, "dpi": dpi,
                     "join_distance": join_distance, "pens": pens, "pen_width": pen_width,
                     "tolerance": tolerance, "max_overlap": max_overlap},
                    _PLOT, "plot")
    made = _kresmar._plot_svg(_native(recipe, "plot"), _passes(passes), args)
    made["recipe"] = Recipe._of(made["recipe"])
    return Plot(**made)


def frames(recipe, animate, frames=None, *, loop=False, ease=None, passes=None, style=None,
           threads=None, supersample=None, gamma=None, brightness=None, density=None,
           cancel=None) -> Iterator[Picture]:
    """The pictures of an animation, as kresmar-render draws its frames.

    animate: the settings that move, {"zoom_x": (100, 200), "start_c2":
    (0, 360)}, named as kresmar-render's --animate takes them. frames: how
    many (60 by default); loop: the frame after the last is the first
    again; ease: "linear" or "sine". The other arguments as for render()."""
    native = _native(recipe, "frames")
    if not hasattr(animate, "items"):
        raise TypeError(f"animate: čeká se slovník nastavení, ne {type(animate).__name__}")
    args = []
    for name, span in animate.items():
        if not isinstance(span, (tuple, list)) or len(span) != 2:
            raise ValueError(f"animate: u {name} se čeká dvojice (OD, DO), ne {span!r}")
        args.append(f"--animate={name.replace('_', '-')}={span[0]}:{span[1]}")
    if frames is not None:
        args.append(f"--frames={frames}")
    if loop:
        args.append("--loop")
    if ease is not None:
        args.append(f"--ease={ease}")
    style_args = _options({"style": style, "supersample": supersample, "gamma": gamma,
                           "brightness": brightness, "density": density},
                          _STYLE, "frames")
    animation = _kresmar._Frames(native, args, _passes(passes), style_args)
    for frame in range(len(animation)):
        array, drawn = animation.frame(frame, threads, _cancel(cancel))
        yield _picture(array, drawn)
