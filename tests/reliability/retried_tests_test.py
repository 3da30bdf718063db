"""scripts/retried-tests on a CTest log of a run with one retry: the test that
passed on its second try is named with its first failure's last lines; a
test that failed both tries, one that passed at once, and one that could not
run are not."""

import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

script, log = sys.argv[1], sys.argv[2]
with tempfile.TemporaryDirectory() as build:
    folder = Path(build) / "Testing" / "Temporary"
    folder.mkdir(parents=True)
    shutil.copy(log, folder / "LastTest.log")
    out = subprocess.run([sys.executable, script, build, "2"], capture_output=True, text=True,
                         check=True).stdout
    empty = Path(build) / "empty"
    (empty / "Testing" / "Temporary").mkdir(parents=True)
    (empty / "Testing" / "Temporary" / "LastTest.log").write_text("Start testing\nEnd testing\n")
    none = subprocess.run([sys.executable, script, str(empty)], capture_output=True, text=True,
                          check=True).stdout

expected = """Retried tests: 1 passed only on the second try
--- flaky: the first try's last 2 lines

    FAILED: waited 30s for frame=blue
"""
failures = []
if out != expected:
    failures.append(f"with a retry:\n{out}\nwanted:\n{expected}")
if not none.startswith("Retried tests: none"):
    failures.append(f"without a retry:\n{none}")
print("\n".join(failures) or "ok")
sys.exit(1 if failures else 0)
