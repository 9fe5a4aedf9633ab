/*
 * Watches an X display over two connections: a reader thread drains raw key and button events from
 * one into a list, while the caller asks for the pointer on the other. The constructor learns the
 * XInput opcode and the keyboard map, selects the events and only then starts the thread; an early
 * return leaves ok_ false and no thread running. The event list is guarded by mutex_, while opcode
 * and keymap need no lock because they do not change once the thread runs.
 */
#include "XProbe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <X11/Xlib.h>
#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>

namespace kestrune::test {

XProbe::XProbe(const QString& display)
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
    if (auto* v = xcb_input_xi_query_version_reply(conn_, xcb_input_xi_query_version(conn_, 2, 2), nullptr))
        std::free(v);
    else
        return;
    const xcb_setup_t* setup = xcb_get_setup(conn_);
    minKeycode_ = setup->min_keycode;
    // The map is a flat table with perKeycode_ entries for each keycode from minKeycode_ on.
    // Without a reply it stays empty and keyName falls back to numbers.
    if (auto* map = xcb_get_keyboard_mapping_reply(conn_,
            xcb_get_keyboard_mapping(conn_, setup->min_keycode, uint8_t(setup->max_keycode - setup->min_keycode + 1)),
            nullptr)) {
        perKeycode_ = map->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        keymap_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(map));
        std::free(map);
    }
    root_ = xcb_setup_roots_iterator(setup).data->root;
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } mask;
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    mask.mask = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE
        | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
    // The checked request makes a round trip, so a refusal shows here and the selection is in
    // force before the constructor returns.
    if (xcb_generic_error_t* err
        = xcb_request_check(conn_, xcb_input_xi_select_events_checked(conn_, root_, 1, &mask.head))) {
        std::free(err);
        return;
    }
    ok_ = true;
    thread_ = std::thread([this] { run(); });
}

XProbe::~XProbe()
{
    stop_ = true;
    // run() wakes from its poll within about 10 ms and sees stop_. The join must come before the
    // disconnects, because the thread still reads from conn_.
    if (thread_.joinable())
        thread_.join();
    for (auto* c : {conn_, query_})
        if (c)
            xcb_disconnect(c);
}

QString XProbe::keyName(uint32_t keycode) const
{
    // With a first keycode of 8 and 7 symbols each, keycode 38 gives index 210, its unshifted
    // symbol. A keycode below the first wraps around here, but the check below rejects it.
    const size_t index = (keycode - minKeycode_) * perKeycode_;
    if (keycode >= minKeycode_ && perKeycode_ && index < keymap_.size())
        if (const char* name = XKeysymToString(keymap_[index]))
            return QString::fromLatin1(name);
    return QStringLiteral("keycode %1").arg(keycode);
}

void XProbe::run()
{
    pollfd pfd{xcb_get_file_descriptor(conn_), POLLIN, 0};
    while (!stop_ && !xcb_connection_has_error(conn_)) {
        ::poll(&pfd, 1, 10);
        // One wake-up can bring several events, and events already queued inside xcb do not make
        // the descriptor readable, so the queue is emptied each time.
        while (xcb_generic_event_t* ev = xcb_poll_for_event(conn_)) {
            auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(ev);
            if ((ev->response_type & 0x7f) == XCB_GE_GENERIC && ge->extension == xiOpcode_
                && ge->event_type >= XCB_INPUT_RAW_KEY_PRESS && ge->event_type <= XCB_INPUT_RAW_BUTTON_RELEASE) {
                // Raw button events have time and detail at the same places as raw key events, so
                // one cast serves both.
                auto* raw = reinterpret_cast<xcb_input_raw_key_press_event_t*>(ev);
                const bool key = ge->event_type <= XCB_INPUT_RAW_KEY_RELEASE;
                const bool down = ge->event_type == XCB_INPUT_RAW_KEY_PRESS || ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS;
                Event e;
                e.serverTime = raw->time;
                e.text = QString::fromLatin1(down ? "down " : "up ")
                    + (key ? keyName(raw->detail) : QStringLiteral("button %1").arg(raw->detail));
                std::lock_guard lock(mutex_);
                events_.push_back(e);
            }
            std::free(ev);
        }
    }
}

XProbe::Pointer XProbe::pointer() const
{
    Pointer p;
    if (auto* reply = xcb_query_pointer_reply(query_, xcb_query_pointer(query_, root_), nullptr)) {
        p.position = QPointF(reply->root_x, reply->root_y);
        p.mask = reply->mask;
        std::free(reply);
    }
    return p;
}

std::vector<XProbe::Event> XProbe::events() const
{
    std::lock_guard lock(mutex_);
    return events_;
}

QStringList XProbe::texts() const
{
    QStringList out;
    // events() takes the lock and returns a copy; holding the lock here as well would deadlock, as
    // mutex_ is not recursive.
    for (const auto& e : events())
        out << e.text;
    return out;
}

void XProbe::clear()
{
    std::lock_guard lock(mutex_);
    events_.clear();
}

bool XProbe::waitUntil(const std::function<bool()>& pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        QThread::usleep(500);
    }
    return true;
}

void XProbe::settle(int ms)
{
    waitUntil([] { return false; }, ms);
}

} // namespace kestrune::test
