"""What a screen reader finds of the editor on the accessibility bus.

Run on a D-Bus session bus of its own (the test's SessionBus), with the editor's arguments:
starts the editor, waits until its window is on the bus, and prints one line per finding:
  window ROLE NAME      for every top-level window of the editor
  found ROLE NAME       for every named control (role as AT-SPI spells it)
  value NAME NUMBER     for the Registration knob
  field NAME VALUE MIN MAX STEP   for the number field of the Registration row
  focusable hidden list NAME      for a list that is hidden yet takes the focus
  pressed NAME          once the Press action of slot button B2 has run and B2 is checked
  end                   after the findings
Then it answers commands read from standard input, each answer closed by "end":
  focus        "focused ROLE NAME" for every object that has the focus
  menu         "entry NAME KEY" for every entry of the menu whose entry took the focus
  calculator   "window ROLE NAME" once the calculator is on the bus
  done         ends the editor and exits
Any failure is a message on standard error and exit status 1.
"""

import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib


def fail(message):
    print(message, file=sys.stderr, flush=True)
    sys.exit(1)


def say(line):
    print(line, flush=True)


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


def windows(application):
    return [window for window in application if window is not None]


def wait_for_window(application, accept, what):
    deadline = time.time() + 10
    while time.time() < deadline:
        for window in windows(application):
            if accept(window) and window.getState().contains(pyatspi.STATE_SHOWING):
                return window
        time.sleep(0.1)
    fail(f"no {what} showed")


def report_findings(application):
    for window in windows(application):
        say(f"window {window.getRoleName()} {window.name}")
    controls = {}
    for node in walk(application):
        if node.name:
            controls.setdefault((node.getRoleName(), node.name), node)
            say(f"found {node.getRoleName()} {node.name}")
        state = node.getState()
        if (node.getRole() == pyatspi.ROLE_LIST and state.contains(pyatspi.STATE_FOCUSABLE)
                and not state.contains(pyatspi.STATE_SHOWING)):
            say(f"focusable hidden list {node.name}")

    knob = controls.get(("slider", "Registration"))
    if knob is None:
        fail("no slider Registration")
    say(f"value Registration {knob.queryValue().currentValue:g}")
    field = controls.get(("spin button", "Registration"))
    if field is not None:
        value = field.queryValue()
        say(f"field Registration {value.currentValue:g} {value.minimumValue:g} "
            f"{value.maximumValue:g} {value.minimumIncrement:g}")
    return controls


def press_b2(controls):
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
    say("pressed B2")


def report_focus(application):
    # The focus settles a moment after the key that moved it.
    time.sleep(0.5)
    for node in walk(application):
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            say(f"focused {node.getRoleName()} {node.name}")


def role_of(node):
    # An object that took the focus may be gone by now (a closed window's).
    try:
        return node.getRole()
    except GLib.GError:
        return None


class FocusEvents:
    """The objects that took the focus, as a reader learns of them: a menu is no child of the
    application, only its focused entry tells where it is."""

    def __init__(self):
        self.sources = []
        pyatspi.Registry.registerEventListener(self.seen, "object:state-changed:focused")

    def seen(self, event):
        if event.detail1:
            self.sources.append(event.source)

    def wait_for(self, role, deadline):
        context = GLib.MainContext.default()
        while time.time() < deadline:
            while context.iteration(False):
                pass
            for source in self.sources:
                if source is not None and role_of(source) == role:
                    return source
            time.sleep(0.05)
        return None


def report_menu(application, events):
    entry = events.wait_for(pyatspi.ROLE_MENU_ITEM, time.time() + 10)
    if entry is None:
        fail("no menu entry took the focus")
    events.sources.clear()
    menu = entry.parent
    for entry in menu:
        if entry is None or entry.getRole() != pyatspi.ROLE_MENU_ITEM:
            continue
        actions = entry.queryAction()
        key = actions.getKeyBinding(0) if actions.nActions else ""
        say(f"entry {entry.name} {key}".rstrip())


def report_calculator(application):
    window = wait_for_window(application, lambda window: window.name == "Calculator",
                             "window named Calculator")
    say(f"window {window.getRoleName()} {window.name}")


def main():
    editor = subprocess.Popen(sys.argv[1:])
    try:
        application = find_application(time.time() + 30)
        controls = report_findings(application)
        press_b2(controls)
        say("end")
        events = FocusEvents()
        answers = {
            "focus": report_focus,
            "menu": lambda application: report_menu(application, events),
            "calculator": report_calculator,
        }
        for line in sys.stdin:
            command = line.strip()
            if command == "done" or command not in answers:
                break
            answers[command](application)
            say("end")
    finally:
        editor.terminate()
        editor.wait(10)


main()
