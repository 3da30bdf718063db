"""The room page: its CPU cost in headless Chromium (bench/room_page_cpu.js,
through the tests' broker of tests/web/run.sh), and its second against the
exam office's window, both read from one screen (bench/page_vs_window.sh)."""

import json
import statistics
import os
import subprocess

from kit import ROOT, fmt, percentile


def report_page(report, seconds):
    env = dict(os.environ, PAGE_BENCH_SECONDS=str(seconds))
    out = subprocess.run(["bash", str(ROOT / "tests/web/run.sh"), str(ROOT / "bench/room_page_cpu.js")],
                         env=env, capture_output=True, text=True, timeout=4 * seconds + 120)
    lines = [line for line in out.stdout.splitlines() if line.startswith("figures ")]
    report.section(f"The room page following a running exam at 1920x1080 in headless Chromium, "
                   f"{seconds} s; CPU of Chromium's processes, % of one core")
    if out.returncode != 0 or not lines:
        report.row("the page's run", f"failed ({out.returncode})", "—", "—", False)
        print(out.stdout[-3000:], out.stderr[-3000:])
        return
    figures = json.loads(lines[0].split(" ", 1)[1])
    report.row("Chromium with the page, beside an empty page", fmt(figures["page"], 2),
               fmt(figures["blank"], 2), "≤ 2", figures["page"] <= 2)
    report.row("the page's own share (the difference)", fmt(figures["page"] - figures["blank"], 2))


def report_page_vs_window(report, build, seconds):
    """Pairs each change of the office's clock on the screen with the page's
    nearest one: how far the page's second lies from the window's."""
    out = subprocess.run(["bash", str(ROOT / "bench/page_vs_window.sh"), str(build), str(seconds)],
                         capture_output=True, text=True, timeout=seconds + 120)
    changes = {"1": [], "2": []}
    for line in out.stdout.splitlines():
        part, at = line.split()
        changes[part].append(float(at))
    report.section(f"The room page's second against the office's window, both read from one "
                   f"Xvfb screen every ~2 ms for {seconds} s (the page in Chromium on the display)")
    office, page = changes["1"], changes["2"]
    if out.returncode != 0 or len(office) < seconds - 2:
        report.row("the run", f"failed ({out.returncode}, {len(office)} office changes)", "—", "—", False)
        print(out.stderr[-3000:])
        return
    gaps = [min(page, key=lambda p: abs(p - o)) - o for o in office] if page else []
    paired = [g for g in gaps if abs(g) < 500]
    report.row("seconds seen changing: office window; page (paired)", f"{len(office)}; {len(paired)}")
    if not paired:
        report.row("page − window", "no pairs", "—", "≤ 50", False)
        return
    size = [abs(g) for g in paired]
    report.row("|page − window| at each second, p50 / p99 / max (ms)",
               f"{statistics.median(size):.1f} / {percentile(size, 0.99):.1f} / {max(size):.1f}",
               "—", "≤ 50", max(size) <= 50 and len(paired) == len(office))
    report.row("page − window, median (ms; positive: the page later)", f"{statistics.median(paired):+.1f}")
