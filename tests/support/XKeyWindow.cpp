/*
 * Maps a small window and records the key presses delivered to it. conn_ creates the window and is
 * then read by the thread, while control_ carries the focus, unmap and grab requests from the
 * caller's thread, so replies and events do not mix. The recorded presses are shared under mutex_.
 * A test checks ok() and calls focus() before it sends keys, since mapping alone does not
 * guarantee the focus.
 */
#include "XKeyWindow.h"

#include "Wait.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace kestrune::test {

XKeyWindow::XKeyWindow(const QString& display, const QString& title)
{
    const QByteArray name = display.toUtf8();
    conn_ = xcb_connect(name.constData(), nullptr);
    control_ = xcb_connect(name.constData(), nullptr);
    if (xcb_connection_has_error(conn_) || xcb_connection_has_error(control_))
        return;
    const xcb_setup_t* setup = xcb_get_setup(conn_);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    root_ = screen->root;
    if (!keymap_.load(conn_))
        return;

    window_ = xcb_generate_id(conn_);
    // The values must follow the order of the mask bits, lowest first: back pixel, then event
    // mask.
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE};
    xcb_create_window(conn_, XCB_COPY_FROM_PARENT, window_, root_, 40, 40, 200, 120, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const QByteArray t = title.toUtf8();
    xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
        uint32_t(t.size()), t.constData());
    xcb_map_window(conn_, window_);
    // The reader only polls for events and sends nothing, so the buffered requests have to be
    // pushed out here.
    xcb_flush(conn_);
    ok_ = true;
    thread_ = std::thread([this] { run(); });
}

XKeyWindow::~XKeyWindow()
{
    stop_ = true;
    // Joined first, so that the reader no longer uses conn_ when it is closed.
    if (thread_.joinable())
        thread_.join();
    for (auto* c : {conn_, control_})
        if (c)
            xcb_disconnect(c);
}

void XKeyWindow::run()
{
    pollfd pfd {xcb_get_file_descriptor(conn_), POLLIN, 0};
    while (!stop_ && !xcb_connection_has_error(conn_)) {
        ::poll(&pfd, 1, 10);
        while (xcb_generic_event_t* ev = xcb_poll_for_event(conn_)) {
            // The focus changes selected above are read and freed without being recorded.
            if ((ev->response_type & 0x7f) == XCB_KEY_PRESS) {
                const auto* k = reinterpret_cast<xcb_key_press_event_t*>(ev);
                Press p;
                p.keycode = k->detail;
                p.state = k->state;
                p.keysym = keymap_.baseKeysym(k->detail);
                std::lock_guard lock(mutex_);
                presses_.push_back(p);
            }
            std::free(ev);
        }
    }
}

bool XKeyWindow::focus(int timeoutMs)
{
    // Mapping takes a moment (the window manager frames the window first).
    return waitFor(
        [&] {
            // Window ids hold across connections, so control_ can ask about a window made on
            // conn_. A missing reply counts as not viewable yet, and the next turn asks again.
            auto* attrs = xcb_get_window_attributes_reply(control_, xcb_get_window_attributes(control_, window_), nullptr);
            const bool viewable = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attrs);
            if (!viewable)
                return false;
            // The server refuses the focus to a window that is not viewable, hence the test above.
            // The query that follows on the same connection is answered after this request was
            // handled, so it shows its effect.
            xcb_set_input_focus(control_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
            auto* f = xcb_get_input_focus_reply(control_, xcb_get_input_focus(control_), nullptr);
            const bool focused = f && f->focus == window_;
            std::free(f);
            return focused;
        },
        timeoutMs);
}

void XKeyWindow::unmap()
{
    xcb_unmap_window(control_, window_);
    // No reply is awaited here, so without the flush the request could stay in the buffer.
    xcb_flush(control_);
}

bool XKeyWindow::grabKeyboard()
{
    // Owner events are off, so keys go to control_ as the grabbing client and not to window_;
    // presses() does not grow from them.
    auto* r = xcb_grab_keyboard_reply(control_,
        xcb_grab_keyboard(control_, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    // A refused grab, for instance while another client holds the keyboard, still brings a reply,
    // so the status decides.
    const bool ok = r && r->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(r);
    return ok;
}

void XKeyWindow::ungrabKeyboard()
{
    xcb_ungrab_keyboard(control_, XCB_CURRENT_TIME);
    // The reply comes only after the ungrab was handled, so the keyboard is released on return.
    std::free(xcb_get_input_focus_reply(control_, xcb_get_input_focus(control_), nullptr)); // a round trip
}

std::vector<XKeyWindow::Press> XKeyWindow::presses() const
{
    std::lock_guard lock(mutex_);
    return presses_;
}

void XKeyWindow::clear()
{
    std::lock_guard lock(mutex_);
    presses_.clear();
}

bool XKeyWindow::waitForPress(uint32_t keysym, int timeoutMs)
{
    return waitFor(
        [&] {
            // Presses recorded before the call count too, so clear() comes first when a new one is
            // meant. The match is on the base level: on a usual layout Shift+A is found as the
            // keysym of "a".
            for (const auto& p : presses())
                if (p.keysym == keysym)
                    return true;
            return false;
        },
        timeoutMs);
}

} // namespace kestrune::test
