"""The programs counting side by side, each on its own screen: their CPU (the
timer on both of Qt's event dispatchers, the reference, the floors of a bare
event loop and of a sleep loop, and the hall view on a screen of its size),
and their memory."""

import subprocess
import time
from pathlib import Path

from kit import (ROOT, TITLE, Xvfb, click_start, cpu_seconds, fmt, memory_mb, reference_program,
                 stop, timer_program)


def start_counting(build, name, screen, extra_env=None):
    """Starts one of the measured programs on its screen, counting."""
    programs = {
        "timer": [str(timer_program(build))],
        "reference": [str(reference_program(build))],
        "qt-floor": [str(build / "bench/qt_timer_floor")],
        "sleep-floor": [str(build / "bench/sleep_floor")],
    }
    base = name.split(":")[0]
    process = subprocess.Popen(programs[base], env=screen.env(extra_env),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if base == "timer":
        click_start(screen)
    return process


HALL_SCREEN = (1920, 1080)
# Three papers with two extra times: every row and line of the hall view shown.
HALL_OPTIONS = ["--hall", "--start", "--title", "Summer examinations", "--centre", "Centre 12345",
                "--paper", "Mathematics=90", "--paper", "Physics=105", "--paper", "Chemistry=120",
                "--extra-time", "25", "--extra-time", "50"]


class HallScreen(Xvfb):
    """A virtual screen of the hall's size, otherwise as Xvfb's."""

    def __init__(self):
        super().__init__(HALL_SCREEN)


def start_hall(build, screen):
    """The timer in the hall view, counting from its start, full screen."""
    process = subprocess.Popen([str(timer_program(build)), *HALL_OPTIONS],
                               env=screen.env(), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", TITLE],
                   env=screen.env(), capture_output=True, timeout=20, check=True)
    return process


def report_cpu(report, build, seconds):
    # The timer twice: as built, and with the other of Qt's two event
    # dispatchers, so the choice made in main() stays measured.
    cases = [("timer", None), ("timer:other-dispatcher", "other"), ("reference", None),
             ("reference:no-glib", {"QT_NO_GLIB": "1"}),
             ("qt-floor", None), ("qt-floor:no-glib", {"QT_NO_GLIB": "1"}), ("sleep-floor", None)]
    screens, processes = [], {}
    try:
        for name, extra in cases:
            screen = Xvfb()
            screens.append(screen)
            if extra == "other":
                extra = other_dispatcher_env()
            processes[name] = start_counting(build, name, screen, extra)
        screen = HallScreen()
        screens.append(screen)
        processes["hall"] = start_hall(build, screen)
        time.sleep(1)
        before = {n: cpu_seconds(p.pid) for n, p in processes.items()}
        time.sleep(seconds)
        after = {n: cpu_seconds(p.pid) for n, p in processes.items()}
    finally:
        for p in processes.values():
            stop(p)
        for s in screens:
            s.stop()
    per_minute = 60 / seconds
    ticks = {n: (after[n][0] - before[n][0]) * per_minute for n in after}
    used = {n: (after[n][1] - before[n][1]) * per_minute for n in after}
    report.section(f"CPU while counting: seconds per 60 s, measured over {seconds} s "
                   f"with all programs side by side")
    ref = used["reference"]
    report.row("timer as built (schedstat)", fmt(used["timer"], 3), fmt(ref, 3),
               "≤ 1.1 × reference", used["timer"] <= 1.1 * ref)
    report.row("  ratio to reference", fmt(used["timer"] / ref), "1.00", "≤ 1.10")
    report.row("timer as built (user + system, 10 ms ticks)", fmt(ticks["timer"], 2),
               fmt(ticks["reference"], 2), "≤ 1.1 × reference",
               ticks["timer"] <= 1.1 * ticks["reference"])
    report.row(f"timer with {other_dispatcher_name()} dispatcher",
               fmt(used["timer:other-dispatcher"], 3), fmt(ref, 3))
    report.row("reference on Qt's own dispatcher", fmt(used["reference:no-glib"], 3))
    report.row("floor: Qt event loop, one 10 ms timer (GLib)", fmt(used["qt-floor"], 3))
    report.row("floor: the same on Qt's own dispatcher", fmt(used["qt-floor:no-glib"], 3))
    report.row("floor: sleep 10 ms and read the clock", fmt(used["sleep-floor"], 3))
    report.row(f"hall view at {HALL_SCREEN[0]} x {HALL_SCREEN[1]}, three papers (schedstat)",
               fmt(used["hall"], 3), fmt(used["timer"], 3), "≤ 1.5 × the window",
               used["hall"] <= 1.5 * used["timer"])
    report.row("  ratio to the window", fmt(used["hall"] / used["timer"]), "1.00", "≤ 1.50")


def glib_by_default():
    """Whether the timer as built keeps Qt's GLib dispatcher (main.cpp decides)."""
    source = (ROOT / "app/main.cpp").read_text()
    return "QT_NO_GLIB" not in source


def other_dispatcher_name():
    return "Qt's own" if glib_by_default() else "GLib"


def other_dispatcher_env():
    # Set but empty: Qt keeps GLib, and main() leaves a set variable alone.
    return {"QT_NO_GLIB": "1"} if glib_by_default() else {"QT_NO_GLIB": ""}


def processes_mapping(library):
    """How many processes map a library: PSS splits its pages among them."""
    count = 0
    for maps in Path("/proc").glob("[0-9]*/maps"):
        try:
            if library in maps.read_text():
                count += 1
        except (OSError, UnicodeDecodeError):
            pass  # gone, or not ours to read
    return count


def report_memory(report, build, seconds):
    """Both programs side by side, each on its own screen, so that both see
    the same sharing of libraries with whatever else runs."""
    screens, processes = [], {}
    try:
        for name in ("timer", "reference"):
            screen = Xvfb()
            screens.append(screen)
            processes[name] = start_counting(build, name, screen)
        time.sleep(seconds)
        figures = {name: memory_mb(p.pid) for name, p in processes.items()}
        sharing = processes_mapping("libQt6Core.so")
    finally:
        for p in processes.values():
            stop(p)
        for s in screens:
            s.stop()
    report.section(f"Memory after {seconds} s of counting, both programs side by side (MB); "
                   f"{sharing} processes were mapping Qt's core library")
    (rss, pss, uss), (ref_rss, ref_pss, ref_uss) = figures["timer"], figures["reference"]
    report.row("RSS", fmt(rss, 1), fmt(ref_rss, 1), "≤ 33", rss <= 33)
    report.row("PSS", fmt(pss, 1), fmt(ref_pss, 1), "≤ 20", pss <= 20)
    # PSS shares the libraries' pages among every process that maps them, so
    # it moves with whatever else runs; the private pages do not.
    report.row("private (USS)", fmt(uss, 1), fmt(ref_uss, 1))

