#pragma once
#include "HeadlessMutter.h"

#include <QProcess>
#include <QString>
#include <memory>

namespace kestrune::test {

// The desktop portal (xdg-desktop-portal) with its GNOME backend on a
// headless Mutter's bus, as a GNOME session runs them. Its remote desktop
// consent dialog is a window on that compositor.
class DesktopPortal {
public:
    explicit DesktopPortal(HeadlessMutter& desktop);
    ~DesktopPortal();
    bool ok() const { return ok_; }
    QString whyNot() const { return whyNot_; }

private:
    std::unique_ptr<QProcess> start(const QString& program, const QString& log);
    HeadlessMutter& desktop_;
    std::unique_ptr<QProcess> backend_;
    std::unique_ptr<QProcess> portal_;
    bool ok_ = false;
    QString whyNot_;
};

#define KESTRUNE_REQUIRE_PORTAL(portal)                                                      \
    do {                                                                                     \
        if (!(portal).ok())                                                                  \
            GTEST_SKIP() << "the desktop portal could not be started: "                     \
                         << (portal).whyNot().toStdString();                                 \
    } while (0)

} // namespace kestrune::test
