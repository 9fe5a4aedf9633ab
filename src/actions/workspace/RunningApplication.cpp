/*
 * Joins the window list, the catalogue's process list and the installed entries into one snapshot
 * of running applications. Windows are grouped by process first and tied to an entry by the
 * catalogue's id or, failing that, by window class; processes without windows are added
 * afterwards. The lookups then read only that stored state, so later changes on the desktop do not
 * show until a new snapshot is taken. Text comparisons ignore differences in Unicode composition.
 */
#include "actions/workspace/RunningApplication.h"

#include <QHash>

namespace kestrune {

QString hostEntryId() { return QStringLiteral("kestrune.desktop"); }

// The plain comparison settles the common case without normalising. The second makes a composed
// "ガ" equal to "カ" followed by a combining mark.
bool sameText(const QString& a, const QString& b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

bool sameTextIgnoringCase(const QString& a, const QString& b) { return sameText(a.toLower(), b.toLower()); }

// The suffix is 8 characters long, so "firefox.desktop" gives "firefox"; an id without it is
// returned unchanged.
QString entryBaseName(const QString& entryId)
{
    return entryId.endsWith(QStringLiteral(".desktop")) ? entryId.chopped(8) : entryId;
}

namespace {
std::optional<AppEntry> entryForClass(const QList<AppEntry>& installed, const QString& wmClass, const QString& wmInstance)
{
    // The class is tried against all entries before the instance is considered. For each key, a
    // declared startupWMClass wins over a match on the entry's file name.
    for (const QString& key : {wmClass, wmInstance}) {
        if (key.isEmpty())
            continue;
        for (const auto& e : installed)
            if (!e.startupWMClass.isEmpty() && sameTextIgnoringCase(e.startupWMClass, key))
                return e;
        for (const auto& e : installed) {
            // The part after the last dot is compared too, so "org.gnome.Nautilus.desktop" also
            // serves the class "nautilus".
            const QString base = entryBaseName(e.id);
            // "org.gnome.Nautilus" serves the class "org.gnome.Nautilus";
            // "firefox-esr" the class "firefox-esr".
            if (sameTextIgnoringCase(base, key) || sameTextIgnoringCase(base.section(u'.', -1), key))
                return e;
        }
    }
    return std::nullopt;
}
} // namespace

ApplicationSnapshot ApplicationSnapshot::take(WindowSystem& ws, AppCatalog& catalog, const QList<AppEntry>* installed)
{
    ApplicationSnapshot s;
    if (ws.available()) {
        s.windows_ = ws.windowsFrontToBack();
        s.currentDesktop_ = ws.currentDesktop();
    }
    s.installed_ = installed ? *installed : catalog.installed();
    QHash<int64_t, RunningApp> known;
    const QList<RunningApp> reported = catalog.running();
    for (const auto& r : reported)
        if (r.pid > 0 && !known.contains(r.pid))
            known.insert(r.pid, r);

    // Maps a pid to a position, not a pointer, because appending to the list may move its
    // elements.
    QHash<int64_t, qsizetype> index;
    for (const auto& w : s.windows_) {
        if (w.pid <= 0)
            continue;
        auto it = index.find(w.pid);
        if (it == index.end()) {
            RunningApplication app;
            app.pid = w.pid;
            app.wmClass = w.wmClass;
            app.wmInstance = w.wmInstance;
            std::optional<AppEntry> entry;
            // A process the catalogue cannot tie to an entry goes by its
            // window class, not its process name.
            if (auto r = known.find(w.pid); r != known.end() && !r->entryId.isEmpty()) {
                app.name = r->name;
                entry = s.installedById(r->entryId);
                // Keeps the catalogue's id even though no installed entry has it. The class search
                // below is then skipped, so it cannot assign a different entry.
                if (!entry)
                    app.entryId = r->entryId;
            }
            if (!entry && app.entryId.isEmpty())
                entry = entryForClass(s.installed_, w.wmClass, w.wmInstance);
            if (entry) {
                app.entryId = entry->id;
                app.entryPath = entry->path;
                if (!entry->name.isEmpty())
                    app.name = entry->name;
            }
            if (app.name.isEmpty())
                app.name = !w.wmClass.isEmpty() ? w.wmClass : w.wmInstance;
            index.insert(w.pid, s.running_.size());
            s.running_.append(app);
            it = index.find(w.pid);
        }
        // Windows arrive front to back, so each application's list is front first. Other window
        // types still create the application but do not make it regular.
        if (w.normalOrDialog) {
            s.running_[*it].regular = true;
            s.running_[*it].windows.append(w);
        }
    }
    // The index check keeps processes already seen through their windows from being listed twice.
    for (const auto& r : reported) {
        if (r.pid <= 0 || index.contains(r.pid))
            continue;
        RunningApplication app;
        app.pid = r.pid;
        app.name = r.name;
        app.entryId = r.entryId;
        if (auto e = s.installedById(r.entryId))
            app.entryPath = e->path;
        index.insert(r.pid, s.running_.size());
        s.running_.append(app);
    }
    return s;
}

// The pointer leads into this snapshot and is valid only as long as the snapshot is.
const RunningApplication* ApplicationSnapshot::byPid(int64_t pid) const
{
    for (const auto& a : running_)
        if (a.pid == pid)
            return &a;
    return nullptr;
}

std::optional<AppEntry> ApplicationSnapshot::installedById(const QString& id) const
{
    if (id.isEmpty())
        return std::nullopt;
    for (const auto& e : installed_)
        if (e.id == id)
            return e;
    return std::nullopt;
}

std::optional<AppEntry> ApplicationSnapshot::installedByPath(const QString& path) const
{
    if (path.isEmpty())
        return std::nullopt;
    for (const auto& e : installed_)
        if (e.path == path)
            return e;
    return std::nullopt;
}

std::optional<AppEntry> ApplicationSnapshot::installedMatching(const AppEntry& entry) const
{
    if (auto e = installedByPath(entry.path))
        return e;
    // The path decides when there is one: an entry with the same id but a different path is
    // refused. The id alone is enough only if the given entry has no path.
    if (auto e = installedById(entry.id); e && (entry.path.isEmpty() || e->path == entry.path))
        return e;
    return std::nullopt;
}

} // namespace kestrune
