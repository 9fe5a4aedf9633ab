#pragma once
#include "app/EditorWindow.h"
#include "link/wifi/MultipeerHostManager.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QSystemTrayIcon;

namespace kestrune {

class WiredHostServices;

class ConfigManager;
class EditorWindow;
class HostMenuView;
class InstanceChannel;
class KeyMonitor;
class PopoverWindow;
class SleepWake;
class SystemInfoFeed;
class USBMuxHostManager;

struct AppDelegateOptions {
    MultipeerHostOptions host;
    // The delegate's own sleep and wake notices (the USB side); logind by default.
    std::function<std::unique_ptr<SleepWake>()> makeSleepWake;
    // Whether the desktop has a system tray; asked of Qt when not given.
    std::optional<bool> trayAvailable;
    std::chrono::milliseconds usbWakeRestartDelay {1500};
    // The single-instance channel (off in tests that make several delegates).
    bool listenForReopen = true;
};

// The application delegate: owns the peer host and the store for the life of
// the process, builds the tray item, the popover and the editor window, wires
// the device services at launch and stops them at termination.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // Creates the popover, the peer host and the store, in that order.
    explicit AppDelegate(AppDelegateOptions options = {}, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The running delegate, set at launch.
    static AppDelegate* shared();

    // The user defaults of the launch: a fresh installation opens the editor window.
    static constexpr const char* hasLaunchedBeforeKey = "has_launched_before";
    static constexpr const char* hasShownBackgroundNoticeKey = "has_shown_background_notice";
    static constexpr const char* hasAppliedInitialPresetKey = "hasAppliedInitialPreset";
    static bool isFreshInstallation();
    static QString backgroundNoticeTitle();
    static QString backgroundNoticeText(bool trayAvailable);

    void applicationDidFinishLaunching();
    void togglePopover();
    // The popover under that rectangle (global), or at the pointer without one.
    void togglePopoverAt(std::optional<QRect> anchor);
    void openEditorWindow();
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    void applicationWillTerminate();
    void handleWorkspaceWillSleep();
    void handleWorkspaceDidWake();

    MultipeerHostManager& hostManager() { return *hostManager_; }
    ConfigManager& configManager() { return *configManager_; }
    EditorWindow* editorWindow() const { return editorWindow_; }
    PopoverWindow* popover() const { return popover_.get(); }
    QSystemTrayIcon* statusItem() const { return statusItem_.get(); }
    bool hasTray() const { return trayAvailable_; }
    bool hasTerminated() const { return terminated_; }

signals:
    void editorWindowOpened();
    void editorWindowClosed();

private:
    void windowWillClose();
    void showBackgroundNotice();
    // Start-up wiring of the device services (launch step 7).
    void wireDeviceServices();
    void unwireDeviceServices();

    const AppDelegateOptions options_;
    // In declaration order of the design: tray item, popover, editor window, host, store.
    std::unique_ptr<QSystemTrayIcon> statusItem_;
    std::unique_ptr<PopoverWindow> popover_;
    QPointer<EditorWindow> editorWindow_;
    std::unique_ptr<MultipeerHostManager> hostManager_;
    std::unique_ptr<ConfigManager> configManager_;

    bool trayAvailable_ = false;
    bool launched_ = false;
    bool terminated_ = false;
    std::unique_ptr<SleepWake> sleepWake_;
    KeyMonitor* keyMonitor_ = nullptr;
    InstanceChannel* instanceChannel_ = nullptr;
    std::shared_ptr<WiredHostServices> wired_;
};

} // namespace kestrune
