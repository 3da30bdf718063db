"""The exam link at a district's scale: an office and hundreds of rooms as
the program's own exam_link sessions (bench/link_crowd), run through the
scenario of crowd_run.py and written up by crowd_report.py."""

import os
import shutil
import tempfile
import time
from pathlib import Path

from .crowd_report import write
from .crowd_run import Run
from .crowd_sides import raise_file_limit


def report_crowd(report, build, rooms=500, quick=False, settings=()):
    """`settings`: lines added to the school's broker configuration."""
    limit = raise_file_limit(rooms)
    load_before = os.getloadavg()
    folder = Path(tempfile.mkdtemp(prefix="link-crowd."))
    run = Run(build, rooms, quick, folder, settings)
    keep = False
    began = time.monotonic()
    try:
        run.start()
        run.connect()
        run.run_exam()
        run.steady()
        run.pause_and_resume()
        run.restart_broker()
        run.run_to_end()
    except Exception:
        keep = True
        print(f"link crowd: the sessions' logs are kept in {folder}", flush=True)
        raise
    finally:
        run.close()
        if not keep:
            shutil.rmtree(folder, ignore_errors=True)
    took = time.monotonic() - began
    load_after = os.getloadavg()
    write(report, run, limit, load_before, load_after, took)

