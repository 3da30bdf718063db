#!/usr/bin/python3
"""The office's Rooms window as a screen reader reads it, through AT-SPI:
prints one line per room, its cells joined by " | " (room, online, shows,
clock offset, last heard, version). The office must run with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on the session bus in
DBUS_SESSION_BUS_ADDRESS.

usage: rooms_reader.py"""

import os
import sys

# The timer's application on the AT-SPI bus, found as the accessibility test
# finds it.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "accessibility"))
from atspi_dump import Atspi, find_app  # noqa: E402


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


def main():
    if len(sys.argv) != 1:
        sys.exit(__doc__)
    table = find_table(find_app(20))
    if table is None:
        sys.exit("no table named 'Rooms' on the AT-SPI bus")
    cells = table.get_table_iface()
    for row in range(cells.get_n_rows()):
        print(" | ".join(cells.get_accessible_at(row, column).get_name()
                         for column in range(cells.get_n_columns())))


if __name__ == "__main__":
    main()
