#!/usr/bin/python3
"""What a screen reader reads of a timer's exam link, through AT-SPI. The
timer must run with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on the session bus in
DBUS_SESSION_BUS_ADDRESS.

usage: exam_reader.py rooms   the office's Rooms window: one line per room,
                              its cells joined by " | " (room, online, shows,
                              clock offset, last heard, version)
       exam_reader.py link    the window's exam-link line as shown (the name
                              of its status bar)"""

import os
import sys

# The timer's application on the AT-SPI bus, found as the accessibility test
# finds it.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "accessibility"))
from atspi_dump import Atspi, find_app  # noqa: E402


def find(node, wanted, depth=0):
    if node is None or depth > 12:
        return None
    if wanted(node):
        return node
    for i in range(node.get_child_count()):
        found = find(node.get_child_at_index(i), wanted, depth + 1)
        if found is not None:
            return found
    return None


def rooms(app):
    table = find(app, lambda n: n.get_role() == Atspi.Role.TABLE and n.get_name() == "Rooms")
    if table is None:
        sys.exit("no table named 'Rooms' on the AT-SPI bus")
    cells = table.get_table_iface()
    for row in range(cells.get_n_rows()):
        print(" | ".join(cells.get_accessible_at(row, column).get_name()
                         for column in range(cells.get_n_columns())))


def link(app):
    line = find(app, lambda n: n.get_role() == Atspi.Role.STATUS_BAR)
    if line is None:
        sys.exit("no status bar on the AT-SPI bus")
    print(line.get_name())


def main():
    readers = {"rooms": rooms, "link": link}
    if len(sys.argv) != 2 or sys.argv[1] not in readers:
        sys.exit(__doc__)
    readers[sys.argv[1]](find_app(20))


if __name__ == "__main__":
    main()
