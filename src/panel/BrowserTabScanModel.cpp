/*
 * Runs browser tab scans and turns their answers into the list, scanning flag and error text that
 * the drawer shows. A scan resets that state, takes a new generation number and passes a callback
 * to the source; the answer returns through the main thread and is applied only if its number is
 * still current. The setters emit their signals only on a real change.
 */
#include "panel/BrowserTabScanModel.h"

#include "panel/ScriptBrowserTabSource.h"

#include "actions/script/SafeAppleScriptRunner.h"
#include "core/Log.h"
#include "core/MainThread.h"

#include <QPointer>

namespace kestrune {

bool isOfferedTabAddress(const QString& url)
{
    for (const char* scheme : {"http://", "https://", "file://"})
        if (url.startsWith(QLatin1StringView(scheme), Qt::CaseInsensitive))
            return true;
    return false;
}

QList<BrowserTabItem> browserTabItems(const QList<BrowserTabRecord>& records)
{
    QList<BrowserTabItem> out;
    for (const BrowserTabRecord& r : records) {
        const QString url = r.url.trimmed();
        if (url.isEmpty() || url.startsWith(u"favorites://") || url.startsWith(u"about:") || !isOfferedTabAddress(url))
            continue;
        QString title = r.title.trimmed();
        if (title.isEmpty())
            title = QStringLiteral("Untitled Tab");
        // Duplicates are kept: two tabs on one address give two items with the same id.
        out << BrowserTabItem {url, r.browser.trimmed(), title, url};
    }
    return out;
}

BrowserTabScanModel::BrowserTabScanModel(std::function<void(const QString&)> setStatusMessage, QObject* parent)
    : QObject(parent)
    , setStatusMessage_(std::move(setStatusMessage))
{
}

void BrowserTabScanModel::getBrowserTabPressed(bool& showTabList, bool& showAppDrawer)
{
    // Closing the drawer leaves a running scan alone, and its answer is still applied.
    if (showTabList) {
        showTabList = false;
        return;
    }
    showAppDrawer = false;
    showTabList = true;
    scanBrowserTabs();
}

void BrowserTabScanModel::scanBrowserTabs()
{
    const uint64_t generation = ++generation_;
    setScanning(true);
    // State is reset before the source is called, so an answer that comes quickly cannot be wiped
    // by the reset.
    setBrowserTabs({});
    setErrorMessage(std::nullopt);

    static ScriptBrowserTabSource scriptSource;
    BrowserTabSource* source = source_;
    if (!source)
        source = SafeAppleScriptRunner::interpreterAvailable() ? static_cast<BrowserTabSource*>(&scriptSource)
                                                               : &BrowserTabSource::shared();
    const bool started = source->scan(scanTimeoutSeconds,
        [self = QPointer<BrowserTabScanModel>(this), generation](
            QList<BrowserTabRecord> tabs, std::optional<QString> error) {
            // The model may be gone by the time the answer arrives, so the guarded pointer is
            // tested on the main thread, just before use.
            runOnMain([self, generation, tabs = std::move(tabs), error = std::move(error)] {
                if (self)
                    self->applyBrowserTabScanResult(generation, tabs, error);
            });
        });
    // The source took no scan, so the flag is lowered here instead of by an answer.
    if (!started) {
        setScanning(false);
        setErrorMessage(QStringLiteral("Browser is not running (") + source->browserNames().join(QStringLiteral(" / "))
            + u')');
    }
}

void BrowserTabScanModel::clearScanState()
{
    // Moving the number on makes a pending answer stale. That answer will no longer lower the
    // scanning flag, so it is lowered here.
    ++generation_;
    setScanning(false);
    setErrorMessage(std::nullopt);
}

void BrowserTabScanModel::applyBrowserTabScanResult(uint64_t generation, const QList<BrowserTabRecord>& tabs,
    const std::optional<QString>& error)
{
    // If scan 2 starts while scan 1 is pending, answer 1 returns here without touching the flag,
    // which now belongs to scan 2.
    if (generation != generation_)
        return;
    if (error) {
        logLine(QStringLiteral("[scanBrowserTabs Error] ") + *error);
        setScanning(false);
        setErrorMessage(QStringLiteral("❌ Permission or Browser Error: ") + *error
            + QStringLiteral("\n Please allow browser automation for KestruneMac in System Settings > Privacy & "
                             "Security > Automation."));
        if (setStatusMessage_)
            setStatusMessage_(QStringLiteral("❌ Browser automation permission error"));
        return;
    }
    QList<BrowserTabItem> items = browserTabItems(tabs);
    // Read before the list is moved away on the next line.
    const bool none = items.isEmpty();
    setBrowserTabs(std::move(items));
    setScanning(false);
    if (none)
        setErrorMessage(QStringLiteral("No active tabs found"));
}

void BrowserTabScanModel::setBrowserTabs(QList<BrowserTabItem> tabs)
{
    if (tabs == browserTabs_)
        return;
    browserTabs_ = std::move(tabs);
    emit browserTabsChanged();
}

void BrowserTabScanModel::setScanning(bool on)
{
    if (on == isScanningTabs_)
        return;
    isScanningTabs_ = on;
    emit isScanningTabsChanged();
}

void BrowserTabScanModel::setErrorMessage(std::optional<QString> text)
{
    if (text == tabScanErrorMessage_)
        return;
    tabScanErrorMessage_ = std::move(text);
    emit tabScanErrorMessageChanged();
}

} // namespace kestrune
