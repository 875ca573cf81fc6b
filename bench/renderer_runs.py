"""What the benchmarks of kresmar-render share: one run of the renderer,
timed, with the resources the system accounts to it, and the line that sums
up a measure over the rounds.

Linux only (the peak resident set and the processor time come from wait4).
"""

import os
import statistics
import subprocess
import time


def renderer(build):
    """The path of kresmar-render in a build folder."""
    return os.path.join(build, "bin", "kresmar-render")


def renderer_environment():
    """This process's environment without a display, so that no run of the
    renderer opens one."""
    return {k: v for k, v in os.environ.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}


def _run(build, args):
    """Wall seconds and the system's accounting (wait4) of one run that
    succeeds; a failed run ends the benchmark with its error."""
    start = time.perf_counter()
    child = subprocess.Popen([renderer(build)] + args, env=renderer_environment(),
                             stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    err = child.stderr.read().decode()
    child.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("kresmar-render failed: " + err)
    return seconds, usage


def run_renderer(build, args):
    """Seconds and peak resident set (bytes) of one run."""
    seconds, usage = _run(build, args)
    return seconds, usage.ru_maxrss * 1024


def run_timed(build, args):
    """Wall seconds and processor seconds (user and system) of one run."""
    seconds, usage = _run(build, args)
    return seconds, usage.ru_utime + usage.ru_stime


def summary(values, unit="", scale=1.0, digits=3):
    """The median and range of a measure over the rounds."""
    values = [v * scale for v in values]
    return "median %.*f%s, range %.*f to %.*f%s (%d rounds)" % (
        digits, statistics.median(values), unit, digits, min(values), digits, max(values),
        unit, len(values))
