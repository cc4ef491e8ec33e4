#!/usr/bin/python3
"""An AT-SPI client, as a Linux screen reader is: a process of its own on the session's
accessibility bus, driven by the e2e scenarios through its standard input, one command a line, one
JSON answer a line on its standard output:

    find PID     waits (up to 10 s) for the application of that process id on the desktop;
                 {"found": true, "name": ...}
    tree         the application's frame and the frame's children: role, name, description,
                 states, actions, extents on the screen
    events       the events heard since the last "events" ("type", source name, detail1, and the
                 child's name for children-changed)
    do I         doAction(0) on child I of the frame; {"done": bool}
    grab I       grabFocus on child I; {"done": bool}
    apps         the process ids and names of the desktop's applications
    texts NAME   the names of every object of the desktop's applications called NAME
    quit

Runs under Debian's own /usr/bin/python3, for which python3-pyatspi is installed. The events are
heard from the start, so that none sent while the application comes up is missed.
"""

import json
import os
import sys

import pyatspi
from gi.repository import GLib

EVENTS = ["object:state-changed:focused", "object:state-changed:sensitive",
          "object:children-changed", "focus:", "window:activate", "window:deactivate"]

heard = []
application = None


def name_of(accessible):
    try:
        return accessible.name
    except Exception:  # an object gone meanwhile
        return None


def on_event(event):
    try:
        pid = event.host_application.get_process_id()
    except Exception:
        return
    record = {"pid": pid, "type": event.type, "source": name_of(event.source), "detail1": event.detail1,
              "role": event.source.getRoleName() if event.source else None}
    if event.type.startswith("object:children-changed"):
        record["child"] = name_of(event.any_data) if event.any_data else None
    heard.append(record)


def find(pid):
    global application
    deadline = GLib.get_monotonic_time() + 10 * 1000 * 1000
    while GLib.get_monotonic_time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == pid:
                    application = app
                    return {"found": True, "name": app.name, "children": app.childCount}
            except Exception:
                pass
        GLib.usleep(50 * 1000)
    return {"found": False}


def describe(accessible):
    states = sorted(pyatspi.stateToString(s) for s in accessible.getState().getStates())
    try:
        action = accessible.queryAction()
        actions = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        actions = []
    extents = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return {"role": accessible.getRoleName(), "name": accessible.name,
            "description": accessible.description, "states": states, "actions": actions,
            "extents": [extents.x, extents.y, extents.width, extents.height]}


def frame():
    return application.getChildAtIndex(0)


def tree():
    top = frame()
    answer = describe(top)
    answer["application"] = {"role": application.getRoleName(), "name": application.name,
                             "children": application.childCount}
    answer["children"] = [describe(top.getChildAtIndex(i)) for i in range(top.childCount)]
    return answer


def command(line):
    words = line.split()
    if not words:
        return {}
    if words[0] == "find":
        return find(int(words[1]))
    if words[0] == "tree":
        return tree()
    if words[0] == "events":
        pid = application.get_process_id() if application else None
        answer = {"events": [e for e in heard if e["pid"] == pid]}
        heard.clear()
        return answer
    if words[0] == "do":
        return {"done": bool(frame().getChildAtIndex(int(words[1])).queryAction().doAction(0))}
    if words[0] == "grab":
        return {"done": bool(frame().getChildAtIndex(int(words[1])).queryComponent().grabFocus())}
    if words[0] == "apps":
        pids, names = [], []
        for app in pyatspi.Registry.getDesktop(0):
            try:
                pids.append(app.get_process_id())
                names.append(app.name)
            except Exception:
                pass
        return {"pids": pids, "names": names}
    if words[0] == "texts":
        texts = []
        def walk(accessible, depth=0):
            if accessible is None or depth > 30:
                return
            if accessible.name:
                texts.append(accessible.name)
            for i in range(accessible.childCount):
                walk(accessible.getChildAtIndex(i), depth + 1)
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == words[1]:
                walk(app)
        return {"texts": texts}
    if words[0] == "quit":
        pyatspi.Registry.stop()
        return {"bye": True}
    return {"error": "unknown command %r" % words[0]}


def on_input(channel, condition):
    line = sys.stdin.readline()
    if not line:
        pyatspi.Registry.stop()
        return False
    try:
        answer = command(line)
    except Exception as error:  # told to the scenario, which fails with it
        answer = {"error": "%s: %s" % (type(error).__name__, error)}
    sys.stdout.write(json.dumps(answer) + "\n")
    sys.stdout.flush()
    return True


def main():
    pyatspi.Registry.registerEventListener(on_event, *EVENTS)
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP, on_input)
    sys.stdout.write(json.dumps({"ready": True, "pid": os.getpid()}) + "\n")
    sys.stdout.flush()
    pyatspi.Registry.start()


if __name__ == "__main__":
    main()
