"""What the module's tests share: kresmar-render and the window's saving,
run as programs, with their pictures read back."""

import os
import subprocess

import pytest

import kresmar

RENDER = os.environ.get("KRESMAR_RENDER", "kresmar-render")
WINDOW_PICTURE = os.environ.get("KRESMAR_WINDOW_PICTURE")


def option_args(settings):
    """Keyword settings as kresmar-render's command line."""
    args = []
    for name, value in settings.items():
        if isinstance(value, tuple):
            value = f"{value[0]}{'x' if name == 'size' else ','}{value[1]}"
        args += ["--" + name.replace("_", "-"), str(value)]
    return args


def run_renderer(args, cwd, quiet=True):
    """kresmar-render's exit status and standard error."""
    environment = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    done = subprocess.run([RENDER] + (["--quiet"] if quiet else []) + args, cwd=cwd, env=environment,
                          capture_output=True, text=True, timeout=300)
    return done.returncode, done.stderr


@pytest.fixture
def renderer(tmp_path):
    """Draws with kresmar-render into a PNG and gives its pixels."""
    def draw(args, name="cli.png"):
        status, err = run_renderer(args + [name], tmp_path)
        assert status == 0, err
        return None if "%" in name else kresmar.read_png(tmp_path / name)
    return draw
