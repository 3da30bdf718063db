#!/usr/bin/env python3
"""Start-up step by step: the time line of the timer and of the reference from
exec to the window's map and its first frame.

Each step is the moment a function is entered or returns, caught by a probe
on it (a uprobe set with `perf probe`, read through the kernel's trace buffer,
so no tracer is attached to the program), in ms from the program's fork by
startup_probe, whose own figures for the map and the first frame share that
zero. Launches as `--only startup` makes them: a fresh Xvfb and an empty
HOME each, the two programs in turn, without a session bus and then with one. Between the steps, the
main thread's time off the CPU is split into waiting (for the X server, a
lock, a file) and runnable but not running (the core was busy elsewhere).

A second round samples the main thread's CPU (perf's cpu-clock at 10 kHz,
frame-pointer call chains) and says, per phase, which libraries its time went
to; perf attached to the program slows each step, so this round's times are
not the time line's.

Needs root (uprobes, tracefs) and perf:
    run_benchmarks.py BUILD_DIR --only timeline
"""

import collections
import os
import re
import shutil
import statistics
import subprocess
import tempfile
import time
from pathlib import Path

from kit import Xvfb
from parts.startup import startup_launches

TRACING = Path("/sys/kernel/tracing")
GROUP = "startup"

# (event, where, symbol, on return, the moment). `where` is "program" (the
# program's own binary, when it has the symbol) or a library's soname. The
# symbols are Qt 6.4's and the program's mangled names.
PROBES = [
    ("main", "program", "main", False, "main() entered"),
    ("before_display", "program", "_Z19answerBeforeDisplayiPPc", True,
     "command line checked, display platform chosen"),
    ("fonts_thread", "program", "_ZN8platform18prepareFontLibraryEv", True,
     "font library's thread started"),
    ("app", "libQt6Widgets.so.6", "_ZN12QApplicationC1ERiPPci", False,
     "QApplication's constructor entered"),
    ("xcb_in", "libQt6XcbQpa.so.6", "_ZN14QXcbConnectionC1EP19QXcbNativeInterfacebjPKc", False,
     "X connection: opening"),
    ("xcb", "libQt6XcbQpa.so.6", "_ZN14QXcbConnectionC1EP19QXcbNativeInterfacebjPKc", True,
     "X connection made"),
    ("platform", "libQt6Gui.so.6", "_ZN22QGuiApplicationPrivate25createPlatformIntegrationEv",
     True, "platform plugin ready"),
    ("translations_in", "program", "_Z19installTranslationsR16QCoreApplication", False,
     "translations: loading"),
    ("translations", "program", "_Z19installTranslationsR16QCoreApplication", True,
     "translations loaded"),
    ("app_made", "libQt6Widgets.so.6", "_ZN12QApplicationC1ERiPPci", True,
     "QApplication constructed"),
    ("command_line", "program", "_Z15readCommandLineRK5QListI7QStringERKSt8optionalIS1_ERKS0_",
     True, "command line read"),
    ("fc_init_in", "libfontconfig.so.1", "FcInit", False, "FcInit entered"),
    ("fc_init", "libfontconfig.so.1", "FcInit", True, "FcInit done"),
    ("font_db_in", "libQt6Gui.so.6", "_ZN19QFontconfigDatabase20populateFontDatabaseEv", False,
     "font database: listing fonts"),
    ("font_db", "libQt6Gui.so.6", "_ZN19QFontconfigDatabase20populateFontDatabaseEv", True,
     "font database filled"),
    ("substitutes", "program", "_ZN8platform23registerFontSubstitutesEv", True,
     "font substitutes registered"),
    ("form_in", "program", "_ZN6TForm9C1E14WindowServices13StartSettingsP7QWidget", False,
     "window: building"),
    ("layout", "program", "_ZN6TForm911buildLayoutEv", True, "window: widgets laid out"),
    ("bridge_in", "libQt6Gui.so.6", "_ZN20QSpiAccessibleBridgeC1Ev", False,
     "accessibility bridge: starting"),
    ("session_bus_in", "libQt6DBus.so.6", "_ZN15QDBusConnection10sessionBusEv", False,
     "session bus: connecting"),
    ("session_bus", "libQt6DBus.so.6", "_ZN15QDBusConnection10sessionBusEv", True,
     "session bus: connected"),
    ("bridge", "libQt6Gui.so.6", "_ZN20QSpiAccessibleBridgeC1Ev", True,
     "accessibility bridge started"),
    ("form", "program", "_ZN6TForm9C1E14WindowServices13StartSettingsP7QWidget", True,
     "window built"),
    ("frame_in", "program", "_ZN8platform18frameBeforeShowingEP7QWindow", False,
     "window frame: asking the window manager"),
    ("frame", "program", "_ZN8platform18frameBeforeShowingEP7QWindow", True,
     "window frame: answered"),
    ("icon", "program", "_ZN13app_resources15applicationIconEv", True, "icon made"),
    ("create_in", "libQt6XcbQpa.so.6", "_ZN10QXcbWindow6createEv", False,
     "native window: creating"),
    ("set_icon_in", "libQt6XcbQpa.so.6", "_ZN10QXcbWindow13setWindowIconERK5QIcon", False,
     "native window: icon"),
    ("set_icon", "libQt6XcbQpa.so.6", "_ZN10QXcbWindow13setWindowIconERK5QIcon", True,
     "native window: icon set"),
    ("create", "libQt6XcbQpa.so.6", "_ZN10QXcbWindow6createEv", True, "native window created"),
    ("map_asked", "libxcb.so.1", "xcb_map_window", False, "map requested (xcb_map_window)"),
    ("exec", "libQt6Widgets.so.6", "_ZN12QApplication4execEv", False, "event loop entered"),
    ("flush_in", "libQt6Gui.so.6", "_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint", False,
     "first frame painted, flushing"),
    ("flush", "libQt6Gui.so.6", "_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint", True,
     "first frame handed to X"),
    ("dlopen", "libc.so.6", "dlopen", False, "dlopen"),
]

# Steps whose function runs more than once before the window is up: the last
# call before the map counts (the command line is read before the display too).
LAST_CALL = {"command_line"}

# The phases the main thread's time is split into, by the steps that end them.
PHASES = [("app", "exec → QApplication"), ("app_made", "QApplication's constructor"),
          ("map_asked", "QApplication → map requested"), ("map", "map requested → mapped"),
          ("frame", "mapped → digits on the screen")]


# --- probes --------------------------------------------------------------------

def library_path(soname, program):
    """Where the program's loader finds a library, the plugins' too."""
    for line in subprocess.run(["ldd", str(program)], capture_output=True, text=True,
                               check=True).stdout.splitlines():
        parts = line.split()
        if len(parts) >= 3 and parts[0] == soname and parts[1] == "=>":
            return parts[2]
    for line in subprocess.run(["ldconfig", "-p"], capture_output=True, text=True,
                               check=True).stdout.splitlines():
        parts = line.split()
        if parts and parts[0] == soname and "x86-64" in line:
            return parts[-1]
    return None


def has_symbol(path, symbol):
    """Whether the file defines the symbol (a library's may carry a version)."""
    pattern = re.compile(rf" [TtWwi] {re.escape(symbol)}(@@?\S+)?$", re.M)
    return any(pattern.search(subprocess.run(["nm", *flags, "--defined-only", path],
                                             capture_output=True, text=True).stdout)
               for flags in (["-D"], []))


def add_probes(programs):
    """One probe per function: in a program's binary named after the program,
    in a library shared by both."""
    remove_probes()
    added = set()
    for name, program in programs.items():
        for event, where, symbol, on_return, _ in PROBES:
            path = str(program) if where == "program" else library_path(where, program)
            probe = f"{name}_{event}" if where == "program" else event
            if probe in added or path is None or not has_symbol(path, symbol):
                continue
            spec = f"{GROUP}:{probe}={symbol}" + ("%return" if on_return else "")
            if event == "dlopen":
                spec += " file=+0(%di):string"
            out = subprocess.run(["perf", "probe", "-q", "-x", path, "--no-demangle", "-a", spec],
                                 capture_output=True, text=True)
            if out.returncode != 0:
                raise RuntimeError(f"perf probe {spec}: {out.stderr.strip()}")
            added.add(probe)


def remove_probes():
    subprocess.run(["perf", "probe", "-q", "-d", f"{GROUP}:*"], capture_output=True)


# --- the kernel's trace buffer ---------------------------------------------------

def tracing(on):
    if not (TRACING / "trace").exists():
        subprocess.run(["mount", "-t", "tracefs", "nodev", str(TRACING)], check=True)
    for events in (f"events/{GROUP}", "events/sched/sched_process_fork",
                   "events/sched/sched_process_exec", "events/sched/sched_switch"):
        (TRACING / events / "enable").write_text("1" if on else "0")
    if on:
        (TRACING / "trace_clock").write_text("mono")
        (TRACING / "buffer_size_kb").write_text("16384")
        (TRACING / "trace").write_text("")
    (TRACING / "tracing_on").write_text("1" if on else "0")


TRACE_LINE = re.compile(r"^\s*(?P<comm>.*?)-(?P<tid>\d+)\s+\[\d+\]\s+\S+\s+(?P<time>\d+\.\d+): "
                        r"(?P<event>\w+): ?(?P<rest>.*)$")


def read_trace():
    return [dict(m.groupdict(), time=float(m.group("time")))
            for m in map(TRACE_LINE.match, (TRACING / "trace").read_text().splitlines()) if m]


def program_threads(records):
    """The program's fork by startup_probe (its time, its main thread's id) and
    the ids of every thread it started."""
    forked = main_tid = None
    threads = set()
    for r in records:
        if r["event"] != "sched_process_fork":
            continue
        parent = re.search(r"\bpid=(\d+)", r["rest"]).group(1)
        child = re.search(r"child_pid=(\d+)", r["rest"]).group(1)
        if main_tid is None and r["comm"] == "startup_probe":
            forked, main_tid = r["time"], child
            threads.add(child)
        elif parent in threads:
            threads.add(child)
    if main_tid is None:
        raise RuntimeError("the program's fork was not traced")
    return forked, main_tid, threads


# --- launches ------------------------------------------------------------------

def one_launch(build, name, program, probe_row, sample, bus=()):
    """One launch with the probes on (under `bus`, a command that gives it a
    session bus, if given): the trace, startup_probe's map and frame, and with
    `sample` perf's samples of the program as text."""
    screen = Xvfb()
    home = tempfile.mkdtemp(prefix="timeline-home.")
    samples = ""
    try:
        env = screen.env({"HOME": home, "XDG_CONFIG_HOME": f"{home}/.config",
                          "XDG_CACHE_HOME": f"{home}/.cache", "XDG_RUNTIME_DIR": home})
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        command = [*bus, str(build / "bench/startup_probe"), *probe_row, "--", str(program)]
        if sample:
            command = ["perf", "record", "-q", "-k", "CLOCK_MONOTONIC", "-o", f"{home}/perf.data",
                       "-e", "cpu-clock", "-F", "10000", "-g", "--", *command]
        tracing(True)
        try:
            out = subprocess.run(command, env=env, capture_output=True, text=True, timeout=60)
        finally:
            tracing(False)
        if out.returncode != 0:
            raise RuntimeError(f"{name}: {out.stdout.strip()} {out.stderr.strip()}")
        map_ms, frame_ms = (float(v) for v in out.stdout.split()[-2:])
        records = read_trace()
        if sample:
            samples = subprocess.run(["perf", "script", "-i", f"{home}/perf.data", "-F",
                                      "tid,time,event,ip,sym,dso"],
                                     capture_output=True, text=True, check=True).stdout
    finally:
        screen.stop()
        shutil.rmtree(home, ignore_errors=True)
    return Launch(name, records, map_ms, frame_ms, samples)


class Launch:
    def __init__(self, name, records, map_ms, frame_ms, samples):
        self.forked, self.main_tid, threads = program_threads(records)
        self.map_ms, self.frame_ms = map_ms, frame_ms
        self.steps = {}  # event: (ms, on the main thread)
        self.dlopens = []  # (ms, library, on the main thread)
        self.off_cpu = []  # (from ms, to ms, waiting) of the main thread
        left = None
        own = f"{name}_"
        for r in records:
            at = (r["time"] - self.forked) * 1000
            event = r["event"].removesuffix("__return")
            if event == "sched_switch":
                prev = re.search(r"prev_pid=(\d+) .*?prev_state=(\S+)", r["rest"])
                nxt = re.search(r"next_pid=(\d+)", r["rest"])
                if prev and prev.group(1) == self.main_tid:
                    left = (at, not prev.group(2).startswith("R"))
                elif nxt and nxt.group(1) == self.main_tid and left is not None:
                    self.off_cpu.append((left[0], at, left[1]))
                    left = None
                continue
            if r["tid"] not in threads:
                continue
            key = event.removeprefix(own)
            on_main = r["tid"] == self.main_tid
            if key == "dlopen":
                file = re.search(r'file="([^"]*)"', r["rest"])
                if file and file.group(1):
                    self.dlopens.append((at, os.path.basename(file.group(1)), on_main))
            elif key not in self.steps or (key in LAST_CALL and "map_asked" not in self.steps):
                self.steps[key] = (at, on_main)
        self.samples = self.main_samples(samples) if samples else []

    def bounds(self):
        """(phase's last step, from ms, to ms) for each phase this program has."""
        moments = dict((k, v[0]) for k, v in self.steps.items())
        moments.update(map=self.map_ms, frame=self.frame_ms)
        bounds, start = [], 0.0
        for key, _ in PHASES:
            if key in moments:
                bounds.append((key, start, moments[key]))
                start = moments[key]
        return bounds

    def off_cpu_by_phase(self):
        """Per phase: ms in all, waiting, runnable but not running."""
        result = {}
        for key, start, end in self.bounds():
            waiting = ready = 0.0
            for a, b, is_wait in self.off_cpu:
                overlap = max(0.0, min(b, end) - max(a, start))
                if is_wait:
                    waiting += overlap
                else:
                    ready += overlap
            result[key] = (end - start, waiting, ready)
        return result

    def main_samples(self, text):
        """(ms, library) of each of the main thread's CPU samples."""
        samples, current = [], None
        for line in text.splitlines():
            head = re.match(r"^\s*(\d+)\s+(\d+\.\d+):\s+\d*\s*cpu-clock", line)
            if head:
                current = None
                if head.group(1) == self.main_tid:
                    current = [(float(head.group(2)) - self.forked) * 1000, []]
                    samples.append(current)
            elif current is not None and line.strip():
                current[1].append(line.rsplit("(", 1)[-1].rstrip(")").strip())
        return [(at, library_of(dsos)) for at, dsos in samples]

    def cpu_by_phase(self):
        counts = {key: collections.Counter() for key, _ in PHASES}
        for at, library in self.samples:
            for key, start, end in self.bounds():
                if start <= at < end:
                    counts[key][library] += 1
        return counts


def library_of(dsos):
    """The innermost frame's library; the C library's or the kernel's named
    with the first other library that called it (a read or an mmap Qt asked)."""
    def short(dso):
        name = os.path.basename(dso)
        return ("kernel" if "kernel" in name else "loader" if name.startswith("ld-linux")
                else re.sub(r"\.so[.\d]*$", "", name))
    names = [short(d) for d in dsos if d]
    if not names:
        return "?"
    if names[0] in ("kernel", "libc") and len(names) > 1:
        caller = next((n for n in names[1:] if n not in ("kernel", "libc", "[unknown]")), None)
        if caller:
            return f"{names[0]} for {caller}"
    return names[0]


# --- the report ------------------------------------------------------------------

def median_cell(values, digits=1):
    return f"{statistics.median(values):.{digits}f}" if values else "—"


def report_timeline(report, build, runs):
    if os.geteuid() != 0 or not shutil.which("perf"):
        print("timeline: needs root and perf (uprobes; Debian's linux-perf); skipped")
        return
    probe_row, programs, buses = startup_launches(build)
    launches = {(bus, name): [] for bus in buses for name in programs}
    sampled = {name: [] for name in programs}
    load = os.getloadavg()[0]
    add_probes(programs)
    try:
        for bus, wrapper in buses.items():
            for i in range(runs + 1):
                for name, program in programs.items():
                    launch = one_launch(build, name, program, probe_row, False, wrapper)
                    if i > 0:  # the first round only warms the file cache
                        launches[(bus, name)].append(launch)
                    time.sleep(0.2)
        for i in range(runs):
            for name, program in programs.items():
                sampled[name].append(one_launch(build, name, program, probe_row, True))
                time.sleep(0.2)
    finally:
        remove_probes()
    for bus in buses:
        report_steps(report, {name: launches[(bus, name)] for name in programs}, runs, bus, load)
    report_samples(report, sampled, runs)


def report_steps(report, launches, runs, bus, load):
    report.section(f"Start-up step by step, {bus}: {runs} launches of each with probes on its "
                   f"steps, interleaved, each on a fresh Xvfb with an empty HOME; ms from the "
                   f"fork, median; load average {load:.2f} at the start")
    labels = {event: what for event, _, _, _, what in PROBES}
    for key in labels:
        if key == "dlopen":
            continue
        cells = [[l.steps[key][0] for l in runs_of if key in l.steps] for runs_of in launches.values()]
        if not any(cells):
            continue
        elsewhere = any(not l.steps[key][1] for runs_of in launches.values() for l in runs_of
                        if key in l.steps)
        report.row(labels[key] + (" (other thread)" if elsewhere else ""),
                   *(median_cell(c) for c in cells))
    report.row("window mapped (startup_probe)",
               *(median_cell([l.map_ms for l in runs_of]) for runs_of in launches.values()))
    report.row("digits on the screen (startup_probe)",
               *(median_cell([l.frame_ms for l in runs_of]) for runs_of in launches.values()))

    report.section(f"The main thread per phase, {bus}, median ms: in all / waiting / runnable "
                   f"but not running")
    for key, label in PHASES:
        cells = []
        for runs_of in launches.values():
            parts = [l.off_cpu_by_phase()[key] for l in runs_of if key in l.off_cpu_by_phase()]
            cells.append(" / ".join(median_cell([p[k] for p in parts]) for k in range(3))
                         if parts else "—")
        report.row(label, *cells)

    report.section(f"Libraries opened with dlopen, {bus}, ms from the fork (the first launch)")
    for name, runs_of in launches.items():
        report.row(name, ", ".join(f"{lib} {at:.0f}" + ("" if main else " (other thread)")
                                   for at, lib, main in runs_of[0].dlopens) or "—")


def report_samples(report, sampled, runs):
    report.section(f"The main thread's CPU per phase by library, no session bus, ms per launch "
                   f"(perf's samples of 100 µs over {runs} launches; perf slows every step)")
    for key, label in PHASES:
        for name, runs_of in sampled.items():
            total = collections.Counter()
            for launch in runs_of:
                total.update(launch.cpu_by_phase()[key])
            all_ms = sum(total.values()) * 0.1 / runs
            top = ", ".join(f"{lib} {n * 0.1 / runs:.1f}" for lib, n in total.most_common(6))
            report.row(f"{label}: {name}", f"{all_ms:.1f}", top or "—")
