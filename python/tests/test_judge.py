"""judge() gives the verdicts of kresmar-render --explore."""

import pytest

import kresmar
from conftest import run_renderer


def test_the_figures_an_exploration_kept_are_kept_in_turn(tmp_path):
    status, err = run_renderer(["--explore", "4", "--seed", "3", "--size", "160x120", "found"],
                               tmp_path)
    assert status == 0, err
    seen = []
    for number in range(1, 5):
        recipe = kresmar.Recipe.read(tmp_path / "found" / f"{number:03d}.png")
        judgement = kresmar.judge(recipe, seen=seen)
        assert judgement.verdict == "kept", number
        assert judgement.reason == "ponechán"
        seen.append(judgement)
    # The last of them again is like one kept.
    assert kresmar.judge(recipe, seen=seen).verdict == "seen"
    assert kresmar.judge(recipe, seen=[j.measures["hash"] for j in seen]).verdict == "seen"


@pytest.mark.parametrize("settings, verdict", [
    (dict(centre=(100_000, 100_000)), "blank"),
    (dict(increment_1=90, increment_2=90), "short_cycle"),
    (dict(background="#ffffff", custom_colours=1, red=255, green=255, blue=255), "unseen"),
])
def test_dull_figures_are_dropped_with_the_reason(settings, verdict):
    judgement = kresmar.judge(kresmar.Recipe(**settings), 100_000)
    assert judgement.verdict == verdict
    assert set(judgement.measures) >= {"coverage", "dimension", "cycle", "hash"}
