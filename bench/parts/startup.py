"""Start-up: interleaved launches of the timer and the reference, each on a
fresh screen with an empty HOME, timed by bench/startup_probe from exec to
the window mapped and to the clock's digits on the screen."""

import os
import shutil
import statistics
import subprocess
import tempfile
import time

from kit import WINDOW, Xvfb, reference_program, timer_program, window_origin


def startup_launches(build):
    """What a start-up measurement launches: startup_probe's row across the
    clock (the rectangle's blue outline and digits, white around them), the
    two programs, and the commands that start one without a session bus and
    with one (dbus-run-session, started before the clock runs)."""
    x, y = window_origin()
    probe_row = [str(x), str(y + 150), str(WINDOW[0]), "6", "100"]
    programs = {"timer": timer_program(build), "reference": reference_program(build)}
    buses = {"no session bus": [], "a session bus": ["dbus-run-session", "--"]}
    if not shutil.which("dbus-run-session"):
        buses.pop("a session bus")
    return probe_row, programs, buses


def report_startup(report, build, runs):
    """Interleaved launches of the timer and the reference, each on a fresh
    Xvfb with an empty HOME, as a new user's first start: exec to the window
    mapped (MapNotify, seen by a client watching the root) and to the clock's
    digits on the screen; without a session bus, and with one."""
    probe_row, programs, buses = startup_launches(build)
    times = {(bus, name): [] for bus in buses for name in programs}
    load = os.getloadavg()[0]
    for i in range(runs + 1):
        for bus, wrapper in buses.items():
            for name, program in programs.items():
                screen = Xvfb()
                home = tempfile.mkdtemp(prefix="startup-home.")
                try:
                    env = screen.env({"HOME": home, "XDG_CONFIG_HOME": f"{home}/.config",
                                      "XDG_CACHE_HOME": f"{home}/.cache",
                                      "XDG_RUNTIME_DIR": home})
                    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
                    out = subprocess.run([*wrapper, str(build / "bench/startup_probe"), *probe_row,
                                          "--", str(program)], env=env, capture_output=True,
                                         text=True, timeout=30)
                finally:
                    screen.stop()
                    shutil.rmtree(home, ignore_errors=True)
                if out.returncode != 0:
                    raise RuntimeError(f"{name} with {bus}: no first frame within 10 s")
                if i > 0:  # the first round only warms the file cache
                    times[(bus, name)].append(tuple(float(v) for v in out.stdout.split()))
                time.sleep(0.2)
    report.section(f"Start-up: {runs} interleaved launches each after one warm-up, a fresh Xvfb "
                   f"and an empty HOME each; median (fastest–slowest), ms; load average "
                   f"{load:.2f} at the start")

    def spread(values):
        return f"{statistics.median(values):.1f} ({min(values):.1f}–{max(values):.1f})"

    for bus in buses:
        for index, (what, margin) in enumerate((("exec → window mapped", 5),
                                                ("exec → digits on the screen", 10))):
            mine = [t[index] for t in times[(bus, "timer")]]
            ref = [t[index] for t in times[(bus, "reference")]]
            report.row(f"{what}, {bus}", spread(mine), spread(ref), f"≤ reference + {margin}",
                       statistics.median(mine) <= statistics.median(ref) + margin)

