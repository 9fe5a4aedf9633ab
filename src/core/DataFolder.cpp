#include "core/DataFolder.h"

#include <QDir>
#include <QStandardPaths>
#include <mutex>

namespace kestrune {

namespace {
std::mutex g_mutex;
QString g_path;
bool g_ready = false;

QString compute()
{
    // GenericDataLocation is $XDG_DATA_HOME (or ~/.local/share): the
    // counterpart of the user's Application Support folder.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + "/.local/share";
    QString path = QDir::cleanPath(base + "/Kestrune");
    if (!QDir(path).exists())
        QDir().mkpath(path); // a failure shows up in the later file operations
    return path;
}
} // namespace

QString storageRootPath()
{
    std::lock_guard lock(g_mutex);
    if (!g_ready) {
        g_path = compute();
        g_ready = true;
    }
    return g_path;
}

void resetStorageRootPathForTesting()
{
    std::lock_guard lock(g_mutex);
    g_ready = false;
    g_path.clear();
}

} // namespace kestrune
