#!/usr/bin/env python3
"""F8 to Tavori's first click on a headless GNOME session: presses F8
through mutter's input API (the tests' hand) and watches the click logger's
output for the next press line; prints the time between the two in ms, once
per repetition. Tavori must be idle with both points recorded, no countdown
and one round.

  f8_to_click.py CLICK_LOG REPETITIONS
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../tests/wayland"))
from desktop_hand import Hand  # noqa: E402

F8 = 66


def presses(path):
    with open(path, "rb") as log:
        return log.read().count(b"press ")


def main(log, repetitions):
    hand = Hand()
    for _ in range(repetitions):
        before = presses(log)
        started = time.monotonic()
        hand.session.NotifyKeyboardKeycode(F8, True)
        while presses(log) == before:
            if time.monotonic() - started > 5:
                sys.exit("no click within 5 s of F8")
            time.sleep(0.0005)
        print(f"{(time.monotonic() - started) * 1000:.1f}", flush=True)
        hand.session.NotifyKeyboardKeycode(F8, False)
        time.sleep(1.0)  # the round's second click and the end of the run


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
