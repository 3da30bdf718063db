#!/usr/bin/env python3
"""Runs every benchmark of the timer and prints each figure beside its
reference and its target. scripts/bench builds the programs and calls this.

Each program under test gets an Xvfb screen of its own, so programs measured
side by side never share an X server. The reference is bench/reference_clock:
the least a Qt program of this design does (a 10 ms poll, six labels
repainted once a second).

usage: run_benchmarks.py BUILD_DIR [--quick] [--markdown FILE] [--only PARTS]
                         [--followers N] [--rooms N] [--broker-setting LINE]
--quick shortens every run for trying the script out; its figures are too few
for the record (fewer than 120 steps, 20 s of CPU).
"""

import argparse
import math
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SCREEN = (1280, 800)
WINDOW = (773, 503)  # both the timer and the reference are this size, centred
START_BUTTON = (592, 346)  # the middle of START, in the window
TITLE = "倒數計時器"


def window_origin():
    return ((SCREEN[0] - WINDOW[0]) // 2, (SCREEN[1] - WINDOW[1]) // 2)


# --- processes and screens ---------------------------------------------------

class Xvfb:
    """A virtual screen of its own, black (-br) so a first frame stands out."""

    def __init__(self, size=None):
        width, height = size or SCREEN
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             f"{width}x{height}x24", "-nolisten", "tcp", "-br", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()

    def env(self, extra=None):
        env = dict(os.environ)
        env.pop("WAYLAND_DISPLAY", None)
        env.update(DISPLAY=self.display, QT_QPA_PLATFORM="xcb")
        env.update(extra or {})
        return env

    def stop(self):
        stop(self.process)


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def start_busy_core():
    """One core kept busy for as long as the process lives."""
    return subprocess.Popen([sys.executable, "-c", "while True: pass"])


def click_start(screen, timeout=20):
    """Waits for the timer's window on the screen and clicks START."""
    env = screen.env()
    wid = subprocess.run(
        ["xdotool", "search", "--sync", "--onlyvisible", "--name", TITLE],
        env=env, capture_output=True, text=True, timeout=timeout, check=True,
    ).stdout.split()[0]
    # The window shows before its first activation has applied the setting.
    time.sleep(0.5)
    subprocess.run(["xdotool", "mousemove", "--window", wid, *map(str, START_BUTTON),
                    "click", "1"], env=env, check=True)
    subprocess.run(["xdotool", "mousemove", "0", "0"], env=env, check=True)


def cpu_seconds(pid):
    """The process's CPU time by the kernel's two accounts: user plus system
    time from /proc/<pid>/stat (in clock ticks, 10 ms), and the time on a CPU
    summed over its threads from /proc/<pid>/task/*/schedstat (nanoseconds)."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    ticks = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    on_cpu = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            on_cpu += int((task / "schedstat").read_text().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that just ended
    return ticks, on_cpu / 1e9


def memory_mb(pid):
    """RSS, PSS and the pages no other process shares (USS), in MB."""
    values = {}
    for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines()[1:]:
        key, value = line.split(":", 1)
        values[key] = int(value.split()[0]) / 1024
    return values["Rss"], values["Pss"], values["Private_Clean"] + values["Private_Dirty"]


# --- figures -----------------------------------------------------------------

def percentile(values, p):
    """Nearest rank: the smallest value with at least p of the values at or below it."""
    ordered = sorted(values)
    return ordered[max(0, math.ceil(p * len(ordered)) - 1)]


class Report:
    def __init__(self):
        self.rows = []

    def section(self, title):
        self.rows.append((title,))
        print(f"\n== {title}", flush=True)

    def row(self, figure, value, reference="—", target="—", met=None):
        verdict = "" if met is None else ("met" if met else "MISSED")
        self.rows.append((figure, value, reference, target, verdict))
        print(f"  {figure:<44} {value:>12}  ref {reference:>12}  target {target:<22} {verdict}",
              flush=True)

    def markdown(self):
        lines = []
        for row in self.rows:
            if len(row) == 1:
                lines += ["", f"**{row[0]}**", "",
                          "| figure | timer | reference | target | |",
                          "|---|---:|---:|---|---|"]
            else:
                lines.append("| " + " | ".join(row) + " |")
        return "\n".join(lines) + "\n"


def fmt(value, digits=2):
    return f"{value:.{digits}f}"


def parse_steps(output):
    steps, drifts, polls = [], [], None
    for line in output.splitlines():
        parts = line.split()
        if parts and parts[0] == "step":
            steps.append((float(parts[1]), float(parts[2]), int(parts[3]), float(parts[4])))
        elif parts and parts[0] == "drift":
            drifts.append(float(parts[2]))
        elif parts and parts[0] == "polls":
            polls = tuple(float(p) for p in parts[2:5])
    return steps, drifts, polls


def measure_steps(build, runs):
    """The timer's window and the reference counting side by side, each on
    its own screen, their seconds half a second apart and both a quarter of a
    second off the whole seconds, where the kernel gathers its periodic work."""
    minutes = 1
    start_at = math.ceil(time.time()) + 4.25
    screens = [Xvfb(), Xvfb()]
    try:
        timer = subprocess.Popen(
            [str(build / "bench/window_steps"), "--minutes", str(minutes), "--runs", str(runs),
             "--start-at", str(start_at), "--gap", "1"],
            env=screens[0].env(), stdout=subprocess.PIPE, text=True)
        reference = subprocess.Popen(
            [str(build / "bench/reference_clock"), "--start-at", str(start_at + 0.5),
             "--steps", str(runs * minutes * 60)],
            env=screens[1].env(), stdout=subprocess.PIPE, text=True)
        limit = runs * (minutes * 60 + 1) + 30
        timer_out, _ = timer.communicate(timeout=limit)
        reference_out, _ = reference.communicate(timeout=limit)
    finally:
        for s in screens:
            s.stop()
    return parse_steps(timer_out), parse_steps(reference_out)


def report_steps(report, build, runs, loaded):
    busy = start_busy_core() if loaded else None
    try:
        (steps, drifts, polls), (ref_steps, _, ref_polls) = measure_steps(build, runs)
        screen = Xvfb()
        try:
            round_trip = subprocess.run([str(build / "bench/x_roundtrip"), "5"],
                                        env=screen.env(), capture_output=True, text=True,
                                        check=True).stdout.split()
        finally:
            screen.stop()
    finally:
        if busy:
            stop(busy)
    late = [s[0] for s in steps]
    repaint = [s[1] for s in steps]
    wait = [s[3] for s in steps]
    ref_late = [s[0] for s in ref_steps]
    ref_repaint = [s[1] for s in ref_steps]
    name = "one core busy" if loaded else "idle"
    report.section(f"Step lateness, {name}: {len(late)} steps of the timer, "
                   f"{len(ref_late)} of the reference (ms)")
    p50 = percentile(late, 0.5)
    p99 = percentile(late, 0.99)
    ref_p99 = percentile(ref_late, 0.99)
    ref_max = max(ref_late)
    report.row("lateness p50", fmt(p50), fmt(percentile(ref_late, 0.5)))
    if loaded:
        report.row("lateness p99", fmt(p99), fmt(ref_p99), "≤ 15", p99 <= 15)
        report.row("lateness max", fmt(max(late)), fmt(ref_max))
    else:
        report.row("lateness p99", fmt(p99), fmt(ref_p99), "≤ 13 and ≤ reference",
                   p99 <= 13 and p99 <= ref_p99)
        report.row("lateness max", fmt(max(late)), fmt(ref_max), "≤ 16 and ≤ reference",
                   max(late) <= 16 and max(late) <= ref_max)
    poll_part = [a - b for a, b in zip(late, repaint)]
    ref_poll_part = [a - b for a, b in zip(ref_late, ref_repaint)]
    report.row("poll part (due → clock read) p50", fmt(percentile(poll_part, 0.5)),
               fmt(percentile(ref_poll_part, 0.5)))
    report.row("poll part max", fmt(max(poll_part)), fmt(max(ref_poll_part)))
    if polls and ref_polls:
        report.row("poll period p50", fmt(polls[0], 3), fmt(ref_polls[0], 3))
        report.row("poll period p99", fmt(polls[1], 3), fmt(ref_polls[1], 3))
        report.row("poll period max", fmt(polls[2], 3), fmt(ref_polls[2], 3))
    med = percentile(repaint, 0.5)
    report.row("repaint part p50 (clock read → 6th label)", fmt(med, 3),
               fmt(percentile(ref_repaint, 0.5), 3), "—" if loaded else "< 1",
               None if loaded else med < 1)
    report.row("repaint part p99", fmt(percentile(repaint, 0.99), 3),
               fmt(percentile(ref_repaint, 0.99), 3))
    report.row("  of it, waiting for the X server's reply, p50", fmt(percentile(wait, 0.5), 3))
    report.row("  the rest (the program's own work), p50",
               fmt(percentile([r - w for r, w in zip(repaint, wait)], 0.5), 3))
    report.row("  one X round trip after 1 s idle / right after another",
               f"{round_trip[0]} / {round_trip[1]}")
    report.row("label paint events per step (median)",
               str(int(statistics.median(s[2] for s in steps))), "6 needed")
    # The reference counts on without stopping; its 60th, 120th ... steps
    # stand for the ends of its minutes.
    ref_drifts = [ref_late[i] for i in range(59, len(ref_late), 60)]
    for i, drift in enumerate(drifts):
        report.row(f"end drift of 1-minute run {i + 1} (00:00 painted)", fmt(drift),
                   fmt(ref_drifts[i]) if i < len(ref_drifts) else "—",
                   "—" if loaded else "≤ 11", None if loaded else drift <= 11)
        last = 60 * (i + 1) - 1
        if last < len(poll_part):
            report.row("  of it, due → the clock read that found it", fmt(poll_part[last]))


def start_counting(build, name, screen, extra_env=None):
    """Starts one of the measured programs on its screen, counting."""
    programs = {
        "timer": [str(build / "window/talvenor-countdown")],
        "reference": [str(build / "bench/reference_clock")],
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
    process = subprocess.Popen([str(build / "window/talvenor-countdown"), *HALL_OPTIONS],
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
    source = (Path(__file__).resolve().parent.parent / "window/main.cpp").read_text()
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


def startup_launches(build):
    """What a start-up measurement launches: startup_probe's row across the
    clock (the rectangle's blue outline and digits, white around them), the
    two programs, and the commands that start one without a session bus and
    with one (dbus-run-session, started before the clock runs)."""
    x, y = window_origin()
    probe_row = [str(x), str(y + 150), str(WINDOW[0]), "6", "100"]
    programs = {"timer": build / "window/talvenor-countdown",
                "reference": build / "bench/reference_clock"}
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


def report_engine(report, build):
    out = subprocess.run(
        [str(build / "bench/engine_bench"), "--benchmark_repetitions=5",
         "--benchmark_report_aggregates_only=true", "--benchmark_format=console"],
        capture_output=True, text=True, check=True).stdout
    medians = {}
    for line in out.splitlines():
        parts = line.split()
        if parts and parts[0].endswith("_median"):
            medians[parts[0][:-len("_median")]] = (float(parts[1]), parts[2])
    report.section("Engine alone (Google Benchmark, median of 5 repetitions), "
                   "against a 10 ms poll period")
    for name, label in (("BM_PollWithStep", "poll with a step (HandleCounter, recording host)"),
                        ("BM_PollNoSecondPassed", "poll that finds no second passed")):
        value, unit = medians[name]
        report.row(label, f"{value:.1f} {unit}", "10 ms")


def machine(report_file=None):
    cpu = next((line.split(":", 1)[1].strip()
                for line in subprocess.run(["lscpu"], capture_output=True, text=True)
                .stdout.splitlines() if line.startswith("Model name")), "?")
    return (f"{cpu}, {os.cpu_count()} cores, Linux {platform.release()}, "
            f"load average {os.getloadavg()[0]:.2f} {os.getloadavg()[1]:.2f} "
            f"{os.getloadavg()[2]:.2f}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", type=Path)
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--markdown", type=Path)
    parser.add_argument("--only",
                        help="comma-separated: engine,steps,loaded,cpu,memory,startup,exam,crowd,page; "
                             "timeline (not among all: root and perf)")
    parser.add_argument("--followers", type=int, default=50,
                        help="rooms following the lead in the exam part (bench/exam_bench.py)")
    parser.add_argument("--rooms", type=int, default=500,
                        help="rooms' sessions in the crowd part (bench/link_crowd.py)")
    parser.add_argument("--broker-setting", action="append", default=[],
                        help="a line added to the broker's configuration in the crowd part")
    args = parser.parse_args()
    build = args.build.resolve()
    parts = args.only.split(",") if args.only else \
        ["engine", "steps", "loaded", "cpu", "memory", "startup", "exam", "crowd", "page"]

    report = Report()
    began = machine()
    print(f"Machine at the start: {began}")
    if "engine" in parts:
        report_engine(report, build)
    if "steps" in parts:
        report_steps(report, build, 1 if args.quick else 2, loaded=False)
    if "loaded" in parts:
        report_steps(report, build, 1 if args.quick else 2, loaded=True)
    if "cpu" in parts:
        report_cpu(report, build, 20 if args.quick else 60)
    if "memory" in parts:
        report_memory(report, build, 10)
    if "startup" in parts:
        report_startup(report, build, 3 if args.quick else 9)
    if "timeline" in parts:  # asked for by name only: it needs root and perf
        import startup_timeline
        startup_timeline.report_timeline(report, build, 3 if args.quick else 9)
    if "exam" in parts:
        import exam_bench  # it takes its helpers from this file
        exam_bench.report_exam(report, build, args.followers, args.quick)
    if "crowd" in parts:
        import link_crowd
        link_crowd.report_crowd(report, build, args.rooms, args.quick, args.broker_setting)
    if "page" in parts:
        import room_page_bench
        room_page_bench.report_page(report, 20 if args.quick else 60)
        room_page_bench.report_page_vs_window(report, build, 10 if args.quick else 30)
    ended = machine()
    print(f"\nMachine at the end: {ended}")
    if args.markdown:
        args.markdown.write_text(f"Machine at the start: {began}  \nMachine at the end: {ended}\n"
                                 + report.markdown())


if __name__ == "__main__":
    main()
