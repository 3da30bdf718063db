#!/usr/bin/python3
"""The hall view of the built program, its clock set by libfaketime to
09:00:00 UTC on 15 January 2027, read through the AT-SPI bus as a screen
reader reads it: the centre, the title, the date, the time of day, the start
and each paper's row with its finishes (standard and 25 % extra time) and its
time left in words, all from the same moment of START.

    dbus-run-session -- xvfb-run -a /usr/bin/python3 hall_atspi.py PROGRAM FAKETIME_LIB
"""

import os
import re
import subprocess
import sys

# The accessibility tests' own bus helpers: the GLib loop and the program's
# application on the bus.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "accessibility"))
from atspi_dump import find_app, pump  # noqa: E402


def names(node, out):
    out.append(node.get_name())
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            names(child, out)
    return out


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    program, faketime = sys.argv[1:]
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
               QT_ACCESSIBILITY="1", TZ="UTC", LANG="C.UTF-8", LD_PRELOAD=faketime,
               FAKETIME="@2027-01-15 09:00:00", FAKETIME_DONT_FAKE_MONOTONIC="1")
    process = subprocess.Popen(
        [program, "--hall", "--start", "--title", "Summer finals", "--centre", "Centre 12345",
         "--paper", "Mathematics=90", "--paper", "Physics=105", "--extra-time", "25"], env=env)
    failures = []
    try:
        app = find_app(30)
        if app is None:
            sys.exit("the program did not appear on the AT-SPI bus")
        pump(1.5)
        shown = names(app, [])
        print("Names on the bus:")
        for name in shown:
            if name:
                print("  " + name)

        def one(pattern):
            found = [n for n in shown if re.fullmatch(pattern, n)]
            if len(found) != 1:
                failures.append("want one name matching %r, found %s" % (pattern, found))
                return None
            return re.fullmatch(pattern, found[0])

        for fixed in ("Centre 12345", "Summer finals", "Friday, 15 January 2027"):
            one(re.escape(fixed))
        now = one(r"09:00:(\d\d)")
        started = one(r"Started 09:00:(\d\d)")
        if now and started and not int(started.group(1)) <= int(now.group(1)) <= 20:
            failures.append("the time of day %s before the start %s" % (now.group(0), started.group(0)))
        if started:
            s = int(started.group(1))
            at = lambda h, m, sec: "%02d:%02d:%02d" % (h, m + (sec + s) // 60, (sec + s) % 60)
            one(re.escape("Mathematics, finish %s, +25 %% %s, " % (at(10, 30, 0), at(10, 52, 30)))
                + r"1 hour 29 minutes \d+ seconds left")
            one(re.escape("Physics, finish %s, +25 %% %s, " % (at(10, 45, 0), at(11, 11, 15)))
                + r"1 hour 44 minutes \d+ seconds left")
    finally:
        process.terminate()
        process.wait(10)
    for failure in failures:
        print("FAIL: " + failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
