#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace kestrune {

// One installed application: an XDG desktop entry.
struct AppEntry {
    QString id; // desktop file id, e.g. "org.gnome.Nautilus.desktop"
    QString name;
    QString genericName;
    QString exec; // the raw Exec line
    QString icon; // theme icon name or absolute path
    QString path; // the .desktop file
    QString startupWMClass;
    QStringList categories;
    QStringList mimeTypes;
};

struct RunningApp {
    int64_t pid = 0;
    QString name; // the entry's name when it is known, else the process name
    QString entryId;
};

// Installed and running applications, launching and the default handlers.
class AppCatalog {
public:
    virtual ~AppCatalog() = default;
    virtual QList<AppEntry> installed() = 0;
    // Resolves "Name", "Name.app", a path ending in "Name.app", a bundle
    // identifier or a .desktop path to an installed entry.
    virtual std::optional<AppEntry> resolve(const QString& nameOrPath) = 0;
    virtual std::optional<AppEntry> fileManager() = 0;
    virtual std::optional<AppEntry> webBrowser() = 0;
    virtual QList<RunningApp> running() = 0;
    // Starts the entry with an argument list built from its Exec line; never a shell.
    virtual bool launch(const AppEntry& entry, const QStringList& urlsOrFiles) = 0;

    static AppCatalog& shared();
    static void setShared(std::unique_ptr<AppCatalog> backend);
};

std::unique_ptr<AppCatalog> makeLinuxAppCatalog();

} // namespace kestrune
