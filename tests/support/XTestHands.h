#pragma once
// The user's hands on the X server of DISPLAY: pointer, wheel and keys
// through XTest, on a connection of their own.
#include "support/Wait.h"

#include <QPoint>
#include <QString>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace kestrune::test {

struct XTestHands {
    Display* dpy = XOpenDisplay(nullptr);
    XTestHands() = default;
    XTestHands(const XTestHands&) = delete;
    XTestHands& operator=(const XTestHands&) = delete;
    ~XTestHands()
    {
        if (dpy)
            XCloseDisplay(dpy);
    }
    void moveTo(QPoint at)
    {
        XTestFakeMotionEvent(dpy, -1, at.x(), at.y(), 0);
        XSync(dpy, False);
    }
    void button(unsigned b)
    {
        XTestFakeButtonEvent(dpy, b, True, 0);
        XTestFakeButtonEvent(dpy, b, False, 0);
        XSync(dpy, False);
    }
    void click(QPoint at)
    {
        moveTo(at);
        spin(60);
        button(1);
        spin(30);
    }
    // One notch down of the wheel.
    void wheelDown(QPoint at)
    {
        moveTo(at);
        spin(30);
        button(5);
    }
    void key(KeySym sym, bool shift = false)
    {
        const KeyCode k = XKeysymToKeycode(dpy, sym);
        const KeyCode s = XKeysymToKeycode(dpy, XK_Shift_L);
        if (shift)
            XTestFakeKeyEvent(dpy, s, True, 0);
        XTestFakeKeyEvent(dpy, k, True, 0);
        XTestFakeKeyEvent(dpy, k, False, 0);
        if (shift)
            XTestFakeKeyEvent(dpy, s, False, 0);
        XSync(dpy, False);
    }
    // Printable ASCII, each character by the keysym of its own code.
    void type(const QString& text)
    {
        for (QChar c : text) {
            const KeySym sym = c.unicode();
            const KeyCode k = XKeysymToKeycode(dpy, sym);
            key(sym, XkbKeycodeToKeysym(dpy, k, 0, 0) != sym);
        }
    }
};

} // namespace kestrune::test
