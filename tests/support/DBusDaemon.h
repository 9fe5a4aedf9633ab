#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace kestrune::test {

// A private D-Bus daemon for one test: its own socket in a temporary folder,
// any name may be owned on it, gone when the object is.
class DBusDaemon {
public:
    DBusDaemon();
    ~DBusDaemon();
    bool ok() const { return !address_.isEmpty(); }
    QString address() const { return address_; } // "unix:path=...,guid=..."

private:
    QTemporaryDir dir_;
    std::unique_ptr<QProcess> process_;
    QString address_;
};

#define KESTRUNE_REQUIRE_DBUS(daemon)                                                        \
    do {                                                                                     \
        if (!(daemon).ok())                                                                  \
            GTEST_SKIP() << "dbus-daemon could not be started";                              \
    } while (0)

} // namespace kestrune::test
