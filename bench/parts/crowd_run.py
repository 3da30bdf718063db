"""The exam link at a district's scale: the exam office and 500 rooms as the
program's own exam_link sessions without windows (bench/link_crowd.cpp), on
one private Mosquitto over TLS on loopback (bench/exam_broker.sh, which sets
it up with tests/exam/broker.sh and one account per room).

The office runs in a process of its own, so its CPU is its own; the rooms
run in processes of ROOMS_PER_PROCESS beside it. Every session has its own simulated clock
(bench/crowd_clock.h): an offset from a second to four hours either way and
a drift of up to ±100 ppm, the office's too. Both processes know every
clock, so each room's view of the office's time can be put back into true
time (this machine's UTC clock, the same in every process) and compared.

What happens, in order: the office connects; the rooms connect one every
STAGGER_MS and measure their clock offsets; the office publishes a run; a
few more rooms join while it runs; a steady stretch of counting (CPU, and
each room's error every second); PAUSE and RESUME; the broker killed -9 and
started again on its ports; the run's end.
"""

import math
import time

from kit import Broker, cpu_seconds

from .crowd_sides import Side, open_files, open_files_limit

EXAM = "crowd"
SEED = 1  # chooses the clocks; the same seed, the same clocks
STAGGER_MS = 20  # between two rooms' first connections
END_LIMIT_MS = 5  # a room's end this close to the office's is right
RUN_MINUTES = 4  # the run as set; it ends run_s after it starts
PAUSES = 5  # PAUSE and RESUME, so many times
# Three descriptors a room (libmosquitto's socket and its wake-up pair),
# all below 1024 in each process.
ROOMS_PER_PROCESS = 250


def true_ms():
    return time.time() * 1e3  # CLOCK_REALTIME, the true time of the sessions' stamps


class Run:
    """The scenario, step by step; what it saw stays on the object."""

    def __init__(self, build, rooms, quick, folder, settings=()):
        self.program = str(build / "bench/link_crowd")
        self.rooms, self.folder, self.settings = rooms, folder, settings
        self.steady_s = 20 if quick else 60
        # Long enough for the steady stretch, PAUSE and RESUME and the
        # broker's restart to fall inside the run, and its end after them.
        self.run_s = self.steady_s + 150
        self.late = max(1, rooms // 50)  # rooms that join the running exam
        self.first = rooms - self.late
        self.names = [f"bench{i:02d}" for i in range(1, rooms + 1)]
        self.first_names = self.names[:self.first]
        self.late_names = self.names[self.first:]
        self.times = {}
        self.figures = {}

    def start(self):
        began = time.monotonic()
        self.broker = Broker(self.rooms, self.settings)
        self.times["broker set-up (s)"] = time.monotonic() - began
        self.broker_pid = self.broker.pid()
        epoch = true_ms()
        common = ["--broker", self.broker.url, "--ca-file", self.broker.ca_file,
                  "--accounts", str(self.broker.accounts), "--seed", str(SEED),
                  "--epoch", f"{epoch:.3f}", "--exam", EXAM]
        self.office = Side([[self.program, "--office", *common]], [self.folder / "office.log"])
        self.office.wait("waiting for the office to connect", lambda: self.office.kinds["link"], 30)
        self.office_up = true_ms()
        parts = math.ceil(self.rooms / ROOMS_PER_PROCESS)
        ranges = [(1 + i * self.rooms // parts, (i + 1) * self.rooms // parts)
                  for i in range(parts)]
        self.crowd = Side([[self.program, "--rooms", f"{a}-{b}", *common] for a, b in ranges],
                          [self.folder / f"rooms{i + 1}.log" for i in range(parts)])

    def up(self, name):
        line = self.crowd.latest.get(("link", name))
        return line is not None and line[2] == "up"

    def connect_rooms(self, first, last):
        """One room every STAGGER_MS across the processes: each process its
        own rooms, STAGGER_MS × processes apart, the processes' turns
        interleaved."""
        parts = len(self.crowd.processes)
        for i in range(parts):
            self.crowd.send(f"connect {first} {last} {STAGGER_MS * parts}", i)
            time.sleep(STAGGER_MS / 1e3)

    def connect(self):
        began = true_ms()
        self.connect_rooms(1, self.first)
        budget = 60 + self.first * STAGGER_MS / 1e3
        self.crowd.wait("waiting for the rooms to connect",
                        lambda: all(self.up(n) for n in self.first_names), budget)
        self.figures["connected"] = (true_ms() - began) / 1e3
        # The run starts without the rooms that have none after two minutes.
        self.crowd.wait("waiting for the rooms' first clock offsets",
                        lambda: all(("offset", n) in self.crowd.latest for n in self.first_names),
                        120, fail=False)
        self.figures["offsets"] = (true_ms() - began) / 1e3
        self.figures["with offsets"] = sum(1 for n in self.first_names
                                           if ("offset", n) in self.crowd.latest)

    def published(self, phase, since):
        found = []

        def seen():
            found[:] = [r for r in self.office.kinds["published"]
                        if r[1] == phase and float(r[2]) >= since]
            return bool(found)
        self.office.wait(f"waiting for the office to publish {phase}", seen, 10)
        return found[0]

    def all_show(self, phase, since, names):
        def done():
            for n in names:
                line = self.crowd.latest.get(("state", n))
                if line is None or line[2] != phase or float(line[3]) < since:
                    return False
            return True
        self.crowd.wait(f"waiting for every room to show {phase}", done, 30)

    def reach(self, phase, since):
        """Each room's first stateArrived of the phase after `since`, minus it."""
        first = {}
        for r in self.crowd.rows("state"):
            if r[2] == phase and float(r[3]) >= since and r[1] not in first:
                first[r[1]] = float(r[3]) - since
        return first

    def run_exam(self):
        # The office publishes once it has heard the broker's retained state.
        time.sleep(max(0.0, (self.office_up + 1500 - true_ms()) / 1e3))
        asked = true_ms()
        self.office.send(f"run {RUN_MINUTES} {self.run_s}")
        self.run_line = self.published("running", asked)
        self.connect_rooms(self.first + 1, self.rooms)
        self.all_show("running", float(self.run_line[2]), self.first_names)
        time.sleep(5)

    def steady(self):
        pids = {"office": self.office.pids, "broker": [self.broker_pid], "rooms": self.crowd.pids}

        def used():
            return {n: [sum(c) for c in zip(*(cpu_seconds(p) for p in ps))]
                    for n, ps in pids.items()}
        before = used()
        saves = self.database_saves()
        began = time.monotonic()
        self.steady_from = true_ms()
        for k in range(self.steady_s):
            time.sleep(max(0.0, began + k + 0.5 - time.monotonic()))
            self.crowd.sample(f"steady{k}")
        time.sleep(max(0.0, began + self.steady_s - time.monotonic()))
        after = used()
        self.steady_to = true_ms()
        self.saves = self.database_saves() - saves
        per_minute = 60 / (time.monotonic() - began)
        self.cpu = {n: ((after[n][0] - before[n][0]) * per_minute,
                        (after[n][1] - before[n][1]) * per_minute) for n in pids}
        self.files = {"rooms": max(open_files(p) for p in self.crowd.pids),
                      "broker": open_files(self.broker_pid),
                      "broker limit": open_files_limit(self.broker_pid),
                      "rooms limit": open_files_limit(self.crowd.pids[0])}

    def database_saves(self):
        """How often the broker has written its whole database to disk."""
        log = self.broker.accounts.parent / "mosquitto.log"
        return log.read_text(errors="replace").count("Saving in-memory database")

    def pause_and_resume(self):
        """PAUSE and RESUME a few times, some seconds apart: the rooms' probe
        rounds come in bursts once a minute, and a state published during
        one waits behind them."""
        self.pauses, self.resumes = [], []
        for _ in range(PAUSES):
            asked = true_ms()
            self.office.send("pause")
            self.pauses.append(float(self.published("paused", asked)[2]))
            self.all_show("paused", self.pauses[-1], self.names)
            time.sleep(2)
            asked = true_ms()
            self.office.send("resume")
            self.run_line = self.published("running", asked)
            self.resumes.append(float(self.run_line[2]))
            self.all_show("running", self.resumes[-1], self.names)
            time.sleep(2)

    def restart_broker(self):
        self.crowd.sample("before-kill", wait=True)
        self.crowd.send(f"watch {END_LIMIT_MS}")
        time.sleep(0.2)
        self.broker.ask("kill")
        self.kill_at = true_ms()
        self.broker.ask("start")
        self.back_at = true_ms()
        self.all_right = self.crowd.wait(
            "waiting for every room to be right again",
            lambda: all(("right", n) in self.crowd.latest for n in self.names), 30, fail=False)
        self.crowd.sample("after-restart")
        self.office.send(f"heard {self.back_at:.3f}")
        self.office.wait("waiting for the office's count", lambda: self.office.kinds["heard"], 10)

    def run_to_end(self):
        end_true = float(self.run_line[4])
        k = 0
        while true_ms() < end_true - 1500:
            time.sleep(1)
            self.crowd.sample(f"tail{k}")
            k += 1
        time.sleep(max(0.0, (end_true - true_ms()) / 1e3))
        self.crowd.sample("end", wait=True)
        taken = [float(r[2]) for r in self.crowd.rows("sampled") if r[1] == "end"]
        self.end_sample_late_ms = max(taken) - end_true

    def close(self):
        for side in ("crowd", "office"):
            if hasattr(self, side):
                getattr(self, side).close()
        if hasattr(self, "broker"):
            self.broker.close()
        self.warnings = sum(log.read_text().count("exam link: ignored")
                            for log in self.folder.glob("rooms*.log"))
