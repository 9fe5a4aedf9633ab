#!/usr/bin/env python3
"""A GTK window that offers one address as a drag source, as a file manager
or a browser does: text/uri-list (and the address as text), copy or move.

    gtk_drag_source.py X Y URI

The window (120 x 120) opens at X, Y. Prints "ready" once it is shown, then
for each drag "begin", "action <COPY|MOVE|...>" at its end and "delete" if
the target asked for the source to be deleted (an accepted move).
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402


def say(line):
    print(line, flush=True)


def main():
    x, y, uri = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    win = Gtk.Window(type=Gtk.WindowType.POPUP)
    win.move(x, y)
    win.set_default_size(120, 120)
    box = Gtk.EventBox()
    box.add(Gtk.Label(label="drag me"))
    win.add(box)

    box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY | Gdk.DragAction.MOVE)
    box.drag_source_add_uri_targets()
    box.drag_source_add_text_targets()

    def data_get(_widget, _context, data, info, _time):
        if data.get_target().name() == "text/uri-list":
            data.set_uris([uri])
        else:
            data.set_text(uri, -1)

    box.connect("drag-data-get", data_get)
    box.connect("drag-begin", lambda *_: say("begin"))
    box.connect("drag-data-delete", lambda *_: say("delete"))

    def drag_end(_widget, context):
        say("action " + context.get_selected_action().first_value_nick.upper())

    box.connect("drag-end", drag_end)
    win.connect("map-event", lambda *_: say("ready"))
    win.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
