#!/usr/bin/env python3
"""A GTK window that offers one address as a drag source, as a file manager
or a browser does: text/uri-list (and the address as text), copy or move.

    gtk_drag_source.py X Y URI [text]

The window (120 x 120) opens at X, Y. With "text" it offers URI as plain
text only, as an editor dragging a selection does. Prints "ready" once it is shown, then
for each drag "begin", "status <COPY|...>" when the target's answer changes, "action <COPY|MOVE|...>" at its end and "delete" if
the target asked for the source to be deleted (an accepted move).
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402


def say(line):
    print(line, flush=True)


def nick(action):
    return action.first_value_nick.upper() if action else "NONE"


def main():
    x, y, uri = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    win = Gtk.Window(type=Gtk.WindowType.POPUP)
    win.move(x, y)
    win.set_default_size(120, 120)
    box = Gtk.EventBox()
    box.add(Gtk.Label(label="drag me"))
    win.add(box)

    text_only = len(sys.argv) > 4 and sys.argv[4] == "text"
    box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY | Gdk.DragAction.MOVE)
    if not text_only:
        box.drag_source_add_uri_targets()
    box.drag_source_add_text_targets()

    def data_get(_widget, _context, data, info, _time):
        if not text_only and data.get_target().name() == "text/uri-list":
            data.set_uris([uri])
        else:
            data.set_text(uri, -1)

    box.connect("drag-data-get", data_get)
    def drag_begin(_widget, context):
        say("begin")
        # The target's answer to a position: "status COPY" once it takes the drop.
        context.connect("action-changed", lambda _c, action: say("status " + nick(action)))

    box.connect("drag-begin", drag_begin)
    box.connect("drag-data-delete", lambda *_: say("delete"))

    def drag_end(_widget, context):
        say("action " + nick(context.get_selected_action()))

    box.connect("drag-end", drag_end)
    win.connect("map-event", lambda *_: say("ready"))
    win.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
