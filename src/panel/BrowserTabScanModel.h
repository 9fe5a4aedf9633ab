#pragma once
#include "model/BrowserTabItem.h"
#include "platform/BrowserTabSource.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace kestrune {

// The browser tab scan behind "Get Browser Tab": what the browser-tab drawer
// shows (the tabs found, whether a scan runs, the text shown instead of
// tabs). Main thread only.
class BrowserTabScanModel : public QObject {
    Q_OBJECT
public:
    static constexpr double scanTimeoutSeconds = 5.0;

    // setStatusMessage writes the store's status line.
    explicit BrowserTabScanModel(std::function<void(const QString&)> setStatusMessage = {}, QObject* parent = nullptr);

    // null (the default) chooses at each scan: the Safari and Chrome script
    // where a script interpreter is configured, else BrowserTabSource::shared().
    void setSource(BrowserTabSource* source) { source_ = source; }

    const QList<BrowserTabItem>& browserTabs() const { return browserTabs_; }
    bool isScanningTabs() const { return isScanningTabs_; }
    const std::optional<QString>& tabScanErrorMessage() const { return tabScanErrorMessage_; }

    // The "Get Browser Tab" button: an open drawer closes and nothing is
    // scanned; otherwise the application drawer closes, the tab drawer opens
    // and a scan starts.
    void getBrowserTabPressed(bool& showTabList, bool& showAppDrawer);
    // Starts a scan and returns at once. A newer scan wins: the answer of an
    // older one that comes late is dropped.
    void scanBrowserTabs();
    // Clear's reset: no scan runs (a late answer is dropped) and no error
    // shows; the tabs found stay.
    void clearScanState();

signals:
    void browserTabsChanged();
    void isScanningTabsChanged();
    void tabScanErrorMessageChanged();

private:
    void applyBrowserTabScanResult(uint64_t generation, const QList<BrowserTabRecord>& tabs,
        const std::optional<QString>& error);
    void setBrowserTabs(QList<BrowserTabItem> tabs);
    void setScanning(bool on);
    void setErrorMessage(std::optional<QString> text);

    std::function<void(const QString&)> setStatusMessage_;
    BrowserTabSource* source_ = nullptr;
    QList<BrowserTabItem> browserTabs_;
    bool isScanningTabs_ = false;
    std::optional<QString> tabScanErrorMessage_;
    uint64_t generation_ = 0;
};

// The tabs the drawer may offer, in order: fields trimmed; only http, https
// and file addresses (a page title cannot turn a PAD into a host action);
// an empty title becomes "Untitled Tab"; id and url are the address.
QList<BrowserTabItem> browserTabItems(const QList<BrowserTabRecord>& records);
// Whether a tab's address may become a PAD's action: http, https or file.
bool isOfferedTabAddress(const QString& url);

} // namespace kestrune
