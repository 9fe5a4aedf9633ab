#include "app/AppDelegate.h"

#include "app/AppAssets.h"
#include "app/EditorTab.h"
#include "app/EditorWindow.h"
#include "app/HostMenuView.h"
#include "app/InstanceChannel.h"
#include "app/KeyMonitor.h"
#include "app/MainHostView.h"
#include "app/PopoverWindow.h"
#include "app/QtFilePanelPresenter.h"
#include "app/StatusBarImage.h"
#include "app/settings/SystemSettingsView.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "link/usb/USBMuxHostManager.h"
#include "monitor/SystemAudioCaptureManager.h"
#include "model/ConfigManager.h"
#include "model/FilePanel.h"
#include "platform/InputSynth.h"
#include "platform/SleepWake.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

namespace kestrune {

namespace {
AppDelegate* g_shared = nullptr;

bool flag(const char* key) { return Settings::shared().value(key).toBool(); }
void setFlag(const char* key)
{
    Settings::shared().setValue(key, true);
    Settings::shared().sync();
}
} // namespace

AppDelegate::AppDelegate(AppDelegateOptions options, QObject* parent)
    : QObject(parent)
    , options_(std::move(options))
{
    initAppAssets();
    MainHostView::setContentFactory(HostTab::settings, SystemSettingsView::tabFactory());
    popover_ = std::make_unique<PopoverWindow>();
    // Before the host reads "config.json" into its cache.
    ConfigManager::recoverInterruptedImports();
    hostManager_ = std::make_unique<MultipeerHostManager>(options_.host);
    configManager_ = std::make_unique<ConfigManager>();
    // The host's cache follows every write of "config.json". The store's own
    // first write (the presets of a fresh installation) came after the host
    // loaded its cache, so it loads once more now.
    connect(configManager_.get(), &ConfigManager::configWritten, hostManager_.get(),
            &MultipeerHostManager::onConfigWritten);
    if (hostManager_->cachedButtonConfigs().isEmpty())
        hostManager_->loadConfigCache();
    installEditorTab();
    forwardHostSaveToasts(*hostManager_);
}

AppDelegate::~AppDelegate()
{
    if (g_shared == this)
        g_shared = nullptr;
    if (editorWindow_)
        delete editorWindow_.data();
    if (keyMonitor_)
        qApp->removeEventFilter(keyMonitor_);
    unwireDeviceServices();
    statusItem_.reset();
    popover_.reset();
    configManager_.reset();
    hostManager_.reset();
}

AppDelegate* AppDelegate::shared() { return g_shared; }

bool AppDelegate::isFreshInstallation()
{
    // Read one after another, as the launch does: a later key is read only
    // while the earlier ones are unset.
    return !flag(hasLaunchedBeforeKey) && !flag(hasShownBackgroundNoticeKey) && !flag(hasAppliedInitialPresetKey);
}

QString AppDelegate::backgroundNoticeTitle() { return "KESTRUNE is running in the system tray"; }

QString AppDelegate::backgroundNoticeText(bool trayAvailable)
{
    const QString intro = "Even when this editor window is closed, KESTRUNE remains active in the background to "
                          "handle connections and controls from your iPad.\n\n";
    if (trayAvailable)
        return intro + "・Reopen: Click the tray icon or start KESTRUNE again\n"
                       "・Quit: Click the tray icon and select Quit KESTRUNE";
    return intro + "・Reopen: Start KESTRUNE again\n"
                   "・Quit: Click the network button at the right of the editor's header and select Quit KESTRUNE";
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (launched_)
        return;
    launched_ = true;
    // 1. The running delegate; the store's export and import panels hang
    //    on its editor window.
    g_shared = this;
    setFilePanelPresenter(std::make_shared<QtFilePanelPresenter>());
    setEditorWindowProvider([] {
        AppDelegate* d = AppDelegate::shared();
        return d && d->editorWindow() ? d->editorWindow()->windowHandle() : nullptr;
    });
    // 2. Linux suspends no background process the way the design's platform
    //    naps idle applications, so no activity is taken. 3. Text fields
    //    bring their own Ctrl+Z/X/C/V/A, so no Edit menu is built.

    // 4. The tray item; without a tray the editor window stands in for it.
    trayAvailable_ = options_.trayAvailable.value_or(QSystemTrayIcon::isSystemTrayAvailable());
    if (trayAvailable_) {
        statusItem_ = std::make_unique<QSystemTrayIcon>(StatusBarImage::trayIcon());
        statusItem_->setToolTip("KESTRUNE Host");
        connect(statusItem_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::Trigger)
                togglePopover();
        });
        statusItem_->show();
    }

    // 5. The popover's content.
    auto* view = new HostMenuView(*hostManager_, USBMuxHostManager::shared());
    view->onOpenEditor = [this] {
        popover_->hide();
        if (AppDelegate* d = AppDelegate::shared())
            d->openEditorWindow();
    };
    view->onQuit = [] { QApplication::quit(); };
    popover_->setContent(view);

    // 6. A fresh installation opens the editor window; so does a desktop without a tray.
    if (isFreshInstallation()) {
        setFlag(hasLaunchedBeforeKey);
        openEditorWindow();
    } else if (!trayAvailable_) {
        openEditorWindow();
    }

    // 7. The device services.
    wireDeviceServices();

    // 8. Sleep and wake of the USB side.
    sleepWake_ = options_.makeSleepWake ? options_.makeSleepWake() : makeLinuxSleepWake();
    if (sleepWake_) {
        connect(sleepWake_.get(), &SleepWake::willSleep, this, &AppDelegate::handleWorkspaceWillSleep);
        connect(sleepWake_.get(), &SleepWake::didWake, this, &AppDelegate::handleWorkspaceDidWake);
    }

    // 9. The key monitor.
    keyMonitor_ = new KeyMonitor(
        [this] {
            KeyMonitor::EditorState s;
            if (AppDelegate* d = AppDelegate::shared(); d && d->editorWindow_) {
                s.exists = true;
                s.visible = d->editorWindow_->isVisible();
                s.isKey = d->editorWindow_->isActiveWindow();
            }
            return s;
        },
        [] {
            if (AppDelegate* d = AppDelegate::shared(); d && d->editorWindow_)
                d->editorWindow_->close();
        },
        this);
    qApp->installEventFilter(keyMonitor_);

    // The desktop's "open the application again": a second start.
    if (options_.listenForReopen) {
        instanceChannel_ = new InstanceChannel(this);
        if (instanceChannel_->listen())
            connect(instanceChannel_, &InstanceChannel::reopenRequested, this, [this] {
                applicationShouldHandleReopen(editorWindow_ && editorWindow_->isVisible());
            });
    }

    // The way keys, pointer and wheel go is chosen now, and logged.
    InputSynth::shared();

    // 10.
    logLine("[ID0400.001] KESTRUNE MenuBar Host successfully launched!");
}

void AppDelegate::togglePopover()
{
    std::optional<QRect> anchor;
    if (statusItem_ && statusItem_->geometry().isValid() && !statusItem_->geometry().isEmpty())
        anchor = statusItem_->geometry();
    togglePopoverAt(anchor);
}

void AppDelegate::togglePopoverAt(std::optional<QRect> anchor)
{
    if (!popover_ || !popover_->content())
        return;
    if (popover_->isVisible()) {
        popover_->hide();
        return;
    }
    // The click on the tray icon that closed the popup must not reopen it.
    if (popover_->justClosed())
        return;
    popover_->showAt(anchor);
}

void AppDelegate::openEditorWindow()
{
    if (editorWindow_) {
        editorWindow_->show();
        editorWindow_->raise();
        editorWindow_->activateWindow();
        return;
    }
    auto* root = new MainHostView(*hostManager_, *configManager_);
    root->setHostMenuButtonVisible(!trayAvailable_);
    connect(root, &MainHostView::hostMenuRequested, this, [this](const QRect& r) { togglePopoverAt(r); });
    QScreen* screen = QGuiApplication::primaryScreen();
    const std::optional<QRectF> frame = screen ? std::optional<QRectF>(screen->availableGeometry()) : std::nullopt;
    const QSizeF size = EditorWindowGeometry::contentSize(frame);
    auto* window = new EditorWindow(root);
    window->resize(size.toSize());
    if (screen) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(int(size.width()) / 2, int(size.height()) / 2));
    }
    connect(window, &EditorWindow::closed, this, &AppDelegate::windowWillClose);
    editorWindow_ = window;
    window->show();
    window->raise();
    window->activateWindow();
    emit editorWindowOpened();
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    if (hasVisibleWindows) {
        if (editorWindow_) {
            editorWindow_->raise();
            editorWindow_->activateWindow();
        }
    } else {
        openEditorWindow();
    }
    return true;
}

void AppDelegate::windowWillClose()
{
    auto* window = qobject_cast<EditorWindow*>(sender());
    if (!window || window != editorWindow_)
        return;
    // The window and its whole view go; a new window starts afresh.
    editorWindow_ = nullptr;
    window->hide();
    window->deleteLater();
    emit editorWindowClosed();
    if (!flag(hasShownBackgroundNoticeKey)) {
        setFlag(hasShownBackgroundNoticeKey);
        showBackgroundNotice();
    }
}

void AppDelegate::showBackgroundNotice()
{
    auto* box = new QMessageBox(QMessageBox::Information, backgroundNoticeTitle(), backgroundNoticeTitle());
    box->setInformativeText(backgroundNoticeText(trayAvailable_));
    box->addButton("OK (Don't show again)", QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->setObjectName("backgroundNotice");
    box->show();
}

void AppDelegate::applicationWillTerminate()
{
    if (terminated_)
        return;
    terminated_ = true;
    // 1. The wireless side. 2. USB. 3. (no background activity on Linux.) 4. System audio.
    hostManager_->stopForSleep();
    USBMuxHostManager::shared().prepareForSleep();
    SystemAudioCaptureManager::shared().stopCapture();
    if (popover_)
        popover_->hide();
    if (statusItem_)
        statusItem_->hide();
}

} // namespace kestrune
