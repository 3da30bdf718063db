"""The engine alone: bench/engine_bench (Google Benchmark) against the 10 ms
poll period the window gives it."""

import subprocess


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
