#!/usr/bin/env python3
"""The user's keyboard on a headless KWin session, for the Wayland tests.

Presses keys through a RemoteDesktop portal session of its own (no app id;
the session allows remote control for it beforehand). KWin has no input API
of its own on the bus, and a key sent this way goes through the compositor's
real keyboard path, where the global shortcuts are matched.

  kde-hand.py STEP...
    key:EVDEV_CODE   sleep:SECONDS
"""
import sys
import time

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

PORTAL = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
REMOTE = "org.freedesktop.portal.RemoteDesktop"
KEYBOARD = 1


class Portal:
    def __init__(self):
        dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
        self.bus = dbus.SessionBus()
        self.remote = dbus.Interface(self.bus.get_object(PORTAL, PORTAL_PATH), REMOTE)
        self.sender = self.bus.get_unique_name()[1:].replace(".", "_")
        self.tokens = 0

    def request(self, method, *args, options):
        """Calls a portal method and waits for its Response: (code, results)."""
        self.tokens += 1
        token = f"hand{self.tokens}"
        path = f"{PORTAL_PATH}/request/{self.sender}/{token}"
        loop = GLib.MainLoop()
        answer = []

        def on_response(code, results):
            answer.append((int(code), results))
            loop.quit()

        match = self.bus.add_signal_receiver(on_response, "Response", "org.freedesktop.portal.Request",
                                             PORTAL, path)
        getattr(self.remote, method)(*args, dict(options, handle_token=token))
        GLib.timeout_add_seconds(20, loop.quit)
        loop.run()
        match.remove()
        if not answer or answer[0][0] != 0:
            sys.exit(f"{method}: {answer or 'no answer'}")
        return answer[0][1]

    def keyboard_session(self):
        created = self.request("CreateSession", options={"session_handle_token": "hand"})
        session = dbus.ObjectPath(created["session_handle"])
        self.request("SelectDevices", session, options={"types": dbus.UInt32(KEYBOARD)})
        self.request("Start", session, "", options={})
        return session


def main(steps):
    portal = Portal()
    session = portal.keyboard_session()
    for step in steps:
        name, _, value = step.partition(":")
        if name == "key":
            code = dbus.Int32(int(value))
            portal.remote.NotifyKeyboardKeycode(session, {}, code, dbus.UInt32(1))
            time.sleep(0.05)
            portal.remote.NotifyKeyboardKeycode(session, {}, code, dbus.UInt32(0))
            time.sleep(0.1)
        elif name == "sleep":
            time.sleep(float(value))
        else:
            sys.exit(f"unknown step {step}")
        print(step, flush=True)


if __name__ == "__main__":
    main(sys.argv[1:])
