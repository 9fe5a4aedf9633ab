/*
 * Reads the pointer through an xcb connection of its own, opened on the first sample and kept for
 * later ones. Each sample first makes sure the connection works, then asks the root window for
 * position and buttons in one round trip. When either step fails, Qt's cursor position fills in
 * and the buttons stay up.
 */
#include "actions/dimmer/PointerSampler.h"

#include <QByteArray>
#include <QCursor>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace kestrune {

struct PointerSampler::Connection {
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = 0;
    ~Connection()
    {
        if (conn)
            xcb_disconnect(conn);
    }
    bool ensure()
    {
        if (conn && !xcb_connection_has_error(conn))
            return true;
        // A connection in error never recovers, so it is dropped and a new one is tried within the
        // same call.
        if (conn) {
            xcb_disconnect(conn);
            conn = nullptr;
        }
        const QByteArray display = qgetenv("DISPLAY");
        if (display.isEmpty())
            return false;
        int screen = 0;
        xcb_connection_t* c = xcb_connect(display.constData(), &screen);
        if (xcb_connection_has_error(c)) {
            // xcb_connect returns an object even on failure, and it must still be released.
            xcb_disconnect(c);
            return false;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screen && it.rem; ++i)
            xcb_screen_next(&it);
        if (!it.rem) {
            xcb_disconnect(c);
            return false;
        }
        conn = c;
        root = it.data->root;
        return true;
    }
};

PointerSampler::PointerSampler()
    : x_(std::make_unique<Connection>())
{
}

PointerSampler::~PointerSampler() = default;

PointerSampler::Sample PointerSampler::sample()
{
    Sample s;
    if (x_->ensure()) {
        if (xcb_query_pointer_reply_t* reply
            = xcb_query_pointer_reply(x_->conn, xcb_query_pointer(x_->conn, x_->root), nullptr)) {
            s.position = QPointF(reply->root_x, reply->root_y);
            s.leftDown = reply->mask & XCB_BUTTON_MASK_1;
            s.otherDown = reply->mask & XCB_BUTTON_MASK_2;
            s.rightDown = reply->mask & XCB_BUTTON_MASK_3;
            std::free(reply);
            return s;
        }
    }
    // QCursor needs a GUI application; without one the position stays at 0, 0.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        s.position = QCursor::pos();
    return s;
}

} // namespace kestrune
