#include "core/Settings.h"

#include <QDir>
#include <QStandardPaths>
#include <atomic>

namespace kestrune {

namespace {
// One QSettings per thread: an instance is not to be shared between threads,
// while instances on the same file share one synchronised store in Qt.
std::atomic<int> g_generation {0};
struct PerThread {
    int generation = -1;
    std::unique_ptr<QSettings> settings;
};
thread_local PerThread t_settings;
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
    const int generation = g_generation.load();
    if (!t_settings.settings || t_settings.generation != generation) {
        if (t_settings.settings)
            t_settings.settings->sync();
        t_settings.settings = std::make_unique<QSettings>(filePath(), QSettings::IniFormat);
        t_settings.generation = generation;
    }
    return *t_settings.settings;
}

void Settings::resetShared()
{
    if (t_settings.settings)
        t_settings.settings->sync();
    t_settings.settings.reset();
    ++g_generation;
}

} // namespace kestrune
