"""What a screen reader reads of the editor's message box on the accessibility bus.

Run with DBUS_SESSION_BUS_ADDRESS set to the session bus that the editor is on. Waits until
the editor shows a window besides its main one that holds text, then prints one line each:
  text TEXT       for every label of that window that has text
  bank NAME       the bank title of the main window, as a screen reader hears it
and exits. Any failure is a message on standard error and exit status 1.
"""

import sys
import time

import pyatspi

MAIN_WINDOW = "Corvanel Editor by Quillvane"


def fail(message):
    print(message, file=sys.stderr, flush=True)
    sys.exit(1)


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def application():
    for candidate in pyatspi.Registry.getDesktop(0):
        if candidate is not None and candidate.name == "Corvanel":
            return candidate
    return None


def windows(editor):
    return [window for window in editor if window is not None]


def box_texts(editor):
    for window in windows(editor):
        if window.name.startswith(MAIN_WINDOW):
            continue
        texts = [node.name for node in walk(window)
                 if node.getRoleName() == "label" and node.name]
        if texts:
            return texts
    return []


def bank_title(editor):
    for window in windows(editor):
        if window.name.startswith(MAIN_WINDOW):
            for node in walk(window):
                if node.getRoleName() == "heading" and node.name.endswith((".cvb", ", modified")):
                    return node.name
    return None


def main():
    deadline = time.time() + 20
    while time.time() < deadline:
        editor = application()
        texts = box_texts(editor) if editor is not None else []
        if texts:
            for text in texts:
                print("text " + " ".join(text.split()), flush=True)
            title = bank_title(editor)
            if title is None:
                fail("the main window has no bank title")
            print("bank " + title, flush=True)
            return
        time.sleep(0.2)
    fail("the editor shows no message box on the accessibility bus")


if __name__ == "__main__":
    main()
