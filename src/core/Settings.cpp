#include "core/Settings.h"

#include <QDir>
#include <QStandardPaths>
#include <mutex>

namespace kestrune {

namespace {
std::mutex g_mutex;
std::unique_ptr<QSettings> g_settings;
} // namespace

QString Settings::filePath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + "/.config";
    return QDir::cleanPath(base + "/Kestrune/Kestrune.conf");
}

QSettings& Settings::shared()
{
    std::lock_guard lock(g_mutex);
    if (!g_settings)
        g_settings = std::make_unique<QSettings>(filePath(), QSettings::IniFormat);
    return *g_settings;
}

void Settings::resetShared()
{
    std::lock_guard lock(g_mutex);
    if (g_settings)
        g_settings->sync();
    g_settings.reset();
}

} // namespace kestrune
