#!/usr/bin/python3
# A native Wayland window (GTK 3, GDK_BACKEND=wayland) that covers the
# screen and prints every key, pointer, button and wheel event it receives,
# one line each: "<time ms> <event>"; "mapped" once it is on the screen,
# "ready" once it holds the keyboard focus, then "unfocused" and "focused"
# as another window takes it and gives it back.
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def out(time, text):
    sys.stdout.write("%d %s\n" % (time, text))
    sys.stdout.flush()


def mods(state):
    names = []
    for mask, name in ((Gdk.ModifierType.CONTROL_MASK, "ctrl"), (Gdk.ModifierType.SHIFT_MASK, "shift"),
                       (Gdk.ModifierType.MOD1_MASK, "alt"), (Gdk.ModifierType.SUPER_MASK, "super")):
        if state & mask:
            names.append(name)
    return "+".join(names) or "-"


def key(_w, ev, word):
    out(ev.time, "%s %s %s" % (word, Gdk.keyval_name(ev.keyval), mods(ev.state)))
    return True


def motion(_w, ev):
    out(ev.time, "motion %d %d" % (round(ev.x_root), round(ev.y_root)))
    return True


def enter(_w, ev):
    # The first motion over the window arrives as its enter.
    out(ev.time, "motion %d %d" % (round(ev.x_root), round(ev.y_root)))
    return True


def button(_w, ev):
    if ev.type == Gdk.EventType.BUTTON_PRESS:
        out(ev.time, "press %d %d %d" % (ev.button, round(ev.x_root), round(ev.y_root)))
    elif ev.type == Gdk.EventType.BUTTON_RELEASE:
        out(ev.time, "release %d %d %d" % (ev.button, round(ev.x_root), round(ev.y_root)))
    return True


def scroll(_w, ev):
    if ev.direction == Gdk.ScrollDirection.SMOOTH:
        ok, dx, dy = ev.get_scroll_deltas()
        if ev.is_stop and dx == 0 and dy == 0:
            return True
        out(ev.time, "scroll %.2f %.2f" % (dx, dy))
    else:
        out(ev.time, "scroll %s" % ev.direction.value_nick)
    return True


ready = [False]


def focus(_w, _ev):
    if not ready[0]:
        ready[0] = True
        out(0, "ready")
    else:
        out(0, "focused")
    return False


def unfocus(_w, _ev):
    # Another window (a dialog) took the keyboard.
    out(0, "unfocused")
    return False


win = Gtk.Window(title="kestrune-wayland-recorder")
win.add_events(Gdk.EventMask.POINTER_MOTION_MASK | Gdk.EventMask.BUTTON_PRESS_MASK
               | Gdk.EventMask.BUTTON_RELEASE_MASK | Gdk.EventMask.SCROLL_MASK
               | Gdk.EventMask.SMOOTH_SCROLL_MASK | Gdk.EventMask.KEY_PRESS_MASK
               | Gdk.EventMask.KEY_RELEASE_MASK | Gdk.EventMask.FOCUS_CHANGE_MASK | Gdk.EventMask.ENTER_NOTIFY_MASK | Gdk.EventMask.STRUCTURE_MASK)
win.connect("key-press-event", key, "down")
win.connect("key-release-event", key, "up")
win.connect("motion-notify-event", motion)
win.connect("enter-notify-event", enter)
win.connect("button-press-event", button)
win.connect("button-release-event", button)
win.connect("scroll-event", scroll)
win.connect("focus-in-event", focus)
win.connect("focus-out-event", unfocus)
win.connect("map-event", lambda *_: out(0, "mapped"))
win.connect("destroy", Gtk.main_quit)
win.fullscreen()
win.show_all()
if "Wayland" not in type(Gdk.Display.get_default()).__name__:
    sys.stderr.write("not a Wayland display: %s\n" % Gdk.Display.get_default().__class__.__name__)
    sys.exit(2)
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, 15, Gtk.main_quit)
Gtk.main()
