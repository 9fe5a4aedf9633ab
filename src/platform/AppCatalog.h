#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

namespace kestrune {

// One installed application: an XDG desktop entry.
struct AppEntry {
    QString id; // desktop file id, e.g. "org.gnome.Nautilus.desktop"
    QString name;
    QString genericName;
    QString exec; // the raw Exec line (string escapes already undone)
    QString icon; // theme icon name or absolute path
    QString path; // the .desktop file
    QString startupWMClass;
    QString tryExec;
    QString workingDirectory; // the entry's Path key
    QStringList categories;
    QStringList mimeTypes;
    bool noDisplay = false; // launchable, but left out of application lists
    bool terminal = false;

    // The base name of the program the Exec line starts ("firefox-esr"),
    // looking through a leading "env VAR=value"; empty when unknown.
    QString programName() const;
};

struct RunningApp {
    int64_t pid = 0;
    QString name; // the entry's name when it is known, else the process name
    QString entryId; // empty when no installed entry matches
    QString processName; // /proc/<pid>/comm, or the executable's base name
    QString executable; // /proc/<pid>/exe, empty when unreadable
    QString wmClass; // WM_CLASS class of its front window, when it has one
    QString wmInstance;
    bool hasWindows = false;
};

// Installed and running applications, launching and the default handlers.
// Safe to call from any thread.
class AppCatalog {
public:
    virtual ~AppCatalog() = default;
    // Entries meant for application lists (NoDisplay ones left out), by name.
    virtual QList<AppEntry> installed() = 0;
    // Resolves "Name", "Name.app", a path ending in "Name.app", a bundle
    // identifier, a desktop file id or a .desktop path to an entry. "Finder"
    // stands for the file manager and "Safari" for the web browser when no
    // entry carries those names, so files made on another host keep working.
    virtual std::optional<AppEntry> resolve(const QString& nameOrPath) = 0;
    // The default handler of a MIME type or "x-scheme-handler/<scheme>".
    virtual std::optional<AppEntry> defaultFor(const QString& mimeType) = 0;
    virtual std::optional<AppEntry> fileManager() = 0;
    virtual std::optional<AppEntry> webBrowser() = 0;
    // Applications of this user that run: processes matched to an entry or
    // owning a window; one row per entry, in process id order.
    virtual QList<RunningApp> running() = 0;
    // Starts the entry with an argument list built from its Exec line,
    // detached; never a shell. On failure *error says why.
    virtual bool launch(const AppEntry& entry, const QStringList& urlsOrFiles,
                        QString* error = nullptr) = 0;

    static AppCatalog& shared();
    static void setShared(std::unique_ptr<AppCatalog> backend);
};

std::unique_ptr<AppCatalog> makeLinuxAppCatalog();

// Desktop entry parsing, shared by the backend and its tests.
namespace desktop_entry {
// Parses one .desktop file; nothing when it is no usable application
// (not Type=Application, Hidden, no Exec, or its TryExec program is missing).
std::optional<AppEntry> parseFile(const QString& path, const QString& id);
// Undoes the string escapes of a value (\s \n \t \r \\).
QString unescapeValue(const QString& raw);
// Splits a list value at unescaped ';'.
QStringList splitList(const QString& raw);
// The argument list of an Exec line with its field codes expanded: %f %u
// (one file or URL), %F %U (each its own argument), %i ("--icon" and the
// icon), %c (the name), %k (the entry's file), %% (a percent sign); the
// deprecated codes vanish. Nothing when the line cannot be parsed.
std::optional<QStringList> execArguments(const AppEntry& entry, const QStringList& urlsOrFiles);
// Whether the Exec line takes files or URLs at all, and how many per start.
enum class ExecTakes { Nothing, One, Many };
ExecTakes execTakes(const QString& exec);
} // namespace desktop_entry

} // namespace kestrune
