#pragma once
#include <QSettings>
#include <memory>

namespace kestrune {

// The user defaults: one INI file, $XDG_CONFIG_HOME/Kestrune/Kestrune.conf,
// keys named exactly as the host's design names them.
class Settings {
public:
    static QSettings& shared();
    // Drops the shared instance (after syncing it); the next use reopens the
    // file from the current environment. For tests and restarts of the host.
    static void resetShared();
    static QString filePath();
};

} // namespace kestrune
