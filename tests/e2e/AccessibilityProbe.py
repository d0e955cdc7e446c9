"""What a screen reader finds of the editor on the accessibility bus.

Run on a D-Bus session bus of its own (the test's SessionBus), with the editor's arguments:
starts the editor, waits until its window is on the bus, and prints one line per finding:
  found ROLE NAME       for every named control (role as AT-SPI spells it)
  value NAME NUMBER     for the Registration knob
  pressed NAME          once the Press action of slot button B2 has run and B2 is checked
Then it waits for a line on standard input (the test has seen what it needed), ends the
editor and exits. Any failure is a message on standard error and exit status 1.
"""

import subprocess
import sys
import time

import pyatspi


def fail(message):
    print(message, file=sys.stderr, flush=True)
    sys.exit(1)


def find_application(deadline):
    while time.time() < deadline:
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None and application.name == "Corvanel":
                window = application[0] if application.childCount else None
                if window is not None and window.childCount:
                    return application
        time.sleep(0.2)
    fail("the editor never showed on the accessibility bus")


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def action_index(node, name):
    actions = node.queryAction()
    for index in range(actions.nActions):
        if actions.getName(index) == name:
            return actions, index
    fail(f"{node.name} has no action {name}")


def main():
    editor = subprocess.Popen(sys.argv[1:])
    try:
        application = find_application(time.time() + 30)
        controls = {}
        for node in walk(application):
            if node.name:
                controls.setdefault((node.getRoleName(), node.name), node)
                print(f"found {node.getRoleName()} {node.name}", flush=True)

        knob = controls.get(("slider", "Registration"))
        if knob is None:
            fail("no slider Registration")
        print(f"value Registration {knob.queryValue().currentValue:g}", flush=True)

        slot = controls.get(("push button", "B2"))
        if slot is None:
            fail("no push button B2")
        actions, index = action_index(slot, "Press")
        actions.doAction(index)
        deadline = time.time() + 10
        while not slot.getState().contains(pyatspi.STATE_CHECKED):
            if time.time() > deadline:
                fail("B2 never became checked")
            time.sleep(0.1)
        print("pressed B2", flush=True)
        sys.stdin.readline()
    finally:
        editor.terminate()
        editor.wait(10)


main()
