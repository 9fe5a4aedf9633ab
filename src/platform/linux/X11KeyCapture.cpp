// The global key capture as an active keyboard grab on the root window, on
// a connection of its own so that none of the host's windows see the keys
// either. A grab cannot hand an event on: every key is taken.
#include "platform/InputSynth.h"
#include "platform/KeyCapture.h"

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QtGlobal>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#define XK_MISCELLANY
#include <X11/keysymdef.h>

#include <cstdlib>
#include <memory>

namespace kestrune {

namespace {

// Takes the whole keyboard from the X server and hands each key press to the caller as a keysym
// with modifier flags. start() opens a connection, selects the focus and window events that can
// end the capture, grabs the keyboard and ties the socket to Qt's event loop. From then on drain()
// polls events and handle() either reports a stroke or calls end(), which tears everything down
// and then tells the caller why. stop() and a restart go through teardown() alone and report no
// end. The factory at the bottom picks this capture or the Wayland one by session.
QString grabStatusText(uint8_t status)
{
    switch (status) {
    case XCB_GRAB_STATUS_ALREADY_GRABBED: return QStringLiteral("the keyboard is grabbed by another application");
    case XCB_GRAB_STATUS_FROZEN: return QStringLiteral("the keyboard is frozen by another application");
    case XCB_GRAB_STATUS_NOT_VIEWABLE: return QStringLiteral("the root window is not viewable");
    default: return QStringLiteral("the X server refused the keyboard grab");
    }
}

// Idle means conn_, symbols_ and notifier_ are null; while capturing all three are set. As a
// QObject it is the context of the notifier's connection and of the queued drain(), so neither
// runs after it is destroyed.
class X11KeyCapture final : public QObject, public KeyCapture {
public:
    ~X11KeyCapture() override { teardown(); }

    // Looks only at the environment and does not connect, so start() can still fail after a true
    // answer.
    bool available() const override { return !isWaylandSession() && !qEnvironmentVariableIsEmpty("DISPLAY"); }

    bool start(uint64_t ownerWindow, Handlers handlers, QString* error) override
    {
        // A running capture is replaced without its ended handler being called.
        teardown();
        // Undoes whatever part of the setup was done. The new handlers are stored only after the
        // grab has succeeded, so a failed start reports through the return value and error alone.
        auto fail = [&](const QString& why) {
            teardown();
            if (error)
                *error = why;
            return false;
        };
        if (isWaylandSession())
            return fail(QStringLiteral("global key capture is not available in a Wayland session"));
        const QByteArray display = qgetenv("DISPLAY");
        if (display.isEmpty())
            return fail(QStringLiteral("no X display"));
        int screenNumber = 0;
        conn_ = xcb_connect(display.constData(), &screenNumber);
        // A failed xcb_connect() still returns an object to be disconnected, which teardown() does
        // through fail().
        if (xcb_connection_has_error(conn_))
            return fail(QStringLiteral("cannot connect to the X display"));
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn_));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        if (!it.rem)
            return fail(QStringLiteral("no such X screen"));
        root_ = it.data->root;
        symbols_ = xcb_key_symbols_alloc(conn_);
        if (!symbols_)
            return fail(QStringLiteral("cannot read the keyboard map"));
        loadModifierMasks();

        // Focus changes of the root tell when the server ends the grab; those
        // of the owner window when the user turns to another window.
        const uint32_t rootMask[] = {XCB_EVENT_MASK_FOCUS_CHANGE};
        // Both event masks are set before the grab, so no focus change falls in between. Event
        // masks are kept per client, so selecting events on the owner window leaves the host's own
        // selection on it as it was.
        xcb_change_window_attributes(conn_, root_, XCB_CW_EVENT_MASK, rootMask);
        owner_ = xcb_window_t(ownerWindow);
        if (owner_) {
            const uint32_t ownerMask[] = {XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
            // Checked, because the owner may be destroyed already; the error then ends the start
            // instead of leaving a capture that waits for events of a window that no longer
            // exists.
            xcb_generic_error_t* err = xcb_request_check(conn_,
                xcb_change_window_attributes_checked(conn_, owner_, XCB_CW_EVENT_MASK, ownerMask));
            if (err) {
                std::free(err);
                return fail(QStringLiteral("the editor window is gone"));
            }
        }
        // With owner_events 0 every key is reported to the root window, and the asynchronous modes
        // keep the server's event processing running during the grab.
        const xcb_grab_keyboard_cookie_t cookie = xcb_grab_keyboard(
            conn_, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t* err = nullptr;
        xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(conn_, cookie, &err);
        // 0xff is no grab status of the protocol, so a missing reply ends up with the general
        // refusal text.
        const uint8_t status = reply ? reply->status : uint8_t(0xff);
        std::free(reply);
        std::free(err);
        if (status != XCB_GRAB_STATUS_SUCCESS)
            return fail(grabStatusText(status));
        // Kept so that handle() can tell the end of this grab from that of an earlier one.
        grabSequence_ = cookie.sequence;
        handlers_ = std::move(handlers);
        capturing_ = true;
        ++session_;
        notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(conn_), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { drain(); });
        // Events that came in while waiting for the reply are already read.
        QMetaObject::invokeMethod(this, [this] { drain(); }, Qt::QueuedConnection);
        return true;
    }

    void stop() override { teardown(); }

    bool isCapturing() const override { return capturing_; }

private:
    // Can be called in any state, also twice or after half a start. capturing_ goes first, which
    // ends a drain() loop further up the stack.
    void teardown()
    {
        capturing_ = false;
        handlers_ = {};
        // The notifier is switched off before xcb_disconnect() closes the descriptor it watches,
        // and deleted later from the event loop.
        if (notifier_) {
            // It may be the one whose signal is running now.
            notifier_->setEnabled(false);
            notifier_.release()->deleteLater();
        }
        // The symbol table was allocated on conn_, so it is freed before the connection.
        if (symbols_) {
            xcb_key_symbols_free(symbols_);
            symbols_ = nullptr;
        }
        if (conn_) {
            // Closing the connection releases the grab and our event masks
            // even when the requests below never get out.
            if (!xcb_connection_has_error(conn_)) {
                xcb_ungrab_keyboard(conn_, XCB_CURRENT_TIME);
                // A round trip: once stop() returns, the next key goes to the
                // focused window, not to us.
                std::free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
            }
            xcb_disconnect(conn_);
            conn_ = nullptr;
        }
        owner_ = 0;
    }

    void end(KeyCaptureEnd reason)
    {
        // The handler is moved out because teardown() clears handlers_, and called last so that it
        // finds the capture idle and may start a new one.
        auto ended = std::move(handlers_.ended);
        teardown();
        if (ended)
            ended(reason);
    }

    // Finds which of Mod1 to Mod5 carry Alt or Meta and which carry Super, since the server's map
    // decides that. The usual Mod1 and Mod4 are set first, so they stand when nothing is found and
    // no mask survives from an older map.
    void loadModifierMasks()
    {
        altMask_ = XCB_MOD_MASK_1;
        superMask_ = XCB_MOD_MASK_4;
        xcb_get_modifier_mapping_reply_t* map
            = xcb_get_modifier_mapping_reply(conn_, xcb_get_modifier_mapping(conn_), nullptr);
        if (!map)
            return;
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map);
        const int perModifier = map->keycodes_per_modifier;
        uint16_t alt = 0, super = 0;
        // The reply has eight rows: Shift, Lock, Control, then Mod1 to Mod5. Row 3 gives bit 1 <<
        // 3 = 8, which is Mod1's mask, and row 6 gives 64, Mod4's. A keycode of 0 is an unused
        // slot.
        for (int mod = 3; mod < 8; ++mod) // Mod1 to Mod5
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t code = codes[mod * perModifier + i];
                if (!code)
                    continue;
                for (int col = 0; col < 4; ++col) {
                    const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols_, code, col);
                    if (sym == XK_Alt_L || sym == XK_Alt_R || sym == XK_Meta_L || sym == XK_Meta_R)
                        alt |= uint16_t(1u << mod);
                    else if (sym == XK_Super_L || sym == XK_Super_R)
                        super |= uint16_t(1u << mod);
                }
            }
        std::free(map);
        if (alt)
            altMask_ = alt;
        if (super)
            superMask_ = super;
    }

    // X reports the state from just before the event, so pressing Shift alone does not yield
    // ModShift. Other bits such as Caps Lock are dropped: with Alt on Mod1, a state of 14 (Lock 2,
    // Control 4, Mod1 8) gives ModControl and ModOption.
    uint32_t modifiersOf(uint16_t state) const
    {
        uint32_t m = 0;
        if (state & XCB_MOD_MASK_CONTROL)
            m |= ModControl;
        if (state & altMask_)
            m |= ModOption;
        if (state & XCB_MOD_MASK_SHIFT)
            m |= ModShift;
        if (state & superMask_)
            m |= ModCommand;
        return m;
    }

    // Handlers may stop the capture (or start a new one) from inside.
    void drain()
    {
        // If a handler stops this capture and starts another, capturing_ is true again, but
        // session_ has moved on. This loop then ends and leaves the new connection to the drain()
        // that start() queued.
        const uint64_t session = session_;
        while (capturing_ && session_ == session) {
            if (xcb_connection_has_error(conn_)) {
                end(KeyCaptureEnd::ServerEnded);
                return;
            }
            xcb_generic_event_t* ev = xcb_poll_for_event(conn_);
            // Null means either that no event is waiting or that the connection broke, so the
            // error state is asked again.
            if (!ev) {
                if (xcb_connection_has_error(conn_))
                    end(KeyCaptureEnd::ServerEnded);
                return;
            }
            // The event is freed on every way out, also when handling it closed the connection.
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> hold(ev, &std::free);
            handle(ev);
        }
    }

    void handle(xcb_generic_event_t* ev)
    {
        switch (ev->response_type & 0x7f) {
        case XCB_KEY_PRESS: {
            const auto* key = reinterpret_cast<xcb_key_press_event_t*>(ev);
            // Column 0 is the unshifted level, so Shift with the A key arrives as the keysym of
            // "a" plus ModShift. Key releases have no case here and are dropped.
            const KeyStroke stroke {xcb_key_symbols_get_keysym(symbols_, key->detail, 0), modifiersOf(key->state)};
            if (handlers_.keyPressed)
                handlers_.keyPressed(stroke);
            break;
        }
        case XCB_FOCUS_OUT: {
            const auto* f = reinterpret_cast<xcb_focus_out_event_t*>(ev);
            // A FocusOut with a lower sequence than the grab request was caused by an earlier grab
            // ending. If the grab was request 12, an event numbered 11 is ignored.
            if (f->event == root_ && f->mode == XCB_NOTIFY_MODE_UNGRAB && ev->full_sequence >= grabSequence_)
                end(KeyCaptureEnd::ServerEnded);
            else if (owner_ && f->event == owner_
                && (f->mode == XCB_NOTIFY_MODE_NORMAL || f->mode == XCB_NOTIFY_MODE_WHILE_GRABBED)
                && f->detail != XCB_NOTIFY_DETAIL_INFERIOR && f->detail != XCB_NOTIFY_DETAIL_POINTER)
                end(KeyCaptureEnd::WindowDeactivated);
            break;
        }
        case XCB_UNMAP_NOTIFY:
            if (owner_ && reinterpret_cast<xcb_unmap_notify_event_t*>(ev)->window == owner_)
                end(KeyCaptureEnd::WindowGone);
            break;
        case XCB_DESTROY_NOTIFY:
            if (owner_ && reinterpret_cast<xcb_destroy_notify_event_t*>(ev)->window == owner_)
                end(KeyCaptureEnd::WindowGone);
            break;
        case XCB_MAPPING_NOTIFY: {
            auto* m = reinterpret_cast<xcb_mapping_notify_event_t*>(ev);
            // The symbols are refreshed first because loadModifierMasks() reads them. A pointer
            // mapping concerns mouse buttons only and leaves the masks alone.
            xcb_refresh_keyboard_mapping(symbols_, m);
            if (m->request != XCB_MAPPING_POINTER)
                loadModifierMasks();
            break;
        }
        default:
            break;
        }
    }

    xcb_connection_t* conn_ = nullptr;
    xcb_key_symbols_t* symbols_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_window_t owner_ = 0;
    uint32_t grabSequence_ = 0;
    uint16_t altMask_ = XCB_MOD_MASK_1;
    uint16_t superMask_ = XCB_MOD_MASK_4;
    bool capturing_ = false;
    // Raised at each successful start and not reset by teardown(), so two captures of one object
    // never share a number.
    uint64_t session_ = 0;
    Handlers handlers_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace

std::unique_ptr<KeyCapture> makeX11KeyCapture() { return std::make_unique<X11KeyCapture>(); }

std::unique_ptr<KeyCapture> makeLinuxKeyCapture()
{
    return isWaylandSession() ? makeWaylandKeyCapture() : makeX11KeyCapture();
}

} // namespace kestrune
