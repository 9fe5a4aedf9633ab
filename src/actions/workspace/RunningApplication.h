#pragma once
#include "platform/AppCatalog.h"
#include "platform/WindowSystem.h"

#include <QList>
#include <QString>
#include <optional>

namespace kestrune {

// One running application as the WORKSPACE processor sees it: a process
// with windows, named after its desktop entry when the catalogue knows one.
struct RunningApplication {
    int64_t pid = 0;
    QString name; // entry name, else WM_CLASS class, else instance
    QString entryId; // the "bundle identifier"; empty when unknown
    QString entryPath; // the "bundle path"; empty when unknown
    QString wmClass;
    QString wmInstance;
    bool regular = false; // owns at least one normal or dialog window
    QList<WindowInfo> windows; // its normal and dialog windows, front first
};

// The host's own desktop entry id.
QString hostEntryId();

// Text equality under canonical equivalence, and its case-free form.
bool sameText(const QString& a, const QString& b);
bool sameTextIgnoringCase(const QString& a, const QString& b);
// An entry id without ".desktop" ("org.gnome.Nautilus").
QString entryBaseName(const QString& entryId);

// The applications and entries at one moment.
class ApplicationSnapshot {
public:
    // installed: the entries when the caller already has them (they are read
    // from disk otherwise).
    static ApplicationSnapshot take(WindowSystem& windows, AppCatalog& catalog,
        const QList<AppEntry>* installed = nullptr);

    // Processes that own windows, in the order of their frontmost window,
    // then those the catalogue reports running without a window.
    const QList<RunningApplication>& running() const { return running_; }
    const QList<WindowInfo>& windows() const { return windows_; }
    const QList<AppEntry>& installed() const { return installed_; }
    int currentDesktop() const { return currentDesktop_; }

    const RunningApplication* byPid(int64_t pid) const;
    // The installed entry with that id or .desktop path; an entry is only
    // ever launched when found here.
    std::optional<AppEntry> installedById(const QString& id) const;
    std::optional<AppEntry> installedByPath(const QString& path) const;
    std::optional<AppEntry> installedMatching(const AppEntry& entry) const;

private:
    QList<RunningApplication> running_;
    QList<WindowInfo> windows_;
    QList<AppEntry> installed_;
    int currentDesktop_ = -1;
};

} // namespace kestrune
