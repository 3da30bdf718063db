#!/usr/bin/env python3
"""A desktop's screen-saver inhibition, played on the session bus for tests.

    fake_screen_saver.py saver|portal LOG [--reply-delay-ms N] [--refuse]

saver:  org.freedesktop.ScreenSaver, Inhibit(application, reason) -> cookie
        and UnInhibit(cookie), as desktops offer it.
portal: org.freedesktop.portal.Desktop with org.freedesktop.portal.Inhibit,
        Inhibit(window, flags, options) -> request object, given back by
        calling Close on that object.

Every call goes to LOG as one line, followed by "active=N", the inhibitions
held now. As real desktops do, the inhibitions of a client that leaves the
bus are dropped ("vanished"). --reply-delay-ms holds back the replies to
Inhibit, as a busy desktop does. The portal names its request after the
caller's handle_token, as the real one does; with --refuse its backend cannot
inhibit: right after the reply it says so with Response(2) on the request and
holds nothing ("Refused" in LOG). Prints "ready" once the name is owned.
"""

import argparse
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

SAVER = "org.freedesktop.ScreenSaver"
PORTAL = "org.freedesktop.portal.Desktop"
PORTAL_INHIBIT = "org.freedesktop.portal.Inhibit"
PORTAL_REQUEST = "org.freedesktop.portal.Request"


class Record:
    def __init__(self, path, bus):
        self.log = open(path, "a", buffering=1)
        self.bus = bus
        self.active = {}  # key -> sender
        self.watched = set()

    def write(self, line):
        self.log.write(f"{line} active={len(self.active)}\n")

    def hold(self, key, sender):
        self.active[key] = sender
        if sender not in self.watched:
            self.watched.add(sender)
            self.bus.watch_name_owner(sender, lambda owner, s=sender: self.gone(s, owner))

    def gone(self, sender, owner):
        if owner:
            return
        dropped = [k for k, s in self.active.items() if s == sender]
        for key in dropped:
            del self.active[key]
        self.write(f"vanished {sender} dropped={len(dropped)}")


def later(delay_ms, reply):
    if delay_ms <= 0:
        reply()
        return

    def once():
        reply()
        return False  # not again

    GLib.timeout_add(delay_ms, once)


class ScreenSaver(dbus.service.Object):
    def __init__(self, bus, record, delay_ms):
        super().__init__(bus, "/org/freedesktop/ScreenSaver")
        self.record = record
        self.delay_ms = delay_ms
        self.next_cookie = 7001

    @dbus.service.method(SAVER, in_signature="ss", out_signature="u",
                         sender_keyword="sender", async_callbacks=("ok", "err"))
    def Inhibit(self, application, reason, sender, ok, err):
        cookie = self.next_cookie
        self.next_cookie += 1
        self.record.hold(cookie, sender)
        self.record.write(f"Inhibit application={application!s} reason={reason!s} cookie={cookie}")
        later(self.delay_ms, lambda: ok(dbus.UInt32(cookie)))

    @dbus.service.method(SAVER, in_signature="u", out_signature="")
    def UnInhibit(self, cookie):
        known = self.record.active.pop(int(cookie), None) is not None
        self.record.write(f"UnInhibit cookie={int(cookie)} known={'yes' if known else 'no'}")


class Request(dbus.service.Object):
    def __init__(self, bus, path, record):
        super().__init__(bus, path)
        self.path = path
        self.record = record

    @dbus.service.signal(PORTAL_REQUEST, signature="ua{sv}")
    def Response(self, code, results):
        pass

    @dbus.service.method(PORTAL_REQUEST, in_signature="", out_signature="")
    def Close(self):
        known = self.record.active.pop(self.path, None) is not None
        self.record.write(f"Close handle={self.path} known={'yes' if known else 'no'}")
        self.remove_from_connection()


class Portal(dbus.service.Object):
    def __init__(self, bus, record, delay_ms, refuse):
        super().__init__(bus, "/org/freedesktop/portal/desktop")
        self.bus = bus
        self.record = record
        self.delay_ms = delay_ms
        self.refuse = refuse
        self.count = 0

    @dbus.service.method(PORTAL_INHIBIT, in_signature="sua{sv}", out_signature="o",
                         sender_keyword="sender", async_callbacks=("ok", "err"))
    def Inhibit(self, window, flags, options, sender, ok, err):
        self.count += 1
        caller = sender.lstrip(":").replace(".", "_")
        token = str(options.get("handle_token", f"t{self.count}"))
        path = f"/org/freedesktop/portal/desktop/request/{caller}/{token}"
        request = Request(self.bus, path, self.record)
        self.record.hold(path, sender)
        reason = options.get("reason", "")
        self.record.write(f"Inhibit flags={int(flags)} reason={reason!s} handle={path}")

        def reply():
            ok(dbus.ObjectPath(path))
            if self.refuse:
                self.record.active.pop(path, None)
                request.Response(dbus.UInt32(2), dbus.Dictionary({}, signature="sv"))
                request.remove_from_connection()
                self.record.write(f"Refused handle={path}")

        later(self.delay_ms, reply)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kind", choices=["saver", "portal"])
    parser.add_argument("log")
    parser.add_argument("--reply-delay-ms", type=int, default=0)
    parser.add_argument("--refuse", action="store_true")
    args = parser.parse_args()

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    record = Record(args.log, bus)
    if args.kind == "saver":
        name = dbus.service.BusName(SAVER, bus, do_not_queue=True)
        service = ScreenSaver(bus, record, args.reply_delay_ms)
    else:
        name = dbus.service.BusName(PORTAL, bus, do_not_queue=True)
        service = Portal(bus, record, args.reply_delay_ms, args.refuse)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del name, service


if __name__ == "__main__":
    sys.exit(main())
