"""The room page's CPU cost in headless Chromium (bench/room_page_cpu.js,
through the tests' broker of tests/web/run.sh)."""

import json
import os
import subprocess
from pathlib import Path

from run_benchmarks import fmt

ROOT = Path(__file__).resolve().parent.parent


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
