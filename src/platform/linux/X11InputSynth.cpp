// Key, pointer and wheel events through the XTest extension. The model keeps
// the virtual key codes of the design (ANSI positions); here each becomes a
// keysym and, through the server's current keyboard map, a keycode.
#include "platform/InputSynth.h"
#include "platform/linux/MacKeysyms.h"

#include <QByteArray>
#include <QtGlobal>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

namespace kestrune {

namespace {

// Turns key, button, pointer and wheel requests into fake X events on a connection of its own. The
// posting calls take mutex_, let connectLocked() open or replace the connection, queue events
// through fake() and flush at the end. Keys go from keysym to keycode through a cached copy of the
// server's map, which is dropped when a mapping event arrives. What is pressed is recorded in
// heldKeys_ and heldButtons_, so that overlapping strokes can share a modifier and the destructor
// can bring up what is still down. Methods ending in Locked expect the caller to hold the mutex.
constexpr int maxNotchesPerPost = 256;

class X11InputSynth final : public InputSynth {
public:
    explicit X11InputSynth(QString limitation)
        : limitation_(std::move(limitation))
    {
    }

    // The releases must be sent while the connection is open; requests still buffered at
    // xcb_disconnect() would be lost, which is why releaseAllLocked() flushes.
    ~X11InputSynth() override
    {
        std::lock_guard lock(mutex_);
        releaseAllLocked();
        if (conn_)
            xcb_disconnect(conn_);
    }

    // Makes a real connection, XTest check included, and keeps it for later posts. A false answer
    // is not final: the next call tries again.
    bool available() const override
    {
        std::lock_guard lock(mutex_);
        return connectLocked();
    }

    // A key without a keycode is refused before anything is sent, so no modifier is left down by a
    // stroke that cannot happen.
    bool postKey(uint16_t macKeyCode, bool down, uint32_t modifiers) override
    {
        std::lock_guard lock(mutex_);
        if (!connectLocked())
            return false;
        const xcb_keycode_t key = keycodeLocked(keysymForMacKeyCode(macKeyCode));
        if (!key)
            return false;
        // Modifiers go down before the key and come up after it, in reverse order. With Shift in
        // two overlapping strokes its count reaches 2, and the first stroke's release only lowers
        // it to 1, so the second stays shifted.
        if (down) {
            for (const auto& m : modifierKeys)
                if (modifiers & m.flag)
                    if (const xcb_keycode_t k = keycodeLocked(m.keysym))
                        pressLocked(k);
            pressLocked(key);
        } else {
            releaseLocked(key);
            for (auto it = std::rbegin(modifierKeys); it != std::rend(modifierKeys); ++it)
                if (modifiers & it->flag)
                    if (const xcb_keycode_t k = keycodeLocked(it->keysym))
                        releaseLocked(k);
        }
        return flushLocked();
    }

    bool releaseHeldModifiers() override
    {
        std::lock_guard lock(mutex_);
        if (!connectLocked())
            return false;
        // Unlike releaseLocked(), this drops the whole count: a modifier held by three strokes
        // comes up with one release event. Later releases of those strokes then find no entry and
        // send nothing.
        for (auto it = std::rbegin(modifierKeys); it != std::rend(modifierKeys); ++it) {
            const xcb_keycode_t k = keycodeLocked(it->keysym);
            auto held = heldKeys_.find(k);
            if (k && held != heldKeys_.end()) {
                heldKeys_.erase(held);
                fake(XCB_KEY_RELEASE, k);
            }
        }
        return flushLocked();
    }

    void releaseEverything() override
    {
        std::lock_guard lock(mutex_);
        releaseAllLocked();
    }

    QPointF pointerPosition() const override
    {
        std::lock_guard lock(mutex_);
        if (!connectLocked())
            return {};
        // A round trip to the server, as the user's own mouse moves the pointer too. The reply is
        // malloc'ed by xcb and is the caller's to free.
        xcb_query_pointer_reply_t* reply
            = xcb_query_pointer_reply(conn_, xcb_query_pointer(conn_, root_), nullptr);
        if (!reply)
            return {};
        const QPointF p(reply->root_x, reply->root_y);
        std::free(reply);
        return p;
    }

    bool movePointer(QPointF globalPos, bool) override
    {
        std::lock_guard lock(mutex_);
        if (!connectLocked())
            return false;
        motionLocked(globalPos);
        return flushLocked();
    }

    bool postButton(MouseButton button, bool down, QPointF globalPos, int) override
    {
        std::lock_guard lock(mutex_);
        if (!connectLocked())
            return false;
        // X numbers the buttons 1 left, 2 middle, 3 right. The pointer moves first so that the
        // click lands at globalPos, and the click state is ignored because X button events carry
        // no click count.
        const uint8_t b = button == MouseButton::Left ? 1 : button == MouseButton::Middle ? 2 : 3;
        motionLocked(globalPos);
        fake(down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, b);
        if (down)
            heldButtons_ |= 1u << b;
        else
            heldButtons_ &= ~(1u << b);
        return flushLocked();
    }

    // The wheel knows whole notches only: pixels add up per axis and every 12
    // of them make one notch; the rest waits for the next post.
    bool postScroll(int32_t dxPixels, int32_t dyPixels) override
    {
        std::lock_guard lock(mutex_);
        if (!connectLocked())
            return false;
        // The division truncates toward zero, so the remainder keeps its sign: at 12 pixels a
        // notch, 30 gives 2 notches and leaves 6, -30 gives -2 and leaves -6. Whole notches leave
        // the accumulator before the clamp, so those beyond the cap are dropped and do not scroll
        // on in later posts.
        auto notches = [](int64_t& acc, int32_t pixels) {
            acc += pixels;
            int64_t n = acc / pixelsPerNotch;
            acc -= n * pixelsPerNotch;
            return int(std::clamp<int64_t>(n, -maxNotchesPerPost, maxNotchesPerPost));
        };
        const int ny = notches(remainderY_, dyPixels);
        const int nx = notches(remainderX_, dxPixels);
        // In X a wheel notch is a click of button 4 (up), 5 (down), 6 (left) or 7 (right), so the
        // sign picks the button and the size the number of clicks.
        for (int i = 0; i < std::abs(ny); ++i)
            clickLocked(ny > 0 ? 4 : 5);
        for (int i = 0; i < std::abs(nx); ++i)
            clickLocked(nx > 0 ? 7 : 6);
        return flushLocked();
    }

    QString backendName() const override { return QStringLiteral("XTest"); }
    QString limitation() const override { return limitation_; }

private:
    bool connectLocked() const
    {
        if (conn_ && !xcb_connection_has_error(conn_))
            return true;
        // The counts belong to the lost connection. If they were kept, pressLocked() would find a
        // key already counted and send no press on the new one.
        if (conn_) {
            xcb_disconnect(conn_);
            conn_ = nullptr;
            heldKeys_.clear();
            heldButtons_ = 0;
            keymapValid_ = false;
        }
        const QByteArray display = qgetenv("DISPLAY");
        if (display.isEmpty())
            return false;
        int screenNumber = 0;
        xcb_connection_t* c = xcb_connect(display.constData(), &screenNumber);
        // xcb_connect() does not return null on failure but a connection in an error state, which
        // still has to be disconnected.
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return false;
        }
        // The extension data is cached by xcb and belongs to the connection, so it is not freed
        // here.
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_test_id);
        if (!ext || !ext->present) {
            xcb_disconnect(c);
            return false;
        }
        // Screen n of the display string is reached by n steps; rem drops to 0 when the server has
        // fewer screens than that.
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        if (!it.rem) {
            xcb_disconnect(c);
            return false;
        }
        // The members are set only after every check has passed, so a non-null conn_ has had XTest
        // and a root window.
        conn_ = c;
        root_ = it.data->root;
        keymapValid_ = false;
        return true;
    }

    void fake(uint8_t type, uint8_t detail, int16_t x = 0, int16_t y = 0) const
    {
        // Only motion needs a window: it names the root whose coordinates x and y are in. For
        // motion, detail 0 means an absolute position.
        xcb_test_fake_input(conn_, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? root_ : XCB_NONE,
            x, y, 0);
    }

    // Only the first press of a keycode is sent; a repeated one just raises the count and needs a
    // release of its own.
    void pressLocked(xcb_keycode_t k)
    {
        if (heldKeys_[k]++ == 0)
            fake(XCB_KEY_PRESS, k);
    }

    void releaseLocked(xcb_keycode_t k)
    {
        auto it = heldKeys_.find(k);
        if (it == heldKeys_.end())
            return; // not ours to release
        if (--it->second > 0)
            return; // a modifier another stroke still holds
        heldKeys_.erase(it);
        fake(XCB_KEY_RELEASE, k);
    }

    void clickLocked(uint8_t button)
    {
        fake(XCB_BUTTON_PRESS, button);
        fake(XCB_BUTTON_RELEASE, button);
    }

    void motionLocked(QPointF p)
    {
        // The protocol carries 16-bit coordinates, so a value out of range is held at the edge
        // instead of wrapping: 40000.6 rounds to 40001 and becomes 32767.
        const auto clampCoord = [](double v) { return int16_t(std::clamp(std::lround(v), -32768L, 32767L)); };
        fake(XCB_MOTION_NOTIFY, 0, clampCoord(p.x()), clampCoord(p.y()));
    }

    // Does not connect, since without a live connection there is nothing to release. Each held key
    // gets one release whatever its count.
    void releaseAllLocked()
    {
        if (!conn_ || xcb_connection_has_error(conn_))
            return;
        for (const auto& [k, count] : heldKeys_)
            fake(XCB_KEY_RELEASE, k);
        heldKeys_.clear();
        // Button b is kept as bit b, so left is 2, middle 4 and right 8.
        for (uint8_t b = 1; b < 32; ++b)
            if (heldButtons_ & (1u << b))
                fake(XCB_BUTTON_RELEASE, b);
        heldButtons_ = 0;
        xcb_flush(conn_);
    }

    bool flushLocked() const { return xcb_flush(conn_) > 0 && !xcb_connection_has_error(conn_); }

    // Keyboard-map changes (a layout switch) reach every client as MappingNotify.
    void drainEventsLocked() const
    {
        // Polling does not block. The top bit of response_type only marks events sent by another
        // client, so it is masked off before the comparison.
        while (xcb_generic_event_t* ev = xcb_poll_for_event(conn_)) {
            if ((ev->response_type & 0x7f) == XCB_MAPPING_NOTIFY)
                keymapValid_ = false;
            std::free(ev);
        }
    }

    bool loadKeymapLocked() const
    {
        const xcb_setup_t* setup = xcb_get_setup(conn_);
        minKeycode_ = setup->min_keycode;
        // Keycodes lie in 8 to 255, so the count is at most 248 and fits the request's 8-bit
        // field.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
            conn_, xcb_get_keyboard_mapping(conn_, setup->min_keycode, uint8_t(count)), nullptr);
        if (!reply)
            return false;
        perKeycode_ = reply->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        // The map is one flat array with perKeycode_ entries for each keycode: with a minimum of 8
        // and 7 per keycode, keycode 38 starts at (38 - 8) * 7 = 210.
        keymap_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply));
        std::free(reply);
        keymapValid_ = true;
        return true;
    }

    xcb_keycode_t findKeycodeLocked(uint32_t keysym) const
    {
        if (perKeycode_ == 0)
            return 0;
        const size_t keys = keymap_.size() / perKeycode_;
        // The unshifted column first, so "a" is not found as the shifted level of another key.
        for (size_t col = 0; col < perKeycode_; ++col)
            for (size_t k = 0; k < keys; ++k)
                if (keymap_[k * perKeycode_ + col] == keysym)
                    return xcb_keycode_t(minKeycode_ + k);
        return 0;
    }

    // Returns 0, which is no valid keycode, when there is none to be had. Pending mapping events
    // are read first, because a lookup in an outdated map could press the wrong key.
    xcb_keycode_t keycodeLocked(uint32_t keysym) const
    {
        if (!keysym)
            return 0;
        drainEventsLocked();
        if (!keymapValid_ && !loadKeymapLocked())
            return 0;
        if (xcb_keycode_t k = findKeycodeLocked(keysym))
            return k;
        return bindSpareKeycodeLocked(keysym);
    }

    // A keysym the current map lacks is bound to a keycode without symbols,
    // as other XTest clients do.
    xcb_keycode_t bindSpareKeycodeLocked(uint32_t keysym) const
    {
        if (perKeycode_ == 0)
            return 0;
        const size_t keys = keymap_.size() / perKeycode_;
        // The search runs down from the highest keycode and takes the first whose entries are all
        // zero.
        for (size_t k = keys; k-- > 0;) {
            bool empty = true;
            for (size_t col = 0; col < perKeycode_ && empty; ++col)
                empty = keymap_[k * perKeycode_ + col] == 0;
            if (!empty)
                continue;
            std::vector<xcb_keysym_t> syms(perKeycode_, 0);
            // The keysym fills both the plain and the shifted column, so the key gives the same
            // symbol whether or not Shift is down.
            syms[0] = keysym;
            if (perKeycode_ > 1)
                syms[1] = keysym;
            const auto code = xcb_keycode_t(minKeycode_ + k);
            // The checked request waits for the server's answer, so the binding is in place before
            // the key event that relies on it.
            xcb_void_cookie_t cookie
                = xcb_change_keyboard_mapping_checked(conn_, 1, code, perKeycode_, syms.data());
            if (xcb_generic_error_t* err = xcb_request_check(conn_, cookie)) {
                std::free(err);
                return 0;
            }
            // Updating the cached copy lets the next lookup find the keysym here instead of using
            // up another keycode.
            std::copy(syms.begin(), syms.end(), keymap_.begin() + ptrdiff_t(k * perKeycode_));
            return code;
        }
        return 0;
    }

    mutable std::mutex mutex_;
    // The connection and keymap members are mutable because available() and pointerPosition() are
    // const, yet may have to connect first.
    mutable xcb_connection_t* conn_ = nullptr;
    mutable xcb_window_t root_ = 0;
    mutable bool keymapValid_ = false;
    mutable std::vector<xcb_keysym_t> keymap_;
    mutable uint8_t perKeycode_ = 0;
    mutable xcb_keycode_t minKeycode_ = 8;
    // Keys this backend pressed and has not released, with how many strokes hold each.
    mutable std::map<xcb_keycode_t, int> heldKeys_;
    mutable uint32_t heldButtons_ = 0;
    int64_t remainderX_ = 0;
    int64_t remainderY_ = 0;
    const QString limitation_;
};

} // namespace

std::unique_ptr<InputSynth> makeXTestInputSynth(QString limitation)
{
    return std::make_unique<X11InputSynth>(std::move(limitation));
}

} // namespace kestrune
