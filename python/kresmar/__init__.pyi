from typing import Dict, Iterable, Iterator, NamedTuple, Optional, Tuple, Union
import os
import threading
import numpy

_Path = Union[str, bytes, os.PathLike]
_Number = Union[int, float, str]

class Cancelled(Exception): ...

def usable_cores() -> int: ...

class Recipe:
    def __init__(self, *, x_formula: _Number = ..., y_formula: _Number = ...,
                 colour_scheme: _Number = ..., red: _Number = ..., green: _Number = ...,
                 blue: _Number = ..., scatter_x: _Number = ..., scatter_y: _Number = ...,
                 custom_colours: bool = ..., zoom_x: int = ..., zoom_y: int = ...,
                 centre: Tuple[float, float] = ..., increment_1: _Number = ...,
                 increment_2: _Number = ..., size: Tuple[float, float] = ...,
                 background: Union[int, str] = ..., seed: int = ..., passes: int = ...,
                 style: str = ..., supersample: int = ..., gamma: float = ...,
                 brightness: float = ..., density: float = ...) -> None: ...
    @classmethod
    def read(cls, path: _Path) -> "Recipe": ...
    @classmethod
    def from_text(cls, text: str) -> "Recipe": ...
    def replace(self, *, x_formula: _Number = ..., y_formula: _Number = ...,
                colour_scheme: _Number = ..., red: _Number = ..., green: _Number = ...,
                blue: _Number = ..., scatter_x: _Number = ..., scatter_y: _Number = ...,
                custom_colours: bool = ..., zoom_x: int = ..., zoom_y: int = ...,
                centre: Tuple[float, float] = ..., increment_1: _Number = ...,
                increment_2: _Number = ..., size: Tuple[float, float] = ...,
                background: Union[int, str] = ..., seed: int = ..., passes: int = ...,
                style: str = ..., supersample: int = ..., gamma: float = ...,
                brightness: float = ..., density: float = ...) -> "Recipe": ...
    def text(self) -> str: ...
    def save_png(self, path: _Path, picture: numpy.ndarray, *, dpi: Optional[int] = ...,
                 compression: Optional[int] = ..., threads: Optional[int] = ...) -> None: ...
    def __eq__(self, other: object) -> bool: ...
    @property
    def boxes(self) -> Dict[str, str]: ...
    @property
    def size(self) -> Tuple[int, int]: ...
    @property
    def custom_colours(self) -> bool: ...
    @property
    def zoom_x(self) -> float: ...
    @property
    def zoom_y(self) -> float: ...
    @property
    def centre(self) -> Tuple[float, float]: ...
    @property
    def manual_centre(self) -> bool: ...
    @property
    def increment_1(self) -> float: ...
    @property
    def increment_2(self) -> float: ...
    @property
    def background(self) -> int: ...
    @property
    def seed(self) -> int: ...
    @property
    def passes(self) -> int: ...
    @property
    def changed(self) -> bool: ...
    @property
    def style(self) -> str: ...

class Picture(numpy.ndarray):
    recipe: Recipe
    def _repr_png_(self) -> bytes: ...
    def save_png(self, path: _Path, *, dpi: Optional[int] = ...,
                 compression: Optional[int] = ..., threads: Optional[int] = ...) -> None: ...

def read_png(path: _Path) -> Picture: ...
def save_png(path: _Path, picture: numpy.ndarray, *, dpi: Optional[int] = ...,
             compression: Optional[int] = ..., threads: Optional[int] = ...) -> None: ...

class Points(NamedTuple):
    x: numpy.ndarray
    y: numpy.ndarray
    rgb: numpy.ndarray
    first: int

class Judgement(NamedTuple):
    verdict: str
    reason: str
    measures: Dict[str, float]

def judge(recipe: Recipe, passes: Optional[int] = ..., *,
          seen: Iterable[Union[int, Judgement]] = ...) -> Judgement: ...

class Plot(NamedTuple):
    svg: str
    recipe: Recipe
    strokes: int
    pen_down: float
    pen_up: float
    pen_up_unordered: float
    dots: bool
    def save(self, path: _Path) -> None: ...

def plot(recipe: Recipe, passes: Optional[int] = ..., *, paper: Optional[str] = ...,
         margin: Optional[float] = ..., dpi: Optional[int] = ...,
         join_distance: Optional[float] = ..., pens: Optional[int] = ...,
         pen_width: Optional[float] = ..., tolerance: Optional[float] = ...,
         max_overlap: Optional[int] = ...) -> Plot: ...

def render(recipe: Recipe, passes: Optional[int] = ..., *, style: Optional[str] = ...,
           threads: Optional[int] = ..., depth: Optional[int] = ...,
           supersample: Optional[int] = ..., gamma: Optional[float] = ...,
           brightness: Optional[float] = ..., density: Optional[float] = ...,
           cancel: Optional[threading.Event] = ...,
           work_limit: Optional[int] = ...) -> Picture: ...

def points(recipe: Recipe, start: int = ..., count: Optional[int] = ..., *,
           chunk: int = ...) -> Iterator[Points]: ...

def frames(recipe: Recipe, animate: Dict[str, Tuple[float, float]],
           frames: Optional[int] = ..., *, loop: bool = ..., ease: Optional[str] = ...,
           passes: Optional[int] = ..., style: Optional[str] = ...,
           threads: Optional[int] = ..., supersample: Optional[int] = ...,
           gamma: Optional[float] = ..., brightness: Optional[float] = ...,
           density: Optional[float] = ...,
           cancel: Optional[threading.Event] = ...) -> Iterator[Picture]: ...
