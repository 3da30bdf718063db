"""What the benchmark's parts share: the programs measured and where they are
built, virtual screens, the exam link's broker, the figures of a process
(CPU, memory), percentiles, and the report every figure is written to.

The parts (bench/parts/) import this; it imports none of them.
"""

import math
import os
import platform
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent  # the repository

SCREEN = (1280, 800)
WINDOW = (773, 503)  # both the timer and the reference are this size, centred
START_BUTTON = (592, 346)  # the middle of START, in the window
TITLE = "倒數計時器"


def timer_program(build):
    return build / "app/talvenor-countdown"


def reference_program(build):
    return build / "bench/reference_clock"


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


class Broker:
    """The exam link's private Mosquitto of bench/exam_broker.sh, with an
    account for each of `rooms` rooms."""

    def __init__(self, rooms, settings=()):
        """`settings`: lines added to the school's broker configuration."""
        here = Path(__file__).resolve().parent
        self.process = subprocess.Popen([str(here / "exam_broker.sh"), str(rooms), *settings],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        words = self.process.stdout.readline().split()
        if not words or words[0] != "ready":
            raise RuntimeError("the benchmark's broker did not start")
        self.url, self.ca_file, self.accounts = words[1], words[2], Path(words[3])

    def pid(self):
        self.process.stdin.write("pid\n")
        self.process.stdin.flush()
        return int(self.process.stdout.readline().split()[1])

    def ask(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().strip()
        if answer != "done":
            raise RuntimeError(f"broker {command}: {answer or 'no answer'}")

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.close()  # it cleans up and ends
            try:
                self.process.wait(15)
            except subprocess.TimeoutExpired:
                stop(self.process)


# --- a process's figures -----------------------------------------------------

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


# --- figures and the report --------------------------------------------------

def percentile(values, p):
    """Nearest rank: the smallest value with at least p of the values at or below it."""
    ordered = sorted(values)
    return ordered[max(0, math.ceil(p * len(ordered)) - 1)]


def fmt(value, digits=2):
    return f"{value:.{digits}f}"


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


def machine():
    cpu = next((line.split(":", 1)[1].strip()
                for line in subprocess.run(["lscpu"], capture_output=True, text=True)
                .stdout.splitlines() if line.startswith("Model name")), "?")
    return (f"{cpu}, {os.cpu_count()} cores, Linux {platform.release()}, "
            f"load average {os.getloadavg()[0]:.2f} {os.getloadavg()[1]:.2f} "
            f"{os.getloadavg()[2]:.2f}")
