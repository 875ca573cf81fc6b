"""Drawings that are stopped, and drawings side by side."""

import _thread
import threading
import time

import numpy
import pytest

import kresmar

# A figure of more passes than any machine draws while the test waits.
ENDLESS = kresmar.Recipe(colour_scheme=4, scatter_x=3, passes=10**13)


@pytest.mark.parametrize("threads", [1, 3])
@pytest.mark.parametrize("style", ["plain", "density"])
def test_ctrl_c_stops_a_long_render(threads, style):
    timer = threading.Timer(0.3, _thread.interrupt_main)
    timer.start()
    started = time.monotonic()
    with pytest.raises(KeyboardInterrupt):
        kresmar.render(ENDLESS, threads=threads, style=style, work_limit=10**14)
    # Stopped long before the passes could be drawn.
    assert time.monotonic() - started < 30
    timer.join()


@pytest.mark.parametrize("after", [0.3, 3])
def test_ctrl_c_stops_a_long_plot(after):
    # Millions of dots, each a stroke: a minute's plot here. Stopped wherever
    # it is, within a second or two (a tree of the strokes' ends, a sort of
    # the colours and the strokes let go of are not stopped halfway).
    figure = kresmar.Recipe(colour_scheme=4, scatter_x=1)
    timer = threading.Timer(after, _thread.interrupt_main)
    timer.start()
    started = time.monotonic()
    with pytest.raises(KeyboardInterrupt):
        kresmar.plot(figure, 8_000_000)
    assert time.monotonic() - started < after + 20
    timer.join()


def test_a_render_in_a_thread_stops_when_cancelled():
    cancel = threading.Event()
    outcome = []

    def work():
        try:
            kresmar.render(ENDLESS, threads=2, cancel=cancel, work_limit=10**14)
            outcome.append("drawn")
        except kresmar.Cancelled:
            outcome.append("cancelled")

    worker = threading.Thread(target=work)
    worker.start()
    time.sleep(0.3)
    assert worker.is_alive()  # the render leaves the interpreter to others
    cancel.set()
    worker.join(30)
    assert outcome == ["cancelled"]
    # The module draws on afterwards.
    assert kresmar.render(kresmar.Recipe(size=(20, 10)), passes=1000).shape == (10, 20, 3)


def test_two_threads_drawing_at_once_get_their_own_pictures():
    recipes = [kresmar.Recipe(x_formula=4, passes=3_000_000),
               kresmar.Recipe(colour_scheme=4, scatter_y=6, style="density", passes=2_000_000)]
    alone = [kresmar.render(recipe, threads=2) for recipe in recipes]
    together = [None, None]

    def draw(i):
        together[i] = kresmar.render(recipes[i], threads=2)

    workers = [threading.Thread(target=draw, args=(i,)) for i in range(2)]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    for i in range(2):
        assert numpy.array_equal(together[i], alone[i]), i
    assert not numpy.array_equal(alone[0], alone[1])
