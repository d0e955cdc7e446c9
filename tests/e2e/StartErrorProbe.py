"""What a screen reader reads of the message box that the editor shows while it starts.

Run with DBUS_SESSION_BUS_ADDRESS set to the session bus that the editor is on. Waits until
the editor shows a window that holds text and is not its main one, then prints one line
"text TEXT" for every label of that window that has text, and exits. Any failure is a
message on standard error and exit status 1.
"""

import sys
import time

import pyatspi

MAIN_WINDOW = "Corvanel Editor by Quillvane"


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def box_texts():
    for candidate in pyatspi.Registry.getDesktop(0):
        if candidate is None or candidate.name != "Corvanel":
            continue
        for window in candidate:
            if window is None or window.name.startswith(MAIN_WINDOW):
                continue
            texts = [node.name for node in walk(window)
                     if node.getRoleName() == "label" and node.name]
            if texts:
                return texts
    return []


def main():
    deadline = time.time() + 20
    while time.time() < deadline:
        texts = box_texts()
        if texts:
            for text in texts:
                print("text " + " ".join(text.split()), flush=True)
            return
        time.sleep(0.2)
    print("the editor shows no message box on the accessibility bus", file=sys.stderr, flush=True)
    sys.exit(1)


main()
