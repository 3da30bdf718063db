#!/usr/bin/python3
"""A timer window's exam-link line as a screen reader reads it, through
AT-SPI: prints the name of the window's status bar (the line as shown). The
window must run with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on the session bus in
DBUS_SESSION_BUS_ADDRESS.

usage: link_reader.py"""

import os
import sys

# The timer's application on the AT-SPI bus, found as the accessibility test
# finds it.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "accessibility"))
from atspi_dump import Atspi, find_app  # noqa: E402


def find_status_bar(node, depth=0):
    if node is None or depth > 12:
        return None
    if node.get_role() == Atspi.Role.STATUS_BAR:
        return node
    for i in range(node.get_child_count()):
        found = find_status_bar(node.get_child_at_index(i), depth + 1)
        if found is not None:
            return found
    return None


def main():
    if len(sys.argv) != 1:
        sys.exit(__doc__)
    line = find_status_bar(find_app(20))
    if line is None:
        sys.exit("no status bar on the AT-SPI bus")
    print(line.get_name())


if __name__ == "__main__":
    main()
