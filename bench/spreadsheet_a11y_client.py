"""The assistive client of spreadsheet_a11y_compare.sh: listens to focus, text, value and table
events over AT-SPI and reads each event's source back (name, description, role, text), as a
screen reader does. Creates READY_FILE once it listens and sees APP; ends when APP is gone and
prints how many events it heard and read.

argv: APP READY_FILE
"""
import sys

import pyatspi
from gi.repository import GLib

app_name, ready_file = sys.argv[1], sys.argv[2]
heard = 0
ready = False

EVENTS = [
    "focus:",
    "object:state-changed:focused",
    "object:text-changed",
    "object:property-change:accessible-value",
    "object:property-change:accessible-name",
    "object:active-descendant-changed",
    "object:children-changed",
    "object:model-changed",
    "object:row-inserted",
    "object:row-deleted",
    "object:visible-data-changed",
]


def on_event(event):
    global heard
    heard += 1
    src = event.source
    try:
        src.name, src.description, src.getRoleName()
        src.queryText().getText(0, -1)
    except Exception:
        pass


def app_present():
    desk = pyatspi.Registry.getDesktop(0)
    for i in range(desk.childCount):
        a = desk.getChildAtIndex(i)
        if a is not None and a.name == app_name:
            return True
    return False


def watch():
    global ready
    present = app_present()
    if present and not ready:
        open(ready_file, "w").close()
        ready = True
    elif ready and not present:
        pyatspi.Registry.stop()
        return False
    return True


pyatspi.Registry.registerEventListener(on_event, *EVENTS)
GLib.timeout_add(200, watch)
GLib.timeout_add(120000, lambda: pyatspi.Registry.stop())
pyatspi.Registry.start()
print(f"heard={heard}")
