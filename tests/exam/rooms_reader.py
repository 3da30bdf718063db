#!/usr/bin/python3
"""The office's Rooms window as a screen reader reads it, through AT-SPI:
prints one line per room, its cells joined by " | " (room, online, shows,
clock offset, last heard, version). The office must run with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on the session bus in
DBUS_SESSION_BUS_ADDRESS.

usage: rooms_reader.py"""

import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

APP_NAME = "Talvenor Countdown"
warnings.filterwarnings("ignore", category=DeprecationWarning)


def find_table(node, depth=0):
    if node is None or depth > 12:
        return None
    if node.get_role() == Atspi.Role.TABLE and node.get_name() == "Rooms":
        return node
    for i in range(node.get_child_count()):
        found = find_table(node.get_child_at_index(i), depth + 1)
        if found is not None:
            return found
    return None


def rooms_table(seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_name() == APP_NAME:
                table = find_table(app)
                if table is not None:
                    return table
        time.sleep(0.2)
    return None


def main():
    if len(sys.argv) != 1:
        sys.exit(__doc__)
    table = rooms_table(20)
    if table is None:
        sys.exit("no table named 'Rooms' on the AT-SPI bus")
    cells = table.get_table_iface()
    for row in range(cells.get_n_rows()):
        print(" | ".join(cells.get_accessible_at(row, column).get_name()
                         for column in range(cells.get_n_columns())))


if __name__ == "__main__":
    main()
