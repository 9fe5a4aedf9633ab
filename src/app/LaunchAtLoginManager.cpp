#include "app/LaunchAtLoginManager.h"

#include "core/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

namespace kestrune {

namespace {
// Quoting of an Exec key argument: inside double quotes, backslash, quote,
// backtick and dollar are escaped; a literal percent sign is doubled.
QString quotedExecArgument(const QString& path)
{
    QString out;
    for (QChar c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    return '"' + out + '"';
}
} // namespace

LaunchAtLoginManager& LaunchAtLoginManager::shared()
{
    static LaunchAtLoginManager* manager = new LaunchAtLoginManager(QCoreApplication::instance());
    return *manager;
}

LaunchAtLoginManager::LaunchAtLoginManager(QObject* parent)
    : QObject(parent)
{
    refresh();
}

QString LaunchAtLoginManager::autostartFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/autostart";
}

QString LaunchAtLoginManager::entryPath() { return autostartFolder() + "/kestrune.desktop"; }

void LaunchAtLoginManager::refresh()
{
    bool enabled = false;
    if (QFile::exists(entryPath())) {
        QSettings entry(entryPath(), QSettings::IniFormat);
        entry.beginGroup("Desktop Entry");
        enabled = entry.value("Hidden").toString() != "true" && entry.value("X-GNOME-Autostart-enabled").toString() != "false";
    }
    if (enabled != isEnabled_) {
        isEnabled_ = enabled;
        emit isEnabledChanged();
    }
}

bool LaunchAtLoginManager::enable()
{
    QString error;
    if (!QDir().mkpath(autostartFolder())) {
        error = "cannot create " + autostartFolder();
    } else {
        QSaveFile file(entryPath());
        const QString exe = QCoreApplication::applicationFilePath();
        const QByteArray text = QString("[Desktop Entry]\nType=Application\nName=KESTRUNE\n"
                                        "Comment=KESTRUNE host for the iPad remote\nExec=%1\n"
                                        "Terminal=false\nX-GNOME-Autostart-enabled=true\n")
                                    .arg(quotedExecArgument(exe))
                                    .toUtf8();
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
            error = file.errorString();
    }
    if (!error.isEmpty())
        logLine("[LaunchAtLogin] Autostart entry registration failed: " + error);
    refresh();
    return isEnabled_;
}

bool LaunchAtLoginManager::disable()
{
    if (QFile::exists(entryPath()) && !QFile::remove(entryPath()))
        logLine("[LaunchAtLogin] Autostart entry removal failed: " + entryPath());
    refresh();
    return !isEnabled_;
}

} // namespace kestrune
