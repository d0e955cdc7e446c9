"""What a screen reader reads of the message box that the editor shows while it starts.

Run with DBUS_SESSION_BUS_ADDRESS set to the session bus that the editor is on. Waits until
the editor shows a window that holds text and is not its main one, then prints one line
"text TEXT" for every label of that window that has text, and exits. Unlike MessageBoxProbe.py
it asks for no bank title: the main window is not shown yet. Any failure is a message on
standard error and exit status 1.
"""

import sys
import time

from MessageBoxProbe import application, box_texts, fail


def main():
    deadline = time.time() + 20
    while time.time() < deadline:
        editor = application()
        texts = box_texts(editor) if editor is not None else []
        if texts:
            for text in texts:
                print("text " + " ".join(text.split()), flush=True)
            return
        time.sleep(0.2)
    fail("the editor shows no message box on the accessibility bus")


main()
