#pragma once
#include <QSettings>
#include <memory>

namespace kestrune {

// The user defaults: one INI file, $XDG_CONFIG_HOME/Kestrune/Kestrune.conf,
// keys named exactly as the host's design names them.
class Settings {
public:
    // The calling thread's own instance on the one file; any thread.
    static QSettings& shared();
    // Syncs and drops the instances; the next use on each thread reopens the
    // file from the current environment. For tests and restarts of the host.
    static void resetShared();
    static QString filePath();
};

} // namespace kestrune
