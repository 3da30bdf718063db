"""The crowd part's figures, from what its Run saw, each beside its target.
An end error is a room's end in true time minus the office's: positive, the
room ends late. Sizes are given as p50 / p99 / max, and the signed median after them
in brackets where a bias would show."""

import bisect
import collections
import statistics

from kit import fmt, percentile

from .crowd_run import END_LIMIT_MS, STAGGER_MS

DRIFT_BANDS = ((0, 50), (50, 100), (100, 150), (150, 201))  # |room − office|, ppm


def number(text):
    return None if text == "-" else float(text)


def spread(values, signed=False):
    """p50 / p99 / max of the sizes; with `signed`, the median with its sign after."""
    if not values:
        return "none"
    sizes = [abs(v) for v in values]
    text = (f"{fmt(percentile(sizes, 0.5), 1)} / {fmt(percentile(sizes, 0.99), 1)} / "
            f"{fmt(max(sizes), 1)}")
    return text + f" ({percentile(values, 0.5):+.1f})" if signed else text


def p99_of(values):
    return percentile([abs(v) for v in values], 0.99) if values else float("inf")


def samples(run, prefix):
    """{label: [(room, up, phase, now_error, end_error)]} for labels starting with prefix."""
    found = collections.defaultdict(list)
    for r in run.crowd.rows("sample"):
        if r[1].startswith(prefix):
            found[r[1]].append((r[2], r[3] == "1", r[4], number(r[5]), number(r[6])))
    return found


def clocks(run):
    """{name: (offset ms, drift ppm)}, the office's under "office"."""
    found = {r[1]: (float(r[2]), float(r[3])) for r in run.crowd.rows("clock")}
    office = run.office.rows("clock")[0]
    found["office"] = (float(office[2]), float(office[3]))
    return found


def first_running(run, since):
    """Each room's first Running state after `since`: (time, end error, now error)."""
    first = {}
    for r in run.crowd.rows("state"):
        if r[2] == "running" and float(r[3]) >= since and r[1] not in first:
            first[r[1]] = (float(r[3]), r[5], r[6])
    return first


def offset_changes(run):
    """{room: ([times], [error then])} of every new offset."""
    changes = collections.defaultdict(lambda: ([], []))
    for r in run.crowd.rows("offset"):
        if r[3] != "-":
            changes[r[1]][0].append(float(r[2]))
            changes[r[1]][1].append(float(r[3]))
    return changes


def error_parts(run, found):
    """Each sample's error split in two: the error the offset had when it last
    changed, and what the two clocks' drift has added since (the offset
    stands still between changes while the clocks move apart)."""
    changes = offset_changes(run)
    taken = {r[1]: float(r[2]) for r in run.crowd.rows("sampled")}
    measured, drifted, ages = [], [], []
    for label, rows in found.items():
        for room, _, _, error, _ in rows:
            times, errors = changes.get(room, ([], []))
            i = bisect.bisect_right(times, taken[label]) - 1
            if error is None or i < 0:
                continue
            measured.append(errors[i])
            drifted.append(error - errors[i])
            ages.append((taken[label] - times[i]) / 1e3)
    return measured, drifted, ages


def write(report, run, file_limit, load_before, load_after, took):
    rooms = run.rooms
    clock = clocks(run)
    office_drift = clock["office"][1]
    broker = ("the school's configuration" if not run.settings else
              "the school's configuration with " + "; ".join(run.settings))
    report.section(
        f"Exam link at a district's scale: 1 office and {rooms} rooms (exam_link sessions, no "
        f"windows; the office in one process, the rooms in {len(run.crowd.processes)} more), each "
        f"on a simulated clock (offset 1 s – 4 h either way, drift ±100 ppm; the office's "
        f"{office_drift:+.0f} ppm), one local Mosquitto over TLS ({broker}); load average "
        f"{load_before[0]:.2f} before, {load_after[0]:.2f} after; {took:.0f} s in all")
    report.row(f"broker set-up with {rooms + 5} accounts (s)",
               fmt(run.times["broker set-up (s)"], 1))
    report.row(f"rooms connected, one started every {STAGGER_MS} ms (s)",
               fmt(run.figures["connected"], 1))
    with_offsets = run.figures["with offsets"]
    report.row("  and all with a clock offset (s)", fmt(run.figures["offsets"], 1)
               if with_offsets == run.first else f"{with_offsets} of {run.first} in 120 s")
    write_probes(report, run)
    write_ends(report, run, clock)
    write_pause(report, run)
    write_restart(report, run)
    write_costs(report, run, clock, file_limit)


def write_probes(report, run):
    """The probes' two ways, each reading put into true time: the offset a
    probe gives is off by half the difference of its two ways."""
    stretches = (("while the rooms connect", 0, float(run.office.rows("published")[0][2])),
                 (f"over the steady {run.steady_s} s", run.steady_from, run.steady_to),
                 ("in the 30 s after the broker's restart", run.back_at, run.back_at + 30e3))
    report.row("probes answered: way to the office / way back, p50 / p99 / max (ms)", "")
    for name, since, until in stretches:
        ways = [(float(r[3]), float(r[4])) for r in run.crowd.rows("probe")
                if since <= float(r[2]) < until]
        if ways:
            report.row(f"  {name}, {len(ways)}",
                       f"{spread([w[0] for w in ways])}; {spread([w[1] for w in ways])}")


def write_parts(report, run, found):
    measured, drifted, ages = error_parts(run, found)
    report.row("  of it, the offset's error when it last changed", spread(measured, True))
    report.row("  of it, the clocks' drift since that change", spread(drifted, True))
    if ages:
        report.row("  time since that change, p50 / p99 / max (s)", spread(ages))


def write_ends(report, run, clock):
    office_drift = clock["office"][1]
    first = first_running(run, run.office_up)
    sight = {n: v for n, v in first.items() if n in run.first_names and v[1] != "-"}
    ends = [float(v[1]) for v in sight.values()]
    report.row(f"end at first sight: the room's endsAt − offset on its clock, in true time, − "
               f"the office's end, p50 / p99 / max (ms), {len(ends)} rooms", spread(ends, True),
               "—", f"p99 ≤ {END_LIMIT_MS}", p99_of(ends) <= END_LIMIT_MS)
    report.row("  of it, the offset's own error then (a run ending at that moment)",
               spread([float(v[2]) for v in sight.values()], True))
    # What an exact offset would still be off by: the room counts the time
    # left on its own clock, which runs at another rate than the office's.
    first_end = float(run.office.rows("published")[0][4])  # the run's end, true ms
    left_s = statistics.median(first_end - v[0] for v in sight.values()) / 1e3
    report.row(f"  of it, the clocks' drift over the {left_s:.0f} s left (Δdrift × time left)",
               spread([(office_drift - clock[n][1]) * 1e-6 * (first_end - v[0])
                       for n, v in sight.items()], True))

    steady = samples(run, "steady")
    errors = [s[3] for rows in steady.values() for s in rows if s[3] is not None]
    report.row(f"end, had the run ended at each second of the steady {run.steady_s} s, "
               f"p50 / p99 / max (ms), {len(errors)} samples", spread(errors, True), "—",
               f"p99 ≤ {END_LIMIT_MS}", p99_of(errors) <= END_LIMIT_MS)
    write_parts(report, run, steady)
    over = {s[0] for rows in steady.values() for s in rows
            if s[3] is not None and abs(s[3]) > END_LIMIT_MS}
    report.row(f"  rooms over {END_LIMIT_MS} ms at some second", f"{len(over)} of {run.rooms}")
    for low, high in DRIFT_BANDS:
        band = [s[3] for rows in steady.values() for s in rows if s[3] is not None
                and low <= abs(clock[s[0]][1] - office_drift) < high]
        count = sum(1 for n in run.names if low <= abs(clock[n][1] - office_drift) < high)
        report.row(f"  rooms drifting {low}–{min(high, 200)} ppm from the office ({count})",
                   spread(band, True))

    end = samples(run, "end").get("end", [])
    at_end = [s[4] for s in end if s[4] is not None]
    report.row(f"end at the run's end, with the offset each room holds then, p50 / p99 / max "
               f"(ms), {len(at_end)} rooms", spread(at_end, True), "—", f"p99 ≤ {END_LIMIT_MS}",
               p99_of(at_end) <= END_LIMIT_MS)
    write_parts(report, run, {"end": end})
    report.row("  the sample taken after the office's end by (ms)", fmt(run.end_sample_late_ms, 1))


def write_pause(report, run):
    for phase, name, times, target in (("paused", "PAUSE", run.pauses, "p99 ≤ 100"),
                                       ("running", "RESUME", run.resumes, "—")):
        each = [list(run.reach(phase, at).values()) for at in times]
        every = [d for delays in each for d in delays]
        reached = all(len(delays) == run.rooms for delays in each)
        report.row(f"{name}: the office's publishState → each room's stateArrived, "
                   f"{len(times)} times × {run.rooms} rooms, p50 / p99 / max (ms)",
                   spread(every), "—", target,
                   reached and p99_of(every) <= 100 if phase == "paused" else None)
        report.row("  p99 of each time (ms)", ", ".join(fmt(p99_of(d), 0) for d in each))


def write_restart(report, run):
    rooms = run.rooms
    report.row("broker killed (-9) and started again on its ports: accepting clients after (ms)",
               fmt(run.back_at - run.kill_at, 0))
    relinked = {}
    for r in run.crowd.rows("link"):
        if r[2] == "up" and float(r[3]) >= run.kill_at and r[1] not in relinked:
            relinked[r[1]] = (float(r[3]) - run.back_at) / 1e3
    report.row(f"  rooms' link up again after the start, p50 / p99 / max (s), "
               f"{len(relinked)} of {rooms}", spread(list(relinked.values())))
    right = {r[1]: (float(r[2]) - run.back_at) / 1e3 for r in run.crowd.rows("right")}
    before = samples(run, "before-kill").get("before-kill", [])
    right_before = {s[0] for s in before if s[3] is not None and abs(s[3]) <= END_LIMIT_MS}
    again = [right[n] for n in right_before if n in right]
    soon = sum(1 for t in again if t <= 10)
    report.row(f"  rooms right just before the kill (link up, offset, end within "
               f"{END_LIMIT_MS} ms): all right again after the start (s)",
               fmt(max(again), 2) if soon == len(right_before) else
               f"{soon} of {len(right_before)} in 10 s", "—", "≤ 10 s",
               soon == len(right_before))
    if again:
        report.row(f"    p50 / p99 / max (s), {len(again)} right again", spread(again))
    others = [right.get(n) for n in run.names if n not in right_before]
    report.row(f"  rooms over {END_LIMIT_MS} ms before the kill: right within 10 s / later / "
               f"not before the run's end",
               f"{sum(1 for t in others if t is not None and t <= 10)} / "
               f"{sum(1 for t in others if t is not None and t > 10)} / "
               f"{sum(1 for t in others if t is None)} of {len(others)}")
    after = samples(run, "after-restart").get("after-restart", [])
    report.row("  end error when the wait for them ended, p50 / p99 / max (ms)",
               spread([s[3] for s in after if s[3] is not None], True))
    report.row("  the office's list: rooms heard online since the start",
               f"{run.office.rows('heard')[0][1]} of {rooms}")


def write_costs(report, run, clock, file_limit):
    cpu = run.cpu
    report.row(f"CPU over the steady {run.steady_s} s, s per 60 s (schedstat; 10 ms ticks):", "")
    report.row("  the office's process", f"{fmt(cpu['office'][1], 3)}; {fmt(cpu['office'][0], 2)}")
    report.row("  the broker", f"{fmt(cpu['broker'][1], 3)}; {fmt(cpu['broker'][0], 2)}")
    report.row("    its whole database written to disk, times", str(run.saves))
    report.row(f"  the rooms' processes ({run.rooms} sessions); per room",
               f"{fmt(cpu['rooms'][1], 2)}; {fmt(cpu['rooms'][1] / run.rooms * 1e3, 2)} ms")

    late_running = {n for n, v in first_running(run, run.office_up).items()
                    if n in run.late_names and v[0] < run.pauses[0]}
    missing = [n for n in run.late_names if n not in late_running]
    report.row("rooms joining the running exam: showing the run before the PAUSE",
               f"{len(late_running)} of {len(run.late_names)}")
    if missing:
        report.row("  the others' clocks behind the office's by (s)",
                   ", ".join(f"{(clock['office'][0] - clock[n][0]) / 1e3:+.0f}" for n in missing))

    files = run.files
    report.row("open files: rooms' process, broker (their limits; the driver's)",
               f"{files['rooms']}, {files['broker']} ({files['rooms limit']}, "
               f"{files['broker limit']}; {file_limit})")
    report.row("sessions' warnings 'exam link: ignored' in the rooms' log", str(run.warnings))
