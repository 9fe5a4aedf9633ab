/*
 * Listens on its own xcb connection for raw XInput 2 events and keeps them in a list that tests
 * read or wait on. The constructor prepares connections, keymap and event selection before it
 * starts the reader thread, which takes events from conn_ and appends them under mutex_. Callers
 * get copies made under the same mutex, and pointer queries go over query_. When a step of the
 * set-up fails, ok() stays false and no thread runs.
 */
#include "XEventRecorder.h"

#include "Wait.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>

namespace kestrune::test {

XEventRecorder::XEventRecorder(const QString& display)
{
    const QByteArray name = display.toUtf8();
    conn_ = xcb_connect(name.constData(), nullptr);
    query_ = xcb_connect(name.constData(), nullptr);
    if (xcb_connection_has_error(conn_) || xcb_connection_has_error(query_))
        return;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn_, &xcb_input_id);
    if (!ext || !ext->present)
        return;
    xiOpcode_ = ext->major_opcode;
    // A client has to announce its XInput 2 version before it relies on events of that version;
    // here only the arrival of a reply is checked.
    auto* version = xcb_input_xi_query_version_reply(conn_, xcb_input_xi_query_version(conn_, 2, 2), nullptr);
    if (!version)
        return;
    std::free(version);

    if (!keymap_.load(conn_))
        return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
    // The request reads the mask words straight after the header, so the header and its single
    // word must lie next to each other in memory.
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } mask;
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    mask.mask = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE
        | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
    // The checked request waits for the server's verdict, so the selection is in force before ok_
    // is set and input made after construction is not missed.
    xcb_generic_error_t* err = xcb_request_check(conn_, xcb_input_xi_select_events_checked(conn_, root_, 1, &mask.head));
    if (err) {
        std::free(err);
        return;
    }
    ok_ = true;
    thread_ = std::thread([this] { run(); });
}

XEventRecorder::~XEventRecorder()
{
    // The reader must have ended before conn_ is closed; it looks at stop_ again after a poll of
    // at most 10 ms.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    for (auto* c : {conn_, query_})
        if (c)
            xcb_disconnect(c);
}

QString XEventRecorder::nameOf(bool key, uint32_t detail) const
{
    if (!key)
        return QStringLiteral("button %1").arg(detail);
    // The name comes from the base level, so a held Shift does not change it. A keycode without a
    // named keysym falls through to its number.
    if (const uint32_t sym = keymap_.baseKeysym(detail))
        if (const char* name = XKeysymToString(sym))
            return QString::fromLatin1(name);
    return QStringLiteral("keycode %1").arg(detail);
}

void XEventRecorder::run()
{
    pollfd pfd{xcb_get_file_descriptor(conn_), POLLIN, 0};
    while (!stop_ && !xcb_connection_has_error(conn_)) {
        ::poll(&pfd, 1, 10);
        // Takes everything queued: xcb may read several events from the socket at once, and poll
        // would not report those again.
        while (xcb_generic_event_t* ev = xcb_poll_for_event(conn_)) {
            auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(ev);
            // The top bit only marks events sent by another client, so it is masked off. The range
            // test relies on the four raw types being consecutive, from key press to button
            // release.
            if ((ev->response_type & 0x7f) == XCB_GE_GENERIC && ge->extension == xiOpcode_
                && ge->event_type >= XCB_INPUT_RAW_KEY_PRESS && ge->event_type <= XCB_INPUT_RAW_BUTTON_RELEASE) {
                // The four raw events share one layout, so the key press struct serves buttons
                // too.
                auto* raw = reinterpret_cast<xcb_input_raw_key_press_event_t*>(ev);
                XInputEvent e;
                e.key = ge->event_type <= XCB_INPUT_RAW_KEY_RELEASE;
                e.down = ge->event_type == XCB_INPUT_RAW_KEY_PRESS || ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS;
                e.detail = raw->detail;
                e.serverTime = raw->time;
                e.text = (e.down ? QStringLiteral("down ") : QStringLiteral("up ")) + nameOf(e.key, e.detail);
                std::lock_guard lock(mutex_);
                events_.push_back(e);
            }
            std::free(ev);
        }
    }
}

XEventRecorder::Pointer XEventRecorder::pointer() const
{
    Pointer p;
    // Without a reply the result keeps its defaults, position (0, 0) and mask 0.
    if (auto* reply = xcb_query_pointer_reply(query_, xcb_query_pointer(query_, root_), nullptr)) {
        p.position = QPointF(reply->root_x, reply->root_y);
        p.mask = reply->mask;
        std::free(reply);
    }
    return p;
}

std::vector<XInputEvent> XEventRecorder::events() const
{
    std::lock_guard lock(mutex_);
    return events_;
}

QStringList XEventRecorder::texts() const
{
    QStringList out;
    for (const auto& e : events())
        out << e.text;
    return out;
}

void XEventRecorder::clear()
{
    std::lock_guard lock(mutex_);
    events_.clear();
}

bool XEventRecorder::waitFor(const std::function<bool(const std::vector<XInputEvent>&)>& pred, int timeoutMs)
{
    // The qualifier is needed because the member hides the free function of the same name. The
    // predicate sees a fresh copy on each turn and runs without the mutex held.
    return test::waitFor([&] { return pred(events()); }, timeoutMs);
}

bool XEventRecorder::waitForCount(size_t n, int timeoutMs)
{
    // Counts from the last clear(); one key tap makes two events, down and up.
    return waitFor([n](const std::vector<XInputEvent>& e) { return e.size() >= n; }, timeoutMs);
}

} // namespace kestrune::test
