/*
 * Sorts a trigger address into system, web, application, file or folder handling, carries it out
 * and reports the outcome to the log and the host's history. An application request first looks
 * for a matching browser app window, then for a running instance, and only then launches. Scripts
 * go through runHostScript, which pairs the host's heavy-task lock with its release. Work that
 * finishes later is tied to alive_, so it is dropped once the executor is destroyed.
 */
#include "actions/trigger/TriggerExecutor.h"

#include "actions/script/SafeAppleScriptRunner.h"
#include "actions/trigger/ChromeAppWindows.h"
#include "actions/trigger/TriggerScripts.h"
#include "actions/workspace/PadModeWorkspaceProcessor.h"
#include "core/Log.h"
#include "core/MainThread.h"
#include "platform/UrlOpener.h"
#include "platform/WindowSystem.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>

namespace kestrune {

namespace {

QString from(const QString& peerName) { return QStringLiteral(" [from ") + peerName + u']'; }

QString notFound(const QString& name)
{
    return QStringLiteral("The application “%1” cannot be found").arg(name);
}

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Windows can be managed: the stand-in for the Accessibility trust test.
bool windowsManageable() { return WindowSystem::shared().available(); }

// Prefers the catalog's name for the process that owns the active window, and falls back to the
// window's class when the process id is unknown or matches no running application. The result is
// empty when there is no window system or no active window.
QString frontApplicationName()
{
    WindowSystem& ws = WindowSystem::shared();
    if (!ws.available())
        return {};
    const auto active = ws.activeWindow();
    if (!active)
        return {};
    const auto info = ws.window(*active);
    if (!info)
        return {};
    if (info->pid > 0)
        for (const auto& app : AppCatalog::shared().running())
            if (app.pid == info->pid)
                return app.name;
    return info->wmClass;
}

QString withoutAllFileSchemes(QString text) { return text.remove(QStringLiteral("file://")); }

} // namespace

TriggerExecutor::TriggerExecutor(HostPtr host)
    : host_(std::move(host))
    , alive_(std::make_shared<int>(0))
{
}

// The queued function usually captures this, so it may run only while the token alive_ still
// exists. Locking keeps just the token alive, not the executor; the check is enough because the
// executor is used on the main thread only, where fn runs too.
template <class F>
void TriggerExecutor::later(F&& fn)
{
    runOnMain([alive = std::weak_ptr<int>(alive_), fn = std::forward<F>(fn)]() mutable {
        if (alive.lock())
            fn();
    });
}

QString TriggerExecutor::percentDecodedOrSame(const QString& text)
{
    if (!text.contains(u'%'))
        return text;
    // Every escape is checked before decoding, since fromPercentEncoding reports no errors. "100%"
    // and "a%2" come back unchanged, while "a%20b" goes on and becomes "a b".
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'%' && (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])))
            return text;
    const QByteArray bytes = QByteArray::fromPercentEncoding(text.toUtf8());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    // Valid hex can still be invalid UTF-8: "%FF" passes the loop above but fails here, so the
    // original text is kept.
    return decoder.hasError() ? text : decoded;
}

bool TriggerExecutor::isWorkspaceAddress(const QString& trimmedUrl)
{
    if (!trimmedUrl.startsWith(u"sys://workspace"))
        return false;
    const QUrl u(trimmedUrl);
    if (!u.isValid() || u.scheme() != u"sys" || u.host() != u"workspace")
        return false;
    static const QStringList words = {"save", "restore", "recall", "preset"};
    return words.contains(u.path().section(u'/', 1, 1));
}

void TriggerExecutor::executeTriggerURL(const QString& buttonId, const QString& url, const QString& peerName)
{
    if (url.startsWith(u"sys://")) {
        executeSystemURL(buttonId, url, peerName);
        return;
    }
    if (url.startsWith(u"http://") || url.startsWith(u"https://")) {
        openWebURL(buttonId, url, peerName);
        return;
    }
    // The suffix test must come before the path test, or "/opt/Foo.app" would be opened as a
    // document. The trimmed, lower-case copy serves only this test; the handlers get the address
    // as it came.
    const QString lower = url.trimmed().toLower();
    if (lower.endsWith(u".app") || lower.endsWith(u".app/") || lower.endsWith(u".desktop")) {
        openApplication(buttonId, url, peerName);
        return;
    }
    if (url.startsWith(u"file://") || url.startsWith(u'/')) {
        openFileURL(buttonId, url, peerName);
        return;
    }
    // Whatever is left, such as a bare "Calculator", is taken as an application name.
    openApplication(buttonId, url, peerName);
}

void TriggerExecutor::executeSystemURL(const QString& buttonId, const QString& url, const QString& peerName)
{
    if (url.startsWith(u"sys://volume")) {
        if (control_)
            control_(url);
        else
            logLine(QStringLiteral("⚠️ No CONTROL processor for ") + url);
        return;
    }
    const QString trimmed = url.trimmed();
    if (isWorkspaceAddress(trimmed)) {
        if (workspace_)
            workspace_(trimmed, peerName);
        else
            PadModeWorkspaceProcessor::shared().execute(std::nullopt, trimmed, host_, peerName);
        return;
    }
    later([this, buttonId, trimmed] { host_->logTrigger(buttonId, trimmed, QStringLiteral("Unknown Action")); });
}

// --- host script tasks ---

void TriggerExecutor::runHostScript(const QString& script, ScriptFollowUp followUp)
{
    // Returning before the lock is taken keeps acquire and release paired. The follow-up then sees
    // a failure without output, so callers need no separate path for a missing interpreter.
    if (!SafeAppleScriptRunner::interpreterAvailable()) {
        later([followUp = std::move(followUp)] { followUp(std::nullopt, true); });
        return;
    }
    host_->acquireHeavyTaskLock();
    // The host is held until the lock is released; the follow-up needs this executor too.
    SafeAppleScriptRunner::runAsync(script, scriptTimeoutSeconds,
        [host = host_, alive = std::weak_ptr<int>(alive_), followUp = std::move(followUp)](
            std::optional<QString> output, std::optional<QString> error) mutable {
            if (error)
                logLine(QStringLiteral("[AppleScript Error] ") + *error);
            // The result is passed to the main thread because the host's methods must be called
            // there.
            runOnMain([host, alive, followUp = std::move(followUp), output, failed = error.has_value()] {
                // The release comes before the alive check: an executor destroyed while the script
                // ran skips its follow-up, but the captured host still gets its lock back.
                host->releaseHeavyTaskLock();
                if (alive.lock())
                    followUp(output, failed);
            });
        });
}

// --- web pages ---

void TriggerExecutor::openWebURL(const QString& buttonId, const QString& url, const QString& peerName)
{
    // Shared ending for both paths below. Output other than empty or "not-found" is taken as the
    // name of the application that already shows the page; anything else, a script failure without
    // output included, leads to opening the page anew.
    auto finish = [this, buttonId, url, peerName](std::optional<QString> output, bool) {
        if (output && !output->isEmpty() && *output != u"not-found") {
            logLine(QStringLiteral("🔗 Re-focused URL in ") + *output + from(peerName));
            raise(*output);
            log(buttonId, url, peerName, QStringLiteral("Open URL"));
            return;
        }
        const QUrl u(url);
        const bool opened = u.isValid() && !u.host().isEmpty() && UrlOpener::shared().open(u);
        if (opened)
            logLine(QStringLiteral("🌐 Opened new URL window") + from(peerName));
        else
            logLine(QStringLiteral("⚠️ Failed to open URL: ") + url + from(peerName));
        log(buttonId, url, peerName, QStringLiteral("Open URL"), opened);
    };
    // Without an interpreter the browser and front-window lookups would be wasted. runHostScript
    // makes the same check, so the empty script is never run and finish simply opens the page.
    if (!SafeAppleScriptRunner::interpreterAvailable()) {
        runHostScript({}, std::move(finish));
        return;
    }
    const auto browser = AppCatalog::shared().webBrowser();
    const QString browserName = browser && !browser->name.isEmpty() ? browser->name : QStringLiteral("Safari");
    runHostScript(trigger_scripts::webPage(url, browserName, frontApplicationName()), std::move(finish));
}

// --- files and folders ---

void TriggerExecutor::openFileURL(const QString& buttonId, const QString& url, const QString& peerName)
{
    const QString path = percentDecodedOrSame(withoutAllFileSchemes(url).trimmed());
    const QString lower = path.toLower();
    // Decoding can reveal a suffix that executeTriggerURL did not see: "/opt/Foo%2Eapp" arrives
    // here as a file and turns into "/opt/Foo.app".
    if (lower.endsWith(u".app") || lower.endsWith(u".app/") || lower.endsWith(u".desktop")) {
        openApplication(buttonId, path, peerName);
        return;
    }
    // A path that does not exist also goes to openDocument, which records the failure.
    const QFileInfo info(path);
    if (info.exists() && info.isDir())
        openFolder(buttonId, path, peerName);
    else
        openDocument(buttonId, path, peerName);
}

void TriggerExecutor::openFolder(const QString& buttonId, const QString& path, const QString& peerName)
{
    const bool opened = UrlOpener::shared().open(QUrl::fromLocalFile(path));
    // The folder has already been handed to the opener; only the reporting and the window raise
    // are queued.
    later([this, buttonId, path, peerName, opened] {
        if (!opened) {
            logLine(QStringLiteral("⚠️ Failed to open folder: ") + path + from(peerName));
            log(buttonId, path, peerName, QStringLiteral("Open Folder"), false);
            return;
        }
        logLine(QStringLiteral("📁 Opened folder: ") + path + from(peerName));
        const auto fm = AppCatalog::shared().fileManager();
        raise(fm ? fm->name : QStringLiteral("Finder"));
        log(buttonId, path, peerName, QStringLiteral("Open Folder"));
    });
}

void TriggerExecutor::openDocument(const QString& buttonId, const QString& path, const QString& peerName)
{
    // A path where nothing is has nothing to open; no handler is asked.
    const bool opened = QFileInfo::exists(path) && UrlOpener::shared().open(QUrl::fromLocalFile(path));
    later([this, buttonId, path, peerName, opened] {
        logLine((opened ? QStringLiteral("📄 Opened file: ") : QStringLiteral("⚠️ Failed to open file: ")) + path
            + from(peerName));
        log(buttonId, path, peerName, QStringLiteral("Open File"), opened);
    });
}

// --- applications ---

void TriggerExecutor::openApplication(const QString& buttonId, const QString& url, const QString& peerName)
{
    const QString text = percentDecodedOrSame(withoutAllFileSchemes(url).trimmed());
    AppTarget t;
    t.buttonId = buttonId;
    t.peerName = peerName;
    // A leading slash marks a path. It is looked up as written, but the name comes from a copy
    // without trailing slashes: "/opt/Foo.app/" gives "Foo", whereas QFileInfo would find an empty
    // file name in the original. A resolved .desktop file uses its entry's name instead of the
    // file name.
    if (text.startsWith(u'/')) {
        QString p = text;
        while (p.size() > 1 && p.endsWith(u'/'))
            p.chop(1);
        t.path = text;
        t.entry = AppCatalog::shared().resolve(text);
        t.name = p.endsWith(u".desktop") && t.entry ? t.entry->name : QFileInfo(p).completeBaseName();
    } else {
        t.name = QString(text).remove(QStringLiteral(".app"));
        t.entry = AppCatalog::shared().resolve(t.name);
    }
    // Web app windows are tried first because they are browser windows, which a search by
    // application may not connect with the app.
    if (focusChromeAppWindow(t))
        return;
    // The presence of a path decides the road: a path is matched by entry or name and launched,
    // while a bare name is matched more widely and may end in a script.
    if (t.path)
        launchApplication(t);
    else
        activateApplication(t);
}

bool TriggerExecutor::focusChromeAppWindow(const AppTarget& t)
{
    const ChromeAppFacts facts = chromeAppFacts(t.path.value_or(QString()), t.entry);
    const QString searchName = facts.shortName.isEmpty() ? t.name : facts.shortName;
    // The music player's name is let through even without web app facts, since findChromeAppWindow
    // can recognise its window by host or title.
    if (!facts.isChromeApp && !searchName.contains(QLatin1String(trigger_scripts::musicPlayerName), Qt::CaseInsensitive))
        return false;
    WindowSystem& ws = WindowSystem::shared();
    if (!ws.available())
        return false;
    const QList<WindowInfo> windows = ws.windowsFrontToBack();
    if (std::none_of(windows.begin(), windows.end(), isChromiumWindow))
        return false;
    const auto window = findChromeAppWindow(windows, facts, searchName);
    // Returning false at any point lets openApplication carry on with its usual search, so nothing
    // is reported until a window has really been activated.
    if (!window || !ws.activate(window->id))
        return false;
    later([this, t] {
        logLine(QStringLiteral("🚀 Focused Chrome PWA: ") + t.name + from(t.peerName));
        raise(t.name);
        log(t.buttonId, t.name, t.peerName, QStringLiteral("PWA Focus"));
    });
    return true;
}

bool TriggerExecutor::activateRunning(const RunningApp& app)
{
    WindowSystem& ws = WindowSystem::shared();
    if (!app.hasWindows || !ws.available())
        return false;
    std::optional<WindowInfo> front;
    // The first match is the frontmost window and the one to activate. The loop still goes on to
    // the end, so that every minimized window of the process is restored.
    for (const auto& w : ws.windowsFrontToBack()) {
        if (w.pid != app.pid || !w.normalOrDialog)
            continue;
        if (w.minimized)
            ws.unminimize(w.id);
        if (!front)
            front = w;
    }
    return front && ws.activate(front->id);
}

void TriggerExecutor::reportActivated(const AppTarget& t)
{
    logLine(QStringLiteral("🚀 Activated App: ") + t.name + from(t.peerName));
    raise(t.name);
    log(t.buttonId, t.name, t.peerName, QStringLiteral("App Focus"));
}

void TriggerExecutor::launchApplication(const AppTarget& t)
{
    for (const auto& app : AppCatalog::shared().running()) {
        const bool matches = (t.entry && app.entryId == t.entry->id)
            || (!app.name.isEmpty() && app.name.compare(t.name, Qt::CaseInsensitive) == 0);
        // A match that cannot be brought forward, for example one without windows, does not end
        // the search; if none can, the entry is launched.
        if (matches && activateRunning(app)) {
            later([this, t] { reportActivated(t); });
            return;
        }
    }
    if (!t.entry) {
        later([this, t] { reportLaunch(t, false, notFound(t.name)); });
        return;
    }
    QString error;
    const bool launched = AppCatalog::shared().launch(*t.entry, {}, &error);
    later([this, t, launched, error] { reportLaunch(t, launched, error); });
}

void TriggerExecutor::activateApplication(const AppTarget& t)
{
    const QString name = t.name.toLower();
    for (const auto& app : AppCatalog::shared().running()) {
        // Dropping the eight characters of ".desktop" lets the name "org.example.foo" match the
        // entry id "org.example.Foo.desktop".
        const QString stem = app.entryId.endsWith(u".desktop") ? app.entryId.chopped(8) : app.entryId;
        const bool matches = (t.entry && app.entryId == t.entry->id) || app.name.toLower() == name
            || (!stem.isEmpty() && stem.toLower() == name) || app.processName.toLower() == name
            || (!app.executable.isEmpty() && QFileInfo(app.executable).fileName().toLower() == name);
        if (matches && activateRunning(app)) {
            later([this, t] { reportActivated(t); });
            return;
        }
    }
    if (t.entry) {
        QString error;
        const bool launched = AppCatalog::shared().launch(*t.entry, {}, &error);
        later([this, t, launched, error] { reportLaunch(t, launched, error); });
        return;
    }
    if (!SafeAppleScriptRunner::interpreterAvailable()) {
        later([this, t] { reportLaunch(t, false, notFound(t.name)); });
        return;
    }
    // No entry of that name: the script interpreter may still know the application.
    runHostScript(trigger_scripts::activateApplication(t.name), [this, t](std::optional<QString>, bool failed) {
        // Only the failure flag counts here; the script's output is not used.
        if (failed) {
            reportLaunch(t, false, notFound(t.name));
            return;
        }
        logLine(QStringLiteral("🚀 Activated App: ") + t.name + from(t.peerName));
        raise(t.name);
        log(t.buttonId, t.name, t.peerName, QStringLiteral("Launch App"));
    });
}

// The error text goes to the log only; the history row just gets the " Failed" suffix.
void TriggerExecutor::reportLaunch(const AppTarget& t, bool launched, const QString& error)
{
    if (launched) {
        logLine(QStringLiteral("🚀 Launched App: ") + t.name + from(t.peerName));
        raise(t.name);
    } else {
        logLine(QStringLiteral("⚠️ Failed to launch app: ") + error);
    }
    log(t.buttonId, t.name, t.peerName, QStringLiteral("Launch App"), launched);
}

// --- results ---

void TriggerExecutor::log(const QString& buttonId, const QString& target, const QString& peerName,
    const QString& action, bool ok)
{
    // For a peer called "Tablet", a failed document gives the status "[Tablet] Open File Failed".
    host_->logTrigger(buttonId, target,
        u'[' + peerName + QStringLiteral("] ") + action + (ok ? QString() : QStringLiteral(" Failed")));
}

void TriggerExecutor::raise(const QString& applicationText)
{
    // Callers need not check for a window system themselves: where windows cannot be managed,
    // raising does nothing and the action's result stays the same.
    if (windowsManageable())
        host_->raiseAppWindow(applicationText);
}

} // namespace kestrune
