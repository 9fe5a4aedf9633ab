// The key capture on Wayland, which has no global keyboard grab: while it
// captures it takes the keys typed into the host's own windows (where the
// user types while the recorder waits) before any window or shortcut sees
// them. It ends when the owner window loses the focus, is hidden or goes
// away; without an owner, when the host loses the focus.
#include "platform/InputSynth.h"
#include "platform/KeyCapture.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>

namespace kestrune {

namespace {

// X keysyms (X11/keysymdef.h) of the keys Qt names, for events that carry no
// native keysym.
uint32_t keysymForQtKey(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return uint32_t('a' + (key - Qt::Key_A));
    if (key >= 0x20 && key <= 0x7e)
        return uint32_t(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return 0xffbe + uint32_t(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Escape: return 0xff1b;
    case Qt::Key_Tab: return 0xff09;
    case Qt::Key_Backtab: return 0xfe20;
    case Qt::Key_Backspace: return 0xff08;
    case Qt::Key_Return: return 0xff0d;
    case Qt::Key_Enter: return 0xff8d;
    case Qt::Key_Insert: return 0xff63;
    case Qt::Key_Delete: return 0xffff;
    case Qt::Key_Home: return 0xff50;
    case Qt::Key_End: return 0xff57;
    case Qt::Key_Left: return 0xff51;
    case Qt::Key_Up: return 0xff52;
    case Qt::Key_Right: return 0xff53;
    case Qt::Key_Down: return 0xff54;
    case Qt::Key_PageUp: return 0xff55;
    case Qt::Key_PageDown: return 0xff56;
    case Qt::Key_Shift: return 0xffe1;
    case Qt::Key_Control: return 0xffe3;
    case Qt::Key_Meta: return 0xffeb;
    case Qt::Key_Alt: return 0xffe9;
    case Qt::Key_CapsLock: return 0xffe5;
    case Qt::Key_Help: return 0xff6a;
    case Qt::Key_Clear: return 0xff0b;
    default: return 0;
    }
}

// The keysym a key gives at its base level. Wayland hands the client the
// keysym of the level in use; Shift's level goes back to the unshifted one
// (letters, and the digits and marks of the ANSI rows).
uint32_t baseLevel(uint32_t keysym)
{
    if (keysym >= 'A' && keysym <= 'Z')
        return keysym + ('a' - 'A');
    if (keysym >= 0xc0 && keysym <= 0xde && keysym != 0xd7) // Latin-1 capitals
        return keysym + 0x20;
    static const char shifted[] = "!@#$%^&*()_+{}|:\"<>?~";
    static const char unshifted[] = "1234567890-=[]\\;',./`";
    for (size_t i = 0; shifted[i]; ++i)
        if (keysym == uint32_t(uint8_t(shifted[i])))
            return uint32_t(uint8_t(unshifted[i]));
    return keysym;
}

uint32_t modifierFlagOfKeysym(uint32_t keysym)
{
    switch (keysym) {
    case 0xffe1: case 0xffe2: return ModShift;
    case 0xffe3: case 0xffe4: return ModControl;
    case 0xffe9: case 0xffea: case 0xffe7: case 0xffe8: return ModOption;
    case 0xffeb: case 0xffec: return ModCommand;
    default: return 0;
    }
}

class WaylandKeyCapture final : public QObject, public KeyCapture {
public:
    ~WaylandKeyCapture() override { teardown(); }

    bool available() const override { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()); }

    bool start(uint64_t ownerWindow, Handlers handlers, QString* error) override
    {
        teardown();
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (!app) {
            if (error)
                *error = QStringLiteral("the host has no windows");
            return false;
        }
        if (ownerWindow) {
            for (QWindow* w : QGuiApplication::allWindows())
                if (w->handle() && uint64_t(w->winId()) == ownerWindow)
                    owner_ = w;
            if (!owner_ || !owner_->isVisible()) {
                owner_ = nullptr;
                if (error)
                    *error = QStringLiteral("the editor window is gone");
                return false;
            }
            owner_->installEventFilter(this);
            watches_ << connect(owner_, &QObject::destroyed, this, [this] { end(KeyCaptureEnd::WindowGone); });
            watches_ << connect(app, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
                if (now != owner_)
                    end(KeyCaptureEnd::WindowDeactivated);
            });
        } else {
            watches_ << connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
                if (s != Qt::ApplicationActive)
                    end(KeyCaptureEnd::WindowDeactivated);
            });
        }
        handlers_ = std::move(handlers);
        capturing_ = true;
        app->installEventFilter(this);
        return true;
    }

    void stop() override { teardown(); }
    bool isCapturing() const override { return capturing_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!capturing_)
            return false;
        if (watched == owner_ && event->type() == QEvent::Hide) {
            end(KeyCaptureEnd::WindowGone);
            return false;
        }
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Taken here, the key fires no shortcut of the host either.
            event->accept();
            return true;
        case QEvent::KeyRelease:
            return true;
        case QEvent::KeyPress: {
            // Every window of the host sees the event; it is taken at the first.
            const auto* key = static_cast<QKeyEvent*>(event);
            const KeyStroke stroke = strokeOf(*key);
            if (stroke.keysym && handlers_.keyPressed) {
                auto pressed = handlers_.keyPressed; // it may stop the capture
                pressed(stroke);
            }
            return true;
        }
        default:
            return false;
        }
    }

private:
    static KeyStroke strokeOf(const QKeyEvent& key)
    {
        uint32_t keysym = key.nativeVirtualKey() ? key.nativeVirtualKey() : keysymForQtKey(key.key());
        const Qt::KeyboardModifiers m = key.modifiers();
        uint32_t mods = 0;
        if (m & Qt::ControlModifier)
            mods |= ModControl;
        if (m & Qt::AltModifier)
            mods |= ModOption;
        if (m & Qt::ShiftModifier)
            mods |= ModShift;
        if (m & Qt::MetaModifier)
            mods |= ModCommand;
        if (mods & ModShift)
            keysym = baseLevel(keysym);
        // A modifier key counts the modifiers held before it, not itself.
        mods &= ~modifierFlagOfKeysym(keysym);
        return {keysym, mods};
    }

    void teardown()
    {
        capturing_ = false;
        handlers_ = {};
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
        if (owner_)
            owner_->removeEventFilter(this);
        owner_ = nullptr;
        for (const auto& c : watches_)
            disconnect(c);
        watches_.clear();
    }

    void end(KeyCaptureEnd reason)
    {
        if (!capturing_)
            return;
        auto ended = std::move(handlers_.ended);
        teardown();
        if (ended)
            ended(reason);
    }

    bool capturing_ = false;
    Handlers handlers_;
    QPointer<QWindow> owner_;
    QList<QMetaObject::Connection> watches_;
};

} // namespace

std::unique_ptr<KeyCapture> makeWaylandKeyCapture() { return std::make_unique<WaylandKeyCapture>(); }

} // namespace kestrune
