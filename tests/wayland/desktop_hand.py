#!/usr/bin/env python3
"""The user's hand on a headless GNOME session, for the Wayland tests.

Moves the pointer, clicks and presses keys through mutter's own remote
desktop D-Bus API (not the portals Tavori uses), and answers the desktop's
consent dialogs the way a user would, by clicking them.

  desktop_hand.py STEP...
    move:X,Y   click:X,Y   key:EVDEV_CODE[+CODE...]   type:DIGITS   sleep:SECONDS
    allow-remote-desktop | refuse-remote-desktop | allow-shortcuts
"""
import subprocess
import sys
import time

import dbus

MUTTER_RD = "org.gnome.Mutter.RemoteDesktop"
MUTTER_SC = "org.gnome.Mutter.ScreenCast"
# GNOME 48 centres the portal dialogs on the monitor less its 32 px top bar;
# the controls' offsets from that centre at 1280x800.
TOP_BAR = 32
SWITCH = (255, -145)   # "Allow Remote Interaction", off at first
SHARE = (281, -227)    # "Share"
CANCEL = (-281, -227)  # "Cancel"
ADD = (200, -163)      # "Add" in "Add Keyboard Shortcuts"
DIALOG_DRAWN = 5.0     # seconds from the request to a dialog ready for clicks, on a loaded machine
EVDEV_DIGITS = {str(n): 1 + n for n in range(1, 10)} | {"0": 11}     # seconds from the request to a dialog ready for clicks


class Hand:
    def __init__(self):
        bus = dbus.SessionBus()
        rd = dbus.Interface(bus.get_object(MUTTER_RD, "/org/gnome/Mutter/RemoteDesktop"), MUTTER_RD)
        session_path = rd.CreateSession()
        session = bus.get_object(MUTTER_RD, session_path)
        self.session = dbus.Interface(session, MUTTER_RD + ".Session")
        session_id = session.Get(MUTTER_RD + ".Session", "SessionId",
                                 dbus_interface="org.freedesktop.DBus.Properties")
        sc = dbus.Interface(bus.get_object(MUTTER_SC, "/org/gnome/Mutter/ScreenCast"), MUTTER_SC)
        cast = dbus.Interface(bus.get_object(MUTTER_SC, sc.CreateSession({"remote-desktop-session-id": session_id})),
                              MUTTER_SC + ".Session")
        # Absolute motion needs a stream of the monitor.
        self.stream = cast.RecordMonitor("", {"cursor-mode": dbus.UInt32(2)})
        self.session.Start()
        time.sleep(0.5)
        self.centre = (640, TOP_BAR + (800 - TOP_BAR) // 2)
        # Mutter drops the button events of a fresh session that has not moved yet.
        self.move(5, 400)

    def move(self, x, y):
        self.session.NotifyPointerMotionAbsolute(self.stream, float(x), float(y))
        time.sleep(0.05)

    def click(self, x, y):
        self.move(x, y)
        self.session.NotifyPointerButton(272, True)
        time.sleep(0.03)
        self.session.NotifyPointerButton(272, False)
        time.sleep(0.15)

    def keys(self, codes):
        """Presses the keys in order and lets them go in reverse: one chord."""
        for code in codes:
            self.session.NotifyKeyboardKeycode(dbus.UInt32(code), True)
            time.sleep(0.05)
        for code in reversed(codes):
            self.session.NotifyKeyboardKeycode(dbus.UInt32(code), False)
        time.sleep(0.1)

    def type(self, digits):
        for digit in digits:
            self.keys([EVDEV_DIGITS[digit]])

    def dialog_click(self, offset):
        self.click(self.centre[0] + offset[0], self.centre[1] + offset[1])


class DialogRequests:
    """Watches the session bus for the portal front end asking its GNOME
    backend to show a dialog; started before the program that causes it."""

    def __init__(self):
        self.monitor = subprocess.Popen(
            ["dbus-monitor", "--session", "type='method_call',path='/org/freedesktop/portal/desktop'"],
            stdout=subprocess.PIPE, text=True)

    def close(self):
        self.monitor.kill()
        self.monitor.wait()

    def wait_for(self, interface, member):
        wanted = f"interface=org.freedesktop.impl.portal.{interface}; member={member}"
        for line in self.monitor.stdout:
            if wanted in line:
                return True
        return False


def main(steps):
    requests = DialogRequests() if any(s.startswith(("allow", "refuse")) for s in steps) else None
    try:
        play(steps, requests)
    finally:
        if requests:
            requests.close()


def play(steps, requests):
    hand = Hand()
    for step in steps:
        name, _, value = step.partition(":")
        if name == "move":
            hand.move(*map(int, value.split(",")))
        elif name == "click":
            hand.click(*map(int, value.split(",")))
        elif name == "key":  # evdev codes, "29+30" for ctrl+a
            hand.keys([int(code) for code in value.split("+")])
        elif name == "type":
            hand.type(value)
        elif name == "sleep":
            time.sleep(float(value))
        elif name in ("allow-remote-desktop", "refuse-remote-desktop"):
            if not requests.wait_for("RemoteDesktop", "Start"):
                sys.exit("no remote desktop dialog was asked for")
            time.sleep(DIALOG_DRAWN)
            if name == "allow-remote-desktop":
                hand.dialog_click(SWITCH)
                hand.dialog_click(SHARE)
            else:
                hand.dialog_click(CANCEL)
        elif name == "allow-shortcuts":
            if not requests.wait_for("GlobalShortcuts", "BindShortcuts"):
                sys.exit("no shortcuts dialog was asked for")
            time.sleep(DIALOG_DRAWN)
            hand.dialog_click(ADD)
        else:
            sys.exit(f"unknown step {step}")
        print(step, flush=True)


if __name__ == "__main__":
    main(sys.argv[1:])
