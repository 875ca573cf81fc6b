"""Recipes from settings and files, written back, compared and changed;
bad settings and files refused with the renderer's messages."""

import ast
import os
import pathlib
import subprocess

import numpy
import pytest

import kresmar
from conftest import WINDOW_PICTURE, option_args, run_renderer


# Settings the renderer refuses, as keywords.
BAD_SETTINGS = [
    dict(zoom_x=501),
    dict(zoom_y="wide"),
    dict(size=(0, 10)),
    dict(size=(40000, 10)),
    dict(background="#12345"),
    dict(custom_colours=2),
    dict(seed=-1),
    dict(style="sketch"),
    dict(supersample=9),
    dict(centre="320"),
]


@pytest.mark.parametrize("settings", BAD_SETTINGS, ids=lambda s: next(iter(s)))
def test_bad_settings_raise_the_renderers_message(settings, tmp_path):
    status, err = run_renderer(option_args(settings) + ["out.png"], tmp_path)
    assert status != 0
    with pytest.raises(ValueError) as refused:
        kresmar.Recipe(**settings)
    assert "kresmar-render: " + str(refused.value) + "\n" == err


def test_bad_render_arguments_raise_the_renderers_message(tmp_path):
    status, err = run_renderer(["--density", "2", "--passes", "10", "out.png"], tmp_path)
    assert status != 0
    with pytest.raises(ValueError) as refused:
        kresmar.render(kresmar.Recipe(), 10, density=2)
    assert "kresmar-render: " + str(refused.value) + "\n" == err
    with pytest.raises(ValueError, match="--threads"):
        kresmar.render(kresmar.Recipe(), 10, threads=0)
    with pytest.raises(TypeError):
        kresmar.Recipe(zoom=3)
    # Counters that are never at 0 together within the renderer's limit.
    settings = dict(increment_1=0.001, increment_2=0.007)
    status, err = run_renderer(option_args(settings) + ["out.png"], tmp_path)
    assert status != 0
    with pytest.raises(ValueError) as refused:
        kresmar.render(kresmar.Recipe(**settings))
    assert "kresmar-render: " + str(refused.value) + "\n" == err


@pytest.mark.parametrize("settings", [dict(x_formula="hello"), dict(colour_scheme=9)],
                         ids=["typed formula", "scheme number"])
def test_a_text_that_selects_nothing_warns_as_the_renderer_does(settings, tmp_path):
    status, err = run_renderer(option_args(settings) + ["--passes", "10", "out.png"], tmp_path,
                               quiet=False)
    assert status == 0, err
    with pytest.warns(UserWarning) as warned:
        kresmar.Recipe(**settings)
    assert ["kresmar-render: varování: " + str(w.message) + "\n" for w in warned] == [err]
    with pytest.warns(UserWarning):
        kresmar.Recipe().replace(**settings)


def test_work_beyond_the_limit_is_refused_as_the_renderer_refuses_it(tmp_path):
    settings = dict(colour_scheme=4, scatter_x=3, passes=10**13)
    status, err = run_renderer(option_args(settings) + ["out.png"], tmp_path)
    assert status != 0
    with pytest.raises(ValueError) as refused:
        kresmar.render(kresmar.Recipe(**settings))
    assert "kresmar-render: " + str(refused.value) + "\n" == err


def test_text_equality_and_replace():
    recipe = kresmar.Recipe(x_formula=4, increment_2=1.3, seed=77)
    assert kresmar.Recipe.from_text(recipe.text()) == recipe
    assert kresmar.Recipe(x_formula=4, increment_2=1.3, seed=77) == recipe
    changed = recipe.replace(zoom_x=120)
    assert changed != recipe
    assert (changed.zoom_x, recipe.zoom_x) == (120, 100)
    assert changed.replace(zoom_x=100) == recipe
    assert changed.boxes == recipe.boxes and changed.seed == 77
    with pytest.raises(AttributeError):
        recipe.zoom_x = 3
    with pytest.raises(ValueError):
        kresmar.Recipe.from_text("Kresmar recipe 99\n")


def test_saved_picture_verifies_and_reads_back(tmp_path):
    picture = kresmar.render(kresmar.Recipe(colour_scheme=4, scatter_y=4, passes=200_000))
    picture.save_png(tmp_path / "saved.png")
    status, err = run_renderer(["--verify", "saved.png"], tmp_path)
    assert status == 0, err
    read = kresmar.read_png(tmp_path / "saved.png")
    assert numpy.array_equal(read, picture)
    assert kresmar.Recipe.read(tmp_path / "saved.png") == picture.recipe == read.recipe
    with pytest.raises(ValueError, match="4 × 4"):
        picture.recipe.save_png(tmp_path / "small.png", picture[:4, :4])


def test_recipe_text_files_and_unreadable_files(tmp_path):
    recipe = kresmar.Recipe(y_formula=5, passes=1000)
    (tmp_path / "recipe.txt").write_text(recipe.text(), encoding="utf-8")
    assert kresmar.Recipe.read(tmp_path / "recipe.txt") == recipe
    (tmp_path / "other.txt").write_text("hello", encoding="utf-8")
    with pytest.raises(ValueError, match="other.txt"):
        kresmar.Recipe.read(tmp_path / "other.txt")
    with pytest.raises(OSError, match="missing.png"):
        kresmar.Recipe.read(tmp_path / "missing.png")
    with pytest.raises(OSError, match="folder"):
        picture = kresmar.render(recipe)
        picture.save_png(tmp_path / "no" / "folder.png")


def test_a_density_picture_of_the_previous_release_draws_again():
    # Its recipe names no tone rule: the largest count was the top.
    path = pathlib.Path(__file__).resolve().parents[2] / "tests/render/data/density-largest-count.png"
    recipe = kresmar.Recipe.read(path)
    assert "DensityTones" not in path.read_bytes().decode("latin-1")
    assert numpy.array_equal(kresmar.render(recipe), kresmar.read_png(path))


@pytest.mark.skipif(not WINDOW_PICTURE, reason="the window's saving tool is not built")
@pytest.mark.parametrize("controls", [
    [],
    ["Combo1=4 - typed", "Combo3=#4", "Combo7=5", "Combo8=2.5", "Slider2=140"],
], ids=["defaults", "scatter scheme 4"])
def test_a_picture_the_window_saved_draws_again(controls, tmp_path):
    path = tmp_path / "window.png"
    done = subprocess.run([WINDOW_PICTURE, str(path), "3000"] + controls, capture_output=True,
                          text=True, timeout=120,
                          env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    assert done.returncode == 0, done.stderr
    recipe = kresmar.Recipe.read(path)
    assert recipe.passes == 3000 and not recipe.changed
    saved = kresmar.read_png(path)
    assert (saved != saved[0, 0]).any(axis=2).sum() > 500
    assert numpy.array_equal(kresmar.render(recipe), saved)


def test_the_stubs_name_everything_the_module_offers():
    stubs = ast.parse((pathlib.Path(kresmar.__file__).parent / "__init__.pyi").read_text())
    named = {node.name for node in stubs.body
             if isinstance(node, (ast.FunctionDef, ast.ClassDef))}
    assert set(kresmar.__all__) <= named, set(kresmar.__all__) - named
    recipe_stub = next(node for node in stubs.body
                       if isinstance(node, ast.ClassDef) and node.name == "Recipe")
    init = next(node for node in recipe_stub.body if getattr(node, "name", "") == "__init__")
    assert {arg.arg for arg in init.args.kwonlyargs} == kresmar._SETTINGS
