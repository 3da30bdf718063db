"""One exam in many rooms: a lead on an Xvfb screen, clicked with xdotool,
and N followers on the offscreen platform, some with wall clocks shifted by
libfaketime, all on one private Mosquitto (bench/exam_broker.sh), beside a
single timer counting on its own.

Every window writes what it shows to a log of its own (TALVENOR_SHOWN_LOG,
window/shown_log.h), stamped with CLOCK_MONOTONIC: the machine's one clock
that every process reads alike. The shifted followers run with
FAKETIME_DONT_FAKE_MONOTONIC=1, as in the exam tests, so only their wall
clock is off and their stamps are real time. A follower's lateness on a
second is its stamp for that second minus the lead's stamp for the same
second; a click's reach is a follower's stamp for the new phase minus the
lead's stamp taken when the lead's handler ran (the X server's and
xdotool's part before it is shown separately).

CPU and memory are taken from two more followers that keep no log, beside
two single timers (no exam link) counting on the same platform.
"""

import glob
import os
import shutil
import statistics
import subprocess
import tempfile
import time
from pathlib import Path

from kit import (START_BUTTON, TITLE, Broker, Xvfb, cpu_seconds, fmt, memory_mb, percentile, stop,
                 timer_program)

EXAM = "bench-exam"
BUTTONS = {"START": START_BUTTON, "PAUSE": (337, 318), "RESET": (140, 318)}
SHIFTS = {2: "+7", 4: "-4.5"}  # follower number % 10 -> libfaketime offset, s


def now_ms():
    return time.monotonic() * 1e3  # CLOCK_MONOTONIC, as the windows' stamps


def read_log(path):
    """[(ms, kind, text, phase)] with kind step/state, or (ms, "link", up/down)."""
    rows = []
    try:
        lines = path.read_text().splitlines()
    except FileNotFoundError:
        return rows
    for line in lines:
        parts = line.split()
        if len(parts) == 4:
            rows.append((float(parts[0]), parts[1], parts[2], parts[3]))
        elif len(parts) == 3:
            rows.append((float(parts[0]), parts[1], parts[2], ""))
    return rows


def library_rss_mb(pid, names=("libmosquitto", "libssl", "libcrypto")):
    """The resident pages of the broker client's libraries, from /proc/<pid>/smaps."""
    total, counting = 0, False
    for line in Path(f"/proc/{pid}/smaps").read_text().splitlines():
        fields = line.split()
        if fields and "-" in fields[0] and len(fields) >= 5:  # a mapping's header
            counting = len(fields) >= 6 and any(n in fields[5] for n in names)
        elif counting and fields and fields[0] == "Rss:":
            total += int(fields[1])
    return total / 1024


class Crowd:
    """The lead, the followers and the single timer, with their logs."""

    def __init__(self, build, broker, followers, folder):
        self.program = str(timer_program(build))
        self.broker, self.folder = broker, folder
        self.processes, self.logs = {}, {}
        self.base_env = dict(os.environ, HOME=str(folder), LANG="C.UTF-8",
                             PULSE_SERVER=f"unix:{folder}/no-sound-server")
        self.base_env.pop("WAYLAND_DISPLAY", None)
        self.screen = Xvfb()
        self.names = [f"bench{i:02d}" for i in range(1, followers + 1)]
        self.quiet = [f"bench{i:02d}" for i in range(followers + 1, followers + 3)]
        self.singles = ["single1", "single2"]
        self.shifted = {}

    def launch(self):
        faketime = (glob.glob("/usr/lib/*/faketime/libfaketimeMT.so.1") or [None])[0]
        self.start("lead", "office", "lead", self.screen.env(self.base_env), ["--minutes", "30"])
        offscreen = dict(self.base_env, QT_QPA_PLATFORM="offscreen")
        # A room measures its clock's offset against the lead in 5 probes
        # when it connects and then once a minute: a room that connects
        # before the lead has no answers, and shows its own clock's second
        # for up to a minute. The rooms join a lead that is there.
        self.wait("waiting for the lead to connect",
                  lambda: any(r[1] == "link" and r[2] == "up" for r in self.rows("lead")), 60)
        for name in self.quiet:
            self.start(name, name, "follow", offscreen, log=False)
        for name in self.singles:
            self.processes[name] = subprocess.Popen(
                [self.program, "--minutes", "30", "--start"], env=offscreen,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for i, name in enumerate(self.names, 1):
            env = dict(offscreen)
            if faketime and i % 10 in SHIFTS:
                self.shifted[name] = SHIFTS[i % 10]
                env.update(LD_PRELOAD=faketime, FAKETIME=SHIFTS[i % 10],
                           FAKETIME_DONT_FAKE_MONOTONIC="1")
            self.start(name, name, "follow", env)
            time.sleep(0.1)  # fifty Qt start-ups at once would only queue on two cores

    def start(self, name, account, role, env, extra=(), log=True):
        if log:
            self.logs[name] = self.folder / f"{name}.log"
            env = dict(env, TALVENOR_SHOWN_LOG=str(self.logs[name]))
        self.processes[name] = subprocess.Popen(
            [self.program, f"--{role}", EXAM, "--broker", self.broker.url, "--user", account,
             "--password-file", str(self.broker.accounts / f"{account}.pw"),
             "--ca-file", self.broker.ca_file, *extra],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def rows(self, name):
        return read_log(self.logs[name])

    def wait(self, what, done, timeout):
        deadline = time.monotonic() + timeout
        while not done():
            for name, p in self.processes.items():
                if p.poll() is not None:
                    raise RuntimeError(f"{name} ended (status {p.returncode}) while {what}")
            if time.monotonic() > deadline:
                raise RuntimeError(f"gave up after {timeout} s {what}")
            time.sleep(0.2)

    def all_linked_after(self, since_ms):
        return all(any(r[1] == "link" and r[2] == "up" and r[0] >= since_ms
                       for r in self.rows(n)) for n in self.names)

    def all_show_after(self, phase, since_ms):
        return all(any(r[1] in ("step", "state") and r[3] == phase and r[0] >= since_ms
                       for r in self.rows(n)) for n in self.names)

    def lead_window(self):
        if not hasattr(self, "_wid"):
            self._wid = subprocess.run(
                ["xdotool", "search", "--sync", "--onlyvisible", "--name", TITLE],
                env=self.screen.env(), capture_output=True, text=True, timeout=30,
                check=True).stdout.split()[0]
            # The Rooms window opens after it; with no window manager it
            # could lie over the buttons.
            subprocess.run(["xdotool", "windowraise", self._wid], env=self.screen.env(),
                           check=True)
        return self._wid

    def click(self, button):
        """Clicks the lead's button; returns when xdotool was started (ms)."""
        wid = self.lead_window()
        at = now_ms()
        subprocess.run(["xdotool", "mousemove", "--window", wid, *map(str, BUTTONS[button]),
                        "click", "1"], env=self.screen.env(), check=True)
        return at

    def stop_all(self):
        for p in self.processes.values():
            stop(p)
        self.screen.stop()


def lead_state_after(crowd, phase, since_ms, timeout=5):
    """The lead's own stamp of a click: its handler ran and the state was published."""
    found = []

    def seen():
        found[:] = [r for r in crowd.rows("lead")
                    if r[1] == "state" and r[3] == phase and r[0] >= since_ms]
        return bool(found)
    crowd.wait(f"waiting for the lead to show {phase}", seen, timeout)
    return found[0][0]


def reach(crowd, phase, lead_ms):
    """Each follower's first stamp showing the phase after the lead's."""
    delays = []
    for name in crowd.names:
        after = [r[0] for r in crowd.rows(name)
                 if r[1] in ("step", "state") and r[3] == phase and r[0] >= lead_ms]
        if after:
            delays.append(after[0] - lead_ms)
    return delays


def spread(crowd, since_ms, until_ms):
    """Per follower step: its stamp minus the lead's nearest stamp of the same second."""
    lead = {}
    for r in crowd.rows("lead"):
        if r[1] == "step" and r[3] == "running":
            lead.setdefault(r[2], []).append(r[0])
    plain, shifted, late = [], [], []
    for name in crowd.names:
        for r in crowd.rows(name):
            if r[1] != "step" or r[3] != "running" or not since_ms <= r[0] <= until_ms:
                continue
            if r[2] in lead:
                nearest = min(lead[r[2]], key=lambda t: abs(t - r[0]))
                (shifted if name in crowd.shifted else plain).append(r[0] - nearest)
                if abs(r[0] - nearest) > 15:
                    late.append(r[2])
    return plain, shifted, late


def percentiles_row(report, label, values, target, limit_p99=None, limit_max=None):
    if not values:
        report.row(label, "none", "—", target, False)
        return
    p99, top = percentile(values, 0.99), max(values)
    met = (limit_p99 is None or p99 <= limit_p99) and (limit_max is None or top <= limit_max)
    report.row(label, f"{fmt(percentile(values, 0.5), 1)} / {fmt(p99, 1)} / {fmt(top, 1)}",
               "—", target, met if (limit_p99 or limit_max) else None)


def report_exam(report, build, followers=50, quick=False):
    count_seconds = 10 if quick else 30
    rounds = 1 if quick else 3
    load_before = os.getloadavg()
    folder = Path(tempfile.mkdtemp(prefix="exam-bench."))
    broker = Broker(followers + 2)
    crowd = None
    keep = False
    events = {}  # "PAUSE" -> [delays]
    click_to_lead = []
    try:
        began = now_ms()
        crowd = Crowd(build, broker, followers, folder)
        crowd.launch()
        crowd.wait("waiting for every room to connect", lambda: crowd.all_linked_after(0), 180)
        linked_s = (now_ms() - began) / 1e3
        crowd.lead_window()
        time.sleep(3)  # each room's first clock-offset round, 5 probes 200 ms apart

        def click(button, phase):
            at = crowd.click(button)
            lead_ms = lead_state_after(crowd, phase, at)
            click_to_lead.append(lead_ms - at)
            crowd.wait(f"waiting for every room to show {phase}",
                       lambda: crowd.all_show_after(phase, lead_ms), 30)
            events.setdefault(button if phase != "running" or button == "START" else "RESUME",
                              []).extend(reach(crowd, phase, lead_ms))

        click("START", "running")
        counting_from = now_ms()
        pids = {n: p.pid for n, p in crowd.processes.items()}
        cpu_before = {n: cpu_seconds(pid)[1] for n, pid in pids.items()}
        time.sleep(count_seconds)
        cpu = {n: (cpu_seconds(pid)[1] - cpu_before[n]) * 60 / count_seconds
               for n, pid in pids.items()}
        rss = {n: memory_mb(pid) for n, pid in pids.items()}
        client_rss = [library_rss_mb(pids[n]) for n in crowd.quiet + crowd.singles]
        counting_to = now_ms()
        for _ in range(rounds):
            click("PAUSE", "paused")
            time.sleep(1.5)
            click("PAUSE", "running")  # the same button, now RESUME
            time.sleep(1.5)
        click("RESET", "set")
        time.sleep(1.5)
        click("START", "running")
        time.sleep(2.5)

        # A broker crash mid-exam, a PAUSE given while it is down, and the
        # broker back 3 s later.
        broker.ask("kill")
        killed = now_ms()
        time.sleep(1.5)
        pause_at = crowd.click("PAUSE")
        lead_state_after(crowd, "paused", pause_at)
        time.sleep(1.5)
        broker.ask("start")
        # A room may connect between the broker's "running" and this stamp,
        # so what came after the kill counts, measured from the stamp.
        back = now_ms()
        crowd.wait("waiting for every room to reconnect",
                   lambda: crowd.all_linked_after(killed), 90)
        relinked = [max(r[0] for r in crowd.rows(n) if r[1] == "link" and r[2] == "up") - back
                    for n in crowd.names]
        crowd.wait("waiting for every room to show the PAUSE given while the broker was down",
                   lambda: crowd.all_show_after("paused", killed), 90)
        restored = reach(crowd, "paused", killed)
        restored = [d - (back - killed) for d in restored]
        lead_relinked = max(r[0] for r in crowd.rows("lead")
                            if r[1] == "link" and r[2] == "up") - back
        plain, shifted, late = spread(crowd, counting_from, counting_to)
    except Exception:
        keep = True
        print(f"exam bench: the windows' logs are kept in {folder}", flush=True)
        raise
    finally:
        if crowd:
            crowd.stop_all()
        broker.close()
        if not keep:
            shutil.rmtree(folder, ignore_errors=True)
    load_after = os.getloadavg()

    report.section(f"Exam link: 1 lead (Xvfb, xdotool) and {followers} followers (offscreen), "
                   f"{len(crowd.shifted)} with shifted clocks ({', '.join(sorted(set(SHIFTS.values())))} s), "
                   f"one local Mosquitto over TLS; load average {load_before[0]:.2f} before, "
                   f"{load_after[0]:.2f} after (shared 2-core machine)")
    report.row("all followers connected after start (s)", fmt(linked_s, 1))
    report.row(f"spread of the second over {count_seconds} s, follower − lead as a size: "
               f"p50 / p99 / max (ms)", "", "", "p99 ≤ 15, max ≤ 25")
    both = [abs(d) for d in plain + shifted]
    percentiles_row(report, f"  all followers ({len(both)} steps)", both,
                    "p99 ≤ 15, max ≤ 25", 15, 25)
    percentiles_row(report, f"  true clocks ({len(plain)} steps)", [abs(d) for d in plain], "—")
    percentiles_row(report, f"  shifted clocks ({len(shifted)} steps)",
                    [abs(d) for d in shifted], "—")
    if both:
        report.row("  follower − lead, signed median (ms)",
                   fmt(statistics.median(plain + shifted), 1))
    # Many rooms late on the same second point at the machine (a stall of
    # all processes), one room at a time at that room.
    report.row("  steps over 15 ms apart; on how many different seconds",
               f"{len(late)}; {len(set(late))}")
    everything = [d for ds in events.values() for d in ds]
    percentiles_row(report, f"click reaching the displays, all {len(everything)}: p50 / p99 / max "
                    f"(ms)", everything, "p99 ≤ 50", 50)
    for name, ds in events.items():
        percentiles_row(report, f"  {name} ({len(ds)})", ds, "—")
    report.row("  before it: xdotool start to the lead's handler, median (ms)",
               fmt(statistics.median(click_to_lead), 1))
    def mean(table, names, part=None):
        return statistics.mean(table[n] if part is None else table[n][part] for n in names)
    f_cpu, s_cpu = mean(cpu, crowd.quiet), mean(cpu, crowd.singles)
    report.row(f"CPU counting, {count_seconds} s, mean of 2 (s per 60 s): "
               "follower without log / single timer", fmt(f_cpu, 3), fmt(s_cpu, 3),
               "≤ 1.1 × single timer", f_cpu <= 1.1 * s_cpu)
    report.row("  ratio to the single timer", fmt(f_cpu / s_cpu), "1.00", "≤ 1.10")
    logged = [cpu[n] for n in crowd.names]
    report.row("  followers with the log, median / max; lead",
               f"{fmt(statistics.median(logged), 3)} / {fmt(max(logged), 3)}; "
               f"{fmt(cpu['lead'], 3)}")
    f_rss, s_rss = mean(rss, crowd.quiet, 0), mean(rss, crowd.singles, 0)
    report.row("RSS, mean of 2 (MB): follower / single timer", fmt(f_rss, 1), fmt(s_rss, 1),
               "≤ single timer + 4", f_rss <= s_rss + 4)
    report.row("  private pages (USS), mean of 2 (MB)", fmt(mean(rss, crowd.quiet, 2), 1),
               fmt(mean(rss, crowd.singles, 2), 1))
    report.row("  of the RSS, libmosquitto + libssl + libcrypto, mean of 2 (MB)",
               fmt(statistics.mean(client_rss[:2]), 1), fmt(statistics.mean(client_rss[2:]), 1))
    report.row("  RSS of the followers with the log, max; lead (MB)",
               f"{fmt(max(rss[n][0] for n in crowd.names), 1)}; {fmt(rss['lead'][0], 1)}")
    report.row("broker killed, PAUSE on the lead, broker back 3 s later:", "", "",
               "reconnect back-off 1 s doubling to 30 s, ±20 %")
    percentiles_row(report, "  followers reconnected after the restart p50/p99/max (ms)",
                    relinked, "—")
    report.row("  lead reconnected after the restart (ms)", fmt(lead_relinked, 0))
    percentiles_row(report, "  followers showing the PAUSE p50/p99/max (ms)", restored, "—")
    report.row("  all followers right again after the restart (s)", fmt(max(restored) / 1e3, 2))
