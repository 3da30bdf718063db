#!/usr/bin/env python3
"""Runs every benchmark of the timer and prints each figure beside its
reference and its target. scripts/bench builds the programs and calls this.

Each program under test gets an Xvfb screen of its own, so programs measured
side by side never share an X server. The reference is bench/reference_clock:
the least a Qt program of this design does (a 10 ms poll, six labels
repainted once a second).

The parts are in bench/parts/, what they share in bench/kit.py; this file only
lists them. The start-up time line is a finished investigation
(bench/investigations/), run by its name only.

usage: run_benchmarks.py BUILD_DIR [--quick] [--markdown FILE] [--only PARTS]
                         [--followers N] [--rooms N] [--broker-setting LINE]
--quick shortens every run for trying the script out; its figures are too few
for the record (fewer than 120 steps, 20 s of CPU).
"""

import argparse
from pathlib import Path

from investigations import startup_timeline
from kit import Report, machine
from parts import counting, crowd, engine, exam, page, startup, steps


def page_part(report, build, args):
    page.report_page(report, 20 if args.quick else 60)
    page.report_page_vs_window(report, build, 10 if args.quick else 30)


# (name, what runs it, among all), in the order they run.
PARTS = [
    ("engine", lambda report, build, args: engine.report_engine(report, build), True),
    ("steps", lambda report, build, args:
        steps.report_steps(report, build, 1 if args.quick else 2, loaded=False), True),
    ("loaded", lambda report, build, args:
        steps.report_steps(report, build, 1 if args.quick else 2, loaded=True), True),
    ("cpu", lambda report, build, args:
        counting.report_cpu(report, build, 20 if args.quick else 60), True),
    ("memory", lambda report, build, args: counting.report_memory(report, build, 10), True),
    ("startup", lambda report, build, args:
        startup.report_startup(report, build, 3 if args.quick else 9), True),
    # Asked for by name only: it needs root and perf.
    ("timeline", lambda report, build, args:
        startup_timeline.report_timeline(report, build, 3 if args.quick else 9), False),
    ("exam", lambda report, build, args:
        exam.report_exam(report, build, args.followers, args.quick), True),
    ("crowd", lambda report, build, args:
        crowd.report_crowd(report, build, args.rooms, args.quick, args.broker_setting), True),
    ("page", page_part, True),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", type=Path)
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--markdown", type=Path)
    parser.add_argument("--only",
                        help="comma-separated: "
                             + ",".join(name for name, _, among_all in PARTS if among_all)
                             + "; " + ", ".join(name for name, _, among_all in PARTS
                                                if not among_all)
                             + " (not among all: root and perf)")
    parser.add_argument("--followers", type=int, default=50,
                        help="rooms following the lead in the exam part (bench/parts/exam.py)")
    parser.add_argument("--rooms", type=int, default=500,
                        help="rooms' sessions in the crowd part (bench/parts/crowd.py)")
    parser.add_argument("--broker-setting", action="append", default=[],
                        help="a line added to the broker's configuration in the crowd part")
    args = parser.parse_args()
    build = args.build.resolve()
    chosen = args.only.split(",") if args.only else \
        [name for name, _, among_all in PARTS if among_all]

    report = Report()
    began = machine()
    print(f"Machine at the start: {began}")
    for name, run, _ in PARTS:
        if name in chosen:
            run(report, build, args)
    ended = machine()
    print(f"\nMachine at the end: {ended}")
    if args.markdown:
        args.markdown.write_text(f"Machine at the start: {began}  \nMachine at the end: {ended}\n"
                                 + report.markdown())


if __name__ == "__main__":
    main()
