/*
 * Recognises browser web apps from their desktop entry and finds the window that shows one.
 * chromeAppFacts gathers the id, start address and window class, and findChromeAppWindow compares
 * them with the windows it is handed, skipping those isChromiumWindow rejects. The functions keep
 * no state between calls and leave listing and activating windows to the caller.
 */
#include "actions/trigger/ChromeAppWindows.h"

#include "actions/trigger/TriggerScripts.h"

#include <QUrl>

namespace kestrune {

ChromeAppFacts chromeAppFacts(const QString& bundlePath, const std::optional<AppEntry>& entry)
{
    ChromeAppFacts f;
    const bool inChromeApps = bundlePath.contains(u"Chrome Apps");
    if (entry) {
        const auto args = desktop_entry::execArguments(*entry, {});
        for (const QString& a : args.value_or(QStringList{})) {
            if (a.startsWith(u"--app-id="))
                f.appId = a.mid(9);
            else if (a.startsWith(u"--app="))
                f.startURL = a.mid(6);
        }
        f.windowClass = entry->startupWMClass;
        // An id from the arguments wins; failing that, a class such as "crx_abc" yields "abc", the
        // text after the four-character prefix.
        if (f.appId.isEmpty() && f.windowClass.startsWith(u"crx_"))
            f.appId = f.windowClass.mid(4);
    }
    f.isChromeApp = inChromeApps || !f.startURL.isEmpty() || !f.appId.isEmpty();
    if (f.isChromeApp && entry)
        f.shortName = entry->name;
    return f;
}

bool isChromiumWindow(const WindowInfo& w)
{
    static const QStringList classes = {"google-chrome", "google-chrome-beta", "google-chrome-unstable",
        "chromium", "chromium-browser"};
    for (const auto& c : classes)
        if (w.wmClass.compare(c, Qt::CaseInsensitive) == 0)
            return true;
    return w.wmInstance.startsWith(u"crx_");
}

std::optional<WindowInfo> findChromeAppWindow(const QList<WindowInfo>& windows, const ChromeAppFacts& facts,
    const QString& searchName)
{
    const QString startHost = QUrl(facts.startURL).host();
    const bool music = searchName.contains(QLatin1String(trigger_scripts::musicPlayerName), Qt::CaseInsensitive);
    for (const auto& w : windows) {
        if (!isChromiumWindow(w))
            continue;
        // Each fact is tested for emptiness first, because startsWith with an empty host would
        // match every browser window.
        const bool byClass = (!facts.windowClass.isEmpty()
                                 && (w.wmInstance.compare(facts.windowClass, Qt::CaseInsensitive) == 0
                                     || w.wmClass.compare(facts.windowClass, Qt::CaseInsensitive) == 0))
            || (!facts.appId.isEmpty() && w.wmInstance.compare(QStringLiteral("crx_") + facts.appId, Qt::CaseInsensitive) == 0)
            || (!startHost.isEmpty() && w.wmInstance.startsWith(startHost, Qt::CaseInsensitive))
            || (music && w.wmInstance.startsWith(QLatin1String(trigger_scripts::musicPlayerHost), Qt::CaseInsensitive));
        // The same guard applies here: every title contains the empty string.
        const bool byTitle = !searchName.isEmpty() && w.title.contains(searchName, Qt::CaseInsensitive);
        if (byClass || byTitle)
            return w;
    }
    return std::nullopt;
}

} // namespace kestrune
