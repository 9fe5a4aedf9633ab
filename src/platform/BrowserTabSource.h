#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace kestrune {

// One open tab as a browser reports it, untrimmed and unfiltered.
struct BrowserTabRecord {
    QString title;
    QString url;
    QString browser;
    bool operator==(const BrowserTabRecord&) const = default;
};

// The open tabs of the running web browsers.
class BrowserTabSource {
public:
    using Completion = std::function<void(QList<BrowserTabRecord> tabs, std::optional<QString> error)>;
    virtual ~BrowserTabSource() = default;

    // The browsers this source reads, for the "Browser is not running (...)" text.
    virtual QStringList browserNames() const = 0;
    // Main thread; returns at once. False, and done is never called, when
    // none of the browsers runs. Otherwise done runs once on a pool thread
    // (never the main thread), with the tabs window by window in each
    // browser's order, or an error text; a source that waits on another
    // program gives up after timeoutSeconds.
    virtual bool scan(double timeoutSeconds, Completion done) = 0;

    static BrowserTabSource& shared();
    static void setShared(std::unique_ptr<BrowserTabSource> backend);
};

// Reads Firefox (and Firefox ESR) while it runs: the session file each
// running instance keeps in its profiles, "sessionstore-backups/
// recovery.jsonlz4". Firefox rewrites it every 15 s, so a tab opened a moment
// ago may be missing. Profiles are those named by "-profile" on a running
// instance's command line, and those of "profiles.ini" whose lock names a
// running instance.
struct FirefoxTabSourceOptions {
    QString procRoot = QStringLiteral("/proc");
    QString profilesRoot; // empty: $HOME/.mozilla/firefox
};
std::unique_ptr<BrowserTabSource> makeFirefoxTabSource(FirefoxTabSourceOptions options = {});
std::unique_ptr<BrowserTabSource> makeLinuxBrowserTabSource();

} // namespace kestrune
