"""Step lateness: the timer's window (bench/window_steps) and the reference
(bench/reference_clock) counting side by side, each on its own screen, idle
or with one core kept busy; the lateness of each second split into the poll's
part and the repaint's, and each minute's end drift."""

import math
import statistics
import subprocess
import time

from kit import Xvfb, fmt, percentile, reference_program, start_busy_core, stop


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
            [str(reference_program(build)), "--start-at", str(start_at + 0.5),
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

