#!/usr/bin/python3
"""The timer as a Linux screen reader sees it, through the AT-SPI bus.

Starts the program, prints its accessible tree as AT-SPI reports it, presses
START and PAUSE through AT-SPI actions as an assistive tool would, and prints
the announcements that arrive, as name changes and as a notification that
shows itself. Exits non-zero if the names a screen reader needs are missing.

Needs a D-Bus session and an X display, for example:
    dbus-run-session -- xvfb-run -a /usr/bin/python3 atspi_dump.py path/to/talvenor-countdown
"""

import os
import subprocess
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

APP_NAME = "Talvenor Countdown"
CLOCK_SET = "30 minutes left"  # the clock's name at start-up

# The older calls kept here work on every at-spi2 release since 2.x.
warnings.filterwarnings("ignore", category=DeprecationWarning)


def pump(seconds):
    """Runs the GLib loop, which delivers AT-SPI events, for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def find_app(seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_name() == APP_NAME:
                return app
        pump(0.2)
    return None


def describe(node):
    line = "%s '%s'" % (node.get_role_name(), node.get_name())
    description = node.get_description()
    if description:
        line += " (%s)" % description
    value = node.get_value_iface()
    if value is not None:
        line += " = %g" % value.get_current_value()
    states = node.get_state_set()
    flags = [name for name, state in (("disabled", Atspi.StateType.ENABLED),
                                      ("hidden", Atspi.StateType.SHOWING))
             if not states.contains(state)]
    if states.contains(Atspi.StateType.FOCUSED):
        flags.append("focused")
    return line + "".join(" " + f for f in flags)


def walk(node, depth, out):
    out.append((depth, node))
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(child, depth + 1, out)


def press(node):
    action = node.get_action_iface()
    for i in range(action.get_n_actions()):
        if action.get_action_name(i).lower() == "press":
            action.do_action(i)
            return
    raise RuntimeError("no press action on " + node.get_name())


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
               QT_ACCESSIBILITY="1")
    program = subprocess.Popen([sys.argv[1]], env=env)
    failures = []
    try:
        app = find_app(20)
        if app is None:
            sys.exit("the program did not appear on the AT-SPI bus")
        pump(1.0)  # the window activates and applies the setting

        nodes = []
        walk(app, 0, nodes)
        print("Accessible tree:")
        for depth, node in nodes:
            print("  " * (depth + 1) + describe(node))

        by_name = {node.get_name(): node for _, node in nodes}
        for name in ("START", "PAUSE", "RESET", "Minutes", CLOCK_SET):
            if name not in by_name:
                failures.append("no element named '%s'" % name)
        clock = by_name.get(CLOCK_SET)
        if clock is not None and clock.get_role() != Atspi.Role.LABEL:
            failures.append("the clock has role '%s'" % clock.get_role_name())
        digits = [n.get_name() for _, n in nodes if n.get_name().isdigit()]
        if digits:
            failures.append("single digits in the tree: %s" % digits)

        heard = []

        def on_event(event):
            if event.source.get_role() == Atspi.Role.NOTIFICATION:
                heard.append((event.type, event.source.get_name()))

        listener = Atspi.EventListener.new(on_event)
        listener.register("object:property-change:accessible-name")
        # What Orca speaks, whatever has the focus.
        listener.register("object:state-changed:showing")
        press(by_name["START"])
        pump(1.5)
        press(by_name["PAUSE"])
        pump(1.0)
        print("Announcements after START and PAUSE:")
        for kind, name in heard:
            print("  %s: %s" % (kind, name))
        if clock is not None:
            print("The clock now: '%s' (%s)" % (clock.get_name(), clock.get_description()))
        for route in ("object:property-change:accessible-name", "object:state-changed:showing"):
            names = [name for kind, name in heard if kind == route]
            if not any("Countdown started, 30 minutes left" in n for n in names):
                failures.append("the start was not announced as " + route)
            if not any("Countdown paused" in n for n in names):
                failures.append("the pause was not announced as " + route)
            if len(names) != 2:
                failures.append("expected 2 announcements as %s, heard %d" % (route, len(names)))
    finally:
        program.terminate()
        program.wait(10)

    for failure in failures:
        print("FAIL: " + failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
