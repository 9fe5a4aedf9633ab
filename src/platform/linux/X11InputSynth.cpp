// Key, pointer and wheel events through the XTest extension. The model keeps
// the virtual key codes of the design (ANSI positions); here each becomes a
// keysym and, through the server's current keyboard map, a keycode.
#include "platform/InputSynth.h"

#include <QByteArray>
#include <QtGlobal>

#include <xcb/xcb.h>
#include <xcb/xtest.h>
#define XK_MISCELLANY
#define XK_LATIN1
#include <X11/keysymdef.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

namespace kestrune {

namespace {

constexpr int pixelsPerNotch = 12;
constexpr int maxNotchesPerPost = 256;

uint32_t keysymForMacKeyCode(uint16_t code)
{
    switch (code) {
    case 0: return XK_a;
    case 1: return XK_s;
    case 2: return XK_d;
    case 3: return XK_f;
    case 4: return XK_h;
    case 5: return XK_g;
    case 6: return XK_z;
    case 7: return XK_x;
    case 8: return XK_c;
    case 9: return XK_v;
    case 11: return XK_b;
    case 12: return XK_q;
    case 13: return XK_w;
    case 14: return XK_e;
    case 15: return XK_r;
    case 16: return XK_y;
    case 17: return XK_t;
    case 18: return XK_1;
    case 19: return XK_2;
    case 20: return XK_3;
    case 21: return XK_4;
    case 22: return XK_6;
    case 23: return XK_5;
    case 24: return XK_equal;
    case 25: return XK_9;
    case 26: return XK_7;
    case 27: return XK_minus;
    case 28: return XK_8;
    case 29: return XK_0;
    case 30: return XK_bracketright;
    case 31: return XK_o;
    case 32: return XK_u;
    case 33: return XK_bracketleft;
    case 34: return XK_i;
    case 35: return XK_p;
    case 36: return XK_Return;
    case 37: return XK_l;
    case 38: return XK_j;
    case 39: return XK_apostrophe;
    case 40: return XK_k;
    case 41: return XK_semicolon;
    case 42: return XK_backslash;
    case 43: return XK_comma;
    case 44: return XK_slash;
    case 45: return XK_n;
    case 46: return XK_m;
    case 47: return XK_period;
    case 48: return XK_Tab;
    case 49: return XK_space;
    case 50: return XK_grave;
    case 51: return XK_BackSpace;
    case 53: return XK_Escape;
    case 55: return XK_Super_L;
    case 56: return XK_Shift_L;
    case 57: return XK_Caps_Lock;
    case 58: return XK_Alt_L;
    case 59: return XK_Control_L;
    case 60: return XK_Shift_R;
    case 61: return XK_Alt_R;
    case 62: return XK_Control_R;
    case 54: return XK_Super_R;
    case 65: return XK_KP_Decimal;
    case 67: return XK_KP_Multiply;
    case 69: return XK_KP_Add;
    case 71: return XK_Clear;
    case 75: return XK_KP_Divide;
    case 76: return XK_KP_Enter;
    case 78: return XK_KP_Subtract;
    case 81: return XK_KP_Equal;
    case 82: return XK_KP_0;
    case 83: return XK_KP_1;
    case 84: return XK_KP_2;
    case 85: return XK_KP_3;
    case 86: return XK_KP_4;
    case 87: return XK_KP_5;
    case 88: return XK_KP_6;
    case 89: return XK_KP_7;
    case 91: return XK_KP_8;
    case 92: return XK_KP_9;
    case 96: return XK_F5;
    case 97: return XK_F6;
    case 98: return XK_F7;
    case 99: return XK_F3;
    case 100: return XK_F8;
    case 101: return XK_F9;
    case 103: return XK_F11;
    case 109: return XK_F10;
    case 111: return XK_F12;
    case 114: return XK_Help;
    case 115: return XK_Home;
    case 116: return XK_Prior;
    case 117: return XK_Delete;
    case 118: return XK_F4;
    case 119: return XK_End;
    case 120: return XK_F2;
    case 121: return XK_Next;
    case 122: return XK_F1;
    case 123: return XK_Left;
    case 124: return XK_Right;
    case 125: return XK_Down;
    case 126: return XK_Up;
    default: return 0;
    }
}

// Modifier words in the order they go down; they come up in reverse.
struct ModifierKey {
    uint32_t flag;
    uint32_t keysym;
};
constexpr ModifierKey modifierKeys[] = {
    {ModControl, XK_Control_L},
    {ModOption, XK_Alt_L},
    {ModShift, XK_Shift_L},
    {ModCommand, XK_Super_L},
};

class X11InputSynth final : public InputSynth {
public:
    ~X11InputSynth() override
    {
        std::lock_guard lock(mutex_);
        releaseAllLocked();
        if (conn_)
            xcb_disconnect(conn_);
    }

    bool available() const override
    {
        std::lock_guard lock(mutex_);
        return connectLocked();
    }

    bool postKey(uint16_t macKeyCode, bool down, uint32_t modifiers) override
    {
        std::lock_guard lock(mutex_);
        if (!connectLocked())
            return false;
        const xcb_keycode_t key = keycodeLocked(keysymForMacKeyCode(macKeyCode));
        if (!key)
            return false;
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
        auto notches = [](int64_t& acc, int32_t pixels) {
            acc += pixels;
            int64_t n = acc / pixelsPerNotch;
            acc -= n * pixelsPerNotch;
            return int(std::clamp<int64_t>(n, -maxNotchesPerPost, maxNotchesPerPost));
        };
        const int ny = notches(remainderY_, dyPixels);
        const int nx = notches(remainderX_, dxPixels);
        for (int i = 0; i < std::abs(ny); ++i)
            clickLocked(ny > 0 ? 4 : 5);
        for (int i = 0; i < std::abs(nx); ++i)
            clickLocked(nx > 0 ? 7 : 6);
        return flushLocked();
    }

private:
    bool connectLocked() const
    {
        if (conn_ && !xcb_connection_has_error(conn_))
            return true;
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
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return false;
        }
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_test_id);
        if (!ext || !ext->present) {
            xcb_disconnect(c);
            return false;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        if (!it.rem) {
            xcb_disconnect(c);
            return false;
        }
        conn_ = c;
        root_ = it.data->root;
        keymapValid_ = false;
        return true;
    }

    void fake(uint8_t type, uint8_t detail, int16_t x = 0, int16_t y = 0) const
    {
        xcb_test_fake_input(conn_, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? root_ : XCB_NONE,
            x, y, 0);
    }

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
        const auto clampCoord = [](double v) { return int16_t(std::clamp(std::lround(v), -32768L, 32767L)); };
        fake(XCB_MOTION_NOTIFY, 0, clampCoord(p.x()), clampCoord(p.y()));
    }

    void releaseAllLocked()
    {
        if (!conn_ || xcb_connection_has_error(conn_))
            return;
        for (const auto& [k, count] : heldKeys_)
            fake(XCB_KEY_RELEASE, k);
        heldKeys_.clear();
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
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
            conn_, xcb_get_keyboard_mapping(conn_, setup->min_keycode, uint8_t(count)), nullptr);
        if (!reply)
            return false;
        perKeycode_ = reply->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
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
        for (size_t k = keys; k-- > 0;) {
            bool empty = true;
            for (size_t col = 0; col < perKeycode_ && empty; ++col)
                empty = keymap_[k * perKeycode_ + col] == 0;
            if (!empty)
                continue;
            std::vector<xcb_keysym_t> syms(perKeycode_, 0);
            syms[0] = keysym;
            if (perKeycode_ > 1)
                syms[1] = keysym;
            const auto code = xcb_keycode_t(minKeycode_ + k);
            xcb_void_cookie_t cookie
                = xcb_change_keyboard_mapping_checked(conn_, 1, code, perKeycode_, syms.data());
            if (xcb_generic_error_t* err = xcb_request_check(conn_, cookie)) {
                std::free(err);
                return 0;
            }
            std::copy(syms.begin(), syms.end(), keymap_.begin() + ptrdiff_t(k * perKeycode_));
            return code;
        }
        return 0;
    }

    mutable std::mutex mutex_;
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
};

} // namespace

std::unique_ptr<InputSynth> makeLinuxInputSynth() { return std::make_unique<X11InputSynth>(); }

} // namespace kestrune
