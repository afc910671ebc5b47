#!/usr/bin/env python3
"""The user's hand and eyes on a headless GNOME session, for the Wayland tests.

Moves the pointer, clicks and presses keys through mutter's own remote
desktop D-Bus API (not the portals Tavori uses), and sees the screen through
a screen cast of the same session, read by wayland_screen_reader (its path in
$WAYLAND_SCREEN_READER). It answers the desktop's consent dialogs the way a
user would: it waits until the dialog is on the screen, finds its controls in
the picture and clicks them, then checks that the dialog took the click.

  desktop_hand.py STEP...      each step done is printed with the time it
                               ended (time.monotonic(), in seconds)
    move:X,Y   click:X,Y   key:EVDEV_CODE[+CODE...]   type:DIGITS   sleep:SECONDS
    pointer:X,Y  waits until the screen cast shows the pointer on that pixel
               (mutter keeps the pointer on the screen whatever it is told)
    allow-remote-desktop | refuse-remote-desktop | allow-shortcuts
    field:N    clicks into the Nth number field (from 1, top to bottom) of
               Tavori's window and empties it, for type: to fill (digits
               and a decimal point)
    presses:N  waits until the click log ($CLICK_LOG) holds N presses
    shot:FILE  saves what the screen shows as a PNG
  desktop_hand.py serve        the same steps, one a line from standard
                               input, each answered by the line it prints
                               once done: one session of the hand for a
                               whole test program
"""
import os
import struct
import subprocess
import sys
import time
import zlib

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

MUTTER_RD = "org.gnome.Mutter.RemoteDesktop"
MUTTER_SC = "org.gnome.Mutter.ScreenCast"
PROPERTIES = "org.freedesktop.DBus.Properties"
# The colour GNOME gives a dialog's default button and a switch that is on.
ACCENT = (0x35, 0x84, 0xE4)
SWITCH_OFF = (0xE0, 0xE0, 0xE1)    # the track of a switch that is off
CANCEL_BUTTON = (0xE6, 0xE6, 0xE7)  # a dialog's other buttons
WHITE = (0xFF, 0xFF, 0xFF)          # Tavori's number fields
EVDEV_DIGITS = {str(n): 1 + n for n in range(1, 10)} | {"0": 11, ".": 52}
END, HOME, SHIFT, BACKSPACE = 107, 102, 42, 14
DIALOG_PATIENCE = 30.0   # seconds a dialog may take to show on a loaded machine
POINTER_PATIENCE = 3.0   # the cast shows a motion within about 0.1 s when quiet
POLL = 0.1


class Box:
    """A connected area of one colour: its bounds, inclusive, and its size."""

    def __init__(self, left, top, right, bottom, pixels):
        self.left, self.top, self.right, self.bottom, self.pixels = left, top, right, bottom, pixels

    @property
    def width(self):
        return self.right - self.left + 1

    @property
    def height(self):
        return self.bottom - self.top + 1

    @property
    def centre(self):
        return ((self.left + self.right) // 2, (self.top + self.bottom) // 2)

    def __repr__(self):
        return f"{self.width}x{self.height}+{self.left}+{self.top}"


class Frame:
    """One picture of the screen: RGB bytes, three per pixel, row by row."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.rgb[at:at + 3])

    def areas(self, colour, limit=200_000):
        """The connected areas of exactly this colour, largest first."""
        pattern = bytes(colour)
        found = set()
        at = self.rgb.find(pattern)
        while at >= 0 and len(found) < limit:
            if at % 3 == 0:
                found.add(at // 3)
                at = self.rgb.find(pattern, at + 3)
            else:
                at = self.rgb.find(pattern, at + 1)
        areas = []
        while found:
            seed = found.pop()
            stack, members = [seed], [seed]
            while stack:
                index = stack.pop()
                x = index % self.width
                for neighbour in (index - self.width, index + self.width,
                                  index - 1 if x > 0 else -1, index + 1 if x + 1 < self.width else -1):
                    if neighbour in found:
                        found.remove(neighbour)
                        stack.append(neighbour)
                        members.append(neighbour)
            xs = [m % self.width for m in members]
            ys = [m // self.width for m in members]
            areas.append(Box(min(xs), min(ys), max(xs), max(ys), len(members)))
        return sorted(areas, key=lambda box: -box.pixels)

    def save_png(self, path):
        rows = b"".join(b"\0" + self.rgb[y * self.width * 3:(y + 1) * self.width * 3]
                        for y in range(self.height))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

        with open(path, "wb") as png:
            png.write(b"\x89PNG\r\n\x1a\n" +
                      chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)) +
                      chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b""))


def buttons(frame):
    """Default buttons (filled with the accent colour, about a button's size)."""
    return [box for box in frame.areas(ACCENT)
            if 30 <= box.width <= 200 and 20 <= box.height <= 60 and box.pixels > box.width * box.height // 2]


class Screen:
    def __init__(self, reader, node):
        self.reader = subprocess.Popen([reader, str(node)], stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def grab(self):
        self.reader.stdin.write(b"\n")
        self.reader.stdin.flush()
        header = self.reader.stdout.readline().split()
        if not header or header[0] != b"frame":
            raise RuntimeError(f"the screen reader gave no picture: {header!r}")
        width, height = int(header[1]), int(header[2])
        rgb = self.reader.stdout.read(width * height * 3)
        return Frame(width, height, rgb)

    def pointer(self):
        """Where the cast's cursor metadata last put the pointer, or None."""
        self.reader.stdin.write(b"pointer\n")
        self.reader.stdin.flush()
        answer = self.reader.stdout.readline().split()
        if not answer or answer[0] != b"pointer":
            raise RuntimeError(f"the screen reader gave no pointer: {answer!r}")
        return None if answer[1] == b"none" else (int(answer[1]), int(answer[2]))

    def close(self):
        self.reader.stdin.close()
        self.reader.wait()


class Hand:
    def __init__(self):
        DBusGMainLoop(set_as_default=True)
        bus = dbus.SessionBus()
        rd = dbus.Interface(bus.get_object(MUTTER_RD, "/org/gnome/Mutter/RemoteDesktop"), MUTTER_RD)
        session = bus.get_object(MUTTER_RD, rd.CreateSession())
        self.session = dbus.Interface(session, MUTTER_RD + ".Session")
        session_id = session.Get(MUTTER_RD + ".Session", "SessionId", dbus_interface=PROPERTIES)
        sc = dbus.Interface(bus.get_object(MUTTER_SC, "/org/gnome/Mutter/ScreenCast"), MUTTER_SC)
        cast = dbus.Interface(bus.get_object(MUTTER_SC, sc.CreateSession({"remote-desktop-session-id": session_id})),
                              MUTTER_SC + ".Session")
        # Absolute motion needs a stream of the monitor; the stream is also
        # the picture of the screen (the pointer as metadata, not drawn in).
        self.stream = cast.RecordMonitor("", {"cursor-mode": dbus.UInt32(2)})
        node = {}
        loop = GLib.MainLoop()
        bus.add_signal_receiver(lambda n: (node.update(id=int(n)), loop.quit()), "PipeWireStreamAdded",
                                MUTTER_SC + ".Stream", path=self.stream)
        self.session.Start()
        GLib.timeout_add_seconds(10, loop.quit)
        loop.run()
        if "id" not in node:
            sys.exit("mutter started no screen cast for the hand")
        self.node = node["id"]
        self.screen = None
        self.moved = False

    def close(self):
        if self.screen:
            self.screen.close()
        self.session.Stop()

    def look(self):
        return self.eyes().grab()

    def eyes(self):
        if self.screen is None:
            self.screen = Screen(os.environ["WAYLAND_SCREEN_READER"], self.node)
        return self.screen

    def see_pointer_at(self, x, y):
        """Waits until the cast shows the pointer on (x, y). Mutter sends a
        motion to every cast of the screen, so the program's own cast shows
        it too, at about the same time."""
        end = time.monotonic() + POINTER_PATIENCE
        seen = self.eyes().pointer()
        while seen != (x, y):
            if time.monotonic() > end:
                sys.exit(f"pointer at {x},{y}: the cast shows it at {seen} after {POINTER_PATIENCE:.0f} s")
            time.sleep(0.01)
            seen = self.eyes().pointer()

    def wait_to_see(self, find, what, patience=DIALOG_PATIENCE):
        """Looks at the screen until find(frame) returns something; that is returned."""
        end = time.monotonic() + patience
        while True:
            frame = self.look()
            seen = find(frame)
            if seen:
                return seen
            if time.monotonic() > end:
                fail_with(frame, f"{what}: not seen in {patience:.0f} s")
            time.sleep(POLL)

    def move(self, x, y):
        self.session.NotifyPointerMotionAbsolute(self.stream, float(x), float(y))
        self.moved = True
        time.sleep(0.05)

    def click(self, x, y):
        # Mutter drops the button events of a fresh session whose pointer has
        # not moved a while before them. (The hand never moves the pointer
        # unasked: a check may have put it somewhere on purpose.)
        if not self.moved:
            self.move(x, y)
            time.sleep(0.1)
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


def main(steps):
    hand = Hand()
    if steps == ["serve"]:
        steps = (line.strip() for line in sys.stdin)
    try:
        for step in steps:
            play(hand, step)
            print(step, f"{time.monotonic():.3f}", flush=True)
    finally:
        hand.close()


def play(hand, step):
    name, _, value = step.partition(":")
    if name == "move":
        hand.move(*map(int, value.split(",")))
    elif name == "pointer":
        hand.see_pointer_at(*map(int, value.split(",")))
    elif name == "click":
        hand.click(*map(int, value.split(",")))
    elif name == "key":  # evdev codes, "29+30" for ctrl+a
        hand.keys([int(code) for code in value.split("+")])
    elif name == "type":
        hand.type(value)
    elif name == "sleep":
        time.sleep(float(value))
    elif name == "shot":
        hand.look().save_png(value)
    elif name == "hint-whole":
        hint_whole(hand)
    elif name == "field":
        click_field(hand, int(value))
    elif name == "presses":
        wait_for_presses(int(value))
    elif name in ("allow-remote-desktop", "refuse-remote-desktop"):
        answer_remote_desktop(hand, allow=name.startswith("allow"))
    elif name == "allow-shortcuts":
        answer_shortcuts(hand)
    else:
        sys.exit(f"unknown step {step}")


def answer_remote_desktop(hand, allow):
    """The "Remote Desktop" dialog: "Allow Remote Interaction" (a switch,
    off at first) turned on, then "Share"; or "Cancel"."""
    share = hand.wait_to_see(default_button, "the Remote Desktop dialog")
    frame = hand.look()
    if allow:
        # The switch is the one in the dialog's first row, under the header
        # with its buttons and right-aligned with them.
        switch = hand.wait_to_see(lambda f: switch_below(f, share), "its Allow Remote Interaction switch")
        hand.click(*switch.centre)
        # On, the track turns blue (lighter under the pointer) where it was
        # grey beside the knob, which moves over to the other end.
        hand.wait_to_see(lambda f: is_blue(f.pixel(switch.left + 2, switch.centre[1])), "the switch turned on", 5)
        hand.click(*share.centre)
    else:
        cancel = beside(frame, share, CANCEL_BUTTON)
        if not cancel:
            fail_with(frame, "the Remote Desktop dialog's Cancel button: not found")
        hand.click(*cancel.centre)
    hand.wait_to_see(lambda f: not same_button(f, share), "the Remote Desktop dialog closed", 10)


def answer_shortcuts(hand):
    """The "Add Keyboard Shortcuts" dialog: "Add", its default button."""
    add = hand.wait_to_see(default_button, "the Add Keyboard Shortcuts dialog")
    hand.click(*add.centre)
    hand.wait_to_see(lambda f: not same_button(f, add), "the Add Keyboard Shortcuts dialog closed", 10)


def default_button(frame):
    found = buttons(frame)
    return found[0] if len(found) == 1 else None


def same_button(frame, button):
    return any(abs(b.left - button.left) <= 2 and abs(b.top - button.top) <= 2 for b in buttons(frame))


def switch_below(frame, header_button):
    """The grey track of a switch that is off, in the first row under the header."""
    for box in frame.areas(SWITCH_OFF):
        if (30 <= box.width <= 70 and 14 <= box.height <= 40 and
                header_button.bottom < box.top < header_button.bottom + 150 and
                header_button.left - 80 < box.left < header_button.right):
            return box
    return None


def is_blue(pixel):
    red, _, blue = pixel
    return blue > 200 and blue - red > 100


def beside(frame, button, colour):
    """Another button of the header: the same height, that colour."""
    for box in frame.areas(colour):
        if abs(box.top - button.top) <= 2 and abs(box.bottom - button.bottom) <= 2 and box.width >= 30:
            return box
    return None


def tavori_fields(frame):
    """Tavori's number fields: the white boxes of a field's size, one above
    the other, top first."""
    boxes = [box for box in frame.areas(WHITE) if 40 <= box.width <= 150 and 12 <= box.height <= 40]
    column = [box for box in boxes if abs(box.left - boxes[0].left) <= 2] if boxes else []
    return sorted(column, key=lambda box: box.top) if len(column) == 5 else None


def click_field(hand, number):
    """The Nth of Tavori's number fields from the top is clicked and emptied."""
    field = hand.wait_to_see(tavori_fields, "Tavori's number fields", 10)[number - 1]
    hand.click(*field.centre)
    # End goes first, where a lost key does no harm: a Ctrl+A pressed right
    # after the click once typed a plain "a". From the end, one chord
    # selects the whole text, however long.
    hand.keys([END])
    hand.keys([SHIFT, HOME])
    hand.keys([BACKSPACE])


def is_desktop(pixel):
    """The wallpaper and the shadows on it are blue; a window is grey and
    its text dark grey."""
    red, _, blue = pixel
    return blue - red > 30


def is_ink(pixel):
    return sum(pixel) < 3 * 128


def hint_whole(hand, margin=2):
    """Tavori's window, found from its fields to the desktop around it: the
    lowest dark pixel under the fields (the hint's last line) lies at least
    MARGIN rows above the window's bottom edge, so no line is cut there.
    Prints the window's size and the room under the last line."""
    frame = hand.look()
    fields = hand.wait_to_see(tavori_fields, "Tavori's number fields", 10)
    x, y = fields[0].left, fields[-1].bottom
    while y + 1 < frame.height and not is_desktop(frame.pixel(x, y + 1)):
        y += 1
    bottom = y
    left = right = x
    while left > 0 and not is_desktop(frame.pixel(left - 1, bottom - 1)):
        left -= 1
    while right + 1 < frame.width and not is_desktop(frame.pixel(right + 1, bottom - 1)):
        right += 1
    # The window's own border is a light line; ink is text.
    last_ink = max((row for row in range(fields[-1].bottom + 1, bottom + 1)
                    if any(is_ink(frame.pixel(column, row)) for column in range(left + 2, right - 1))),
                   default=None)
    if last_ink is None:
        fail_with(frame, "no text under Tavori's fields")
    room = bottom - last_ink
    if room < margin:
        fail_with(frame, f"Tavori's window ({right - left + 1} px wide, bottom edge at y={bottom}) "
                  f"cuts its last line: text {room} px above the edge")
    print(f"window {right - left + 1} px wide, bottom edge at y={bottom}, "
          f"{room - 1} px under the hint's last line")


def wait_for_presses(count, patience=20.0):
    end = time.monotonic() + patience
    while time.monotonic() < end:
        with open(os.environ["CLICK_LOG"]) as log:
            if sum(line.startswith("press") for line in log) >= count:
                return
        time.sleep(0.01)
    sys.exit(f"{count} presses: not logged in {patience:.0f} s")


def fail_with(frame, message):
    shot = os.path.join(os.environ.get("TMPDIR", "/tmp"), "desktop-hand-failed.png")
    frame.save_png(shot)
    sys.exit(f"{message} (the screen: {shot})")


if __name__ == "__main__":
    main(sys.argv[1:])
