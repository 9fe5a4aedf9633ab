#pragma once
#include "app/MainHostView.h"
#include "app/settings/PermissionWatch.h"
#include "app/settings/SettingsModel.h"

#include <QPointer>
#include <QWidget>
#include <optional>

namespace kestrune {

class ConfigManager;
class LaunchAtLoginManager;
class ModalPopup;
class MultipeerHostManager;
class OperationManualPanel;
class PermissionBadge;
class SolidToggleButton;
class TextBlock;
namespace controls {
class FlatButton;
class ScrollArea;
class TextLabel;
} // namespace controls

// The Settings tab: three columns that scroll on their own, the first two of
// framed sections (launch at login, the three permission-gated features;
// the remotes, BANK and data tools), the third the operation manual. Built
// anew each time the tab is selected; while it is on screen every return of
// the application to the foreground refreshes the permissions.
class SystemSettingsView : public QWidget {
    Q_OBJECT
public:
    SystemSettingsView(MultipeerHostManager& host, ConfigManager& config, LaunchAtLoginManager* launchManager = nullptr,
                       PermissionProbes probes = PermissionProbes::system(), QWidget* parent = nullptr);
    ~SystemSettingsView() override;

    // The main window's factory of this tab.
    static TabContentFactory tabFactory();

    // The consent probe of "Request Initial OS Permission".
    static QString consentProbeScript();
    static constexpr double consentProbeTimeout = 3.0;
    // Runs the probe on a pool thread and logs its outcome on the main thread.
    static void requestInitialAutomationPermission(double timeoutSeconds = consentProbeTimeout);
    // The Startup notice, as this desktop quits the host.
    static QString backgroundNotice(bool trayAvailable);

    // ---- view-local state ----
    bool showResetAlert() const { return showResetAlert_; }
    bool showDefaultPresetAlert() const { return showDefaultPresetAlert_; }
    bool showCleanupAlert() const { return showCleanupAlert_; }
    bool showBankClearAlert() const { return showBankClearAlert_; }
    std::optional<int> activeBankIndexToClear() const { return activeBankIndexToClear_; }
    const PermissionGrants& grants() const { return watch_.grants(); }
    PermissionWatch& permissionWatch() { return watch_; }
    // The alert or notice on screen, if any.
    ModalPopup* presentedPopup() const;

    // ---- what the user meets, for tests and the accessibility of the view ----
    SettingsColumns columns() const { return SettingsColumns::compute(size()); }
    controls::ScrollArea* column(int index) const;
    OperationManualPanel* manual() const { return manual_; }
    SolidToggleButton* toggle(const QString& title) const;
    controls::FlatButton* button(const QString& text, int occurrence = 0) const;
    PermissionBadge* badge(const QString& statusLabel) const;
    // The switches of the device rows, by name.
    SolidToggleButton* deviceToggle(const QString& name) const;
    controls::FlatButton* pairButton(const QString& name) const;
    QStringList deviceNames() const;
    QString connectedCountText() const;
    // The store's status line under Data Management (hidden while empty).
    TextBlock* statusLine() const { return statusLine_; }

    // Opens an "x-apple.systempreferences:" address through the pane mapper,
    // with its notice over the view when it opens nothing.
    void openSettingsPane(const QString& address);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildFirstColumn();
    QWidget* buildSecondColumn();
    QWidget* startupSection();
    QWidget* trackpadSection();
    QWidget* browserSection();
    QWidget* audioSection();
    QWidget* devicesSection();
    QWidget* bankSection();
    QWidget* dataSection();
    void rebuildDevices();
    void refreshGrants();
    void refreshLaunch();
    void layoutColumns();

    void present(ModalPopup* popup);
    void dismissPopup();
    void setShowBankClearAlert(bool on);
    void setShowDataAlert(DataAlert alert, bool on);
    void confirmBankClear();
    void confirmDataAlert(DataAlert alert);

    MultipeerHostManager& host_;
    ConfigManager& config_;
    LaunchAtLoginManager& launch_;
    PermissionWatch watch_;

    bool showResetAlert_ = false;
    bool showDefaultPresetAlert_ = false;
    bool showCleanupAlert_ = false;
    bool showBankClearAlert_ = false;
    std::optional<int> activeBankIndexToClear_;

    bool onScreen_ = false;
    QMetaObject::Connection activation_;
    QPointer<ModalPopup> popup_;

    controls::ScrollArea* columns_[3] = {};
    OperationManualPanel* manual_ = nullptr;
    SolidToggleButton* launchToggle_ = nullptr;
    SolidToggleButton* autoFocusToggle_ = nullptr;
    PermissionBadge* launchBadge_ = nullptr;
    PermissionBadge* accessibilityBadge_ = nullptr;
    PermissionBadge* automationBadge_ = nullptr;
    PermissionBadge* screenRecordingBadge_ = nullptr;
    controls::TextLabel* connectedCount_ = nullptr;
    class SectionPanel* devicesPanel_ = nullptr;
    QList<QWidget*> deviceRows_;
    QStringList shownDevices_;
    TextBlock* statusLine_ = nullptr;
};

} // namespace kestrune
