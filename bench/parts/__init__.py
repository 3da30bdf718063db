"""The benchmark's parts, one measurement each, every one writing its
sections to the report; bench/run_benchmarks.py lists and runs them."""
