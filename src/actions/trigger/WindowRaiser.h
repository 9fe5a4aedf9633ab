#pragma once
#include <QObject>
#include <QRect>
#include <QString>
#include <optional>

namespace kestrune {

// Brings an application's first window to the front after a TRIGGER PAD
// opened or focused it: a short horizontal shake when it already was in
// front, then, with "kestrune_autofocus_enabled" on, the pointer moves to
// the window's centre. Main thread; the shake runs on timers.
class WindowRaiser : public QObject {
    Q_OBJECT
public:
    static constexpr const char* autofocusKey = "kestrune_autofocus_enabled";

    explicit WindowRaiser(QObject* parent = nullptr);
    void raiseAppWindow(const QString& applicationText);

    // "x,y,w,h" of a window as the raise reports it; moves the pointer to its
    // centre when autofocus is on. False when nothing moved.
    static bool centerCursorOnWindow(const std::optional<QString>& frameText);
    // The name a running application is looked for by.
    static QString searchName(const QString& applicationText);

signals:
    void raised(const QString& frameText);

private:
    void shake(uint64_t window, QRect frame, int step);
};

} // namespace kestrune
