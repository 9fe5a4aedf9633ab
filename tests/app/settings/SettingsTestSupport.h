#pragma once
// The settings tab on a real peer host and store in a fresh home, with the
// permission probes and the settings-pane mapper standing in for the desktop.
#include "../ShellTestSupport.h"

#include "app/LaunchAtLoginManager.h"
#include "app/settings/SystemSettingsView.h"
#include "model/ConfigManager.h"
#include "platform/SystemSettingsPanes.h"

#include <QGuiApplication>

#include <atomic>
#include <mutex>

namespace kestrune::test {

// Records every address asked for and answers with the real notices.
class RecordingPanes final : public SystemSettingsPanes {
public:
    PaneOpening open(const QString& address) override
    {
        std::lock_guard lock(m_);
        addresses_ << address;
        const auto pane = settingsPaneFor(address);
        return paneNotice(pane.value_or(SettingsPane::other));
    }
    QStringList addresses()
    {
        std::lock_guard lock(m_);
        return addresses_;
    }

private:
    std::mutex m_;
    QStringList addresses_;
};

struct RecordingPanesScope {
    RecordingPanes* panes;
    RecordingPanesScope()
    {
        auto p = std::make_unique<RecordingPanes>();
        panes = p.get();
        SystemSettingsPanes::setShared(std::move(p));
    }
    ~RecordingPanesScope() { SystemSettingsPanes::setShared(nullptr); }
};

// Probes with answers the test sets, counting what the refresh asks.
struct FakeProbes {
    std::atomic<bool> accessibility {false}, automation {false}, screenRecording {false};
    std::atomic<bool> capturing {false};
    std::atomic<int> loginRefreshes {0}, captureStarts {0}, accessibilityReads {0};

    PermissionProbes probes()
    {
        PermissionProbes p;
        p.accessibility = [this] {
            ++accessibilityReads;
            return accessibility.load();
        };
        p.automation = [this] { return automation.load(); };
        p.screenRecording = [this] { return screenRecording.load(); };
        p.refreshLoginStatus = [this] { ++loginRefreshes; };
        p.isCapturing = [this] { return capturing.load(); };
        p.startCapture = [this] {
            ++captureStarts;
            capturing = true;
        };
        return p;
    }
};

struct SettingsFixture : ::testing::Test {
    TempHome home;
    LogCapture log;
    InProcessTransportScope transport;
    RecordingPanesScope panes;
    FakeProbes probes;
    std::unique_ptr<MultipeerHostManager> host;
    std::unique_ptr<ConfigManager> config;
    std::unique_ptr<LaunchAtLoginManager> launch;
    std::unique_ptr<SystemSettingsView> view;

    void SetUp() override
    {
        host = std::make_unique<MultipeerHostManager>(hostOptions());
        ASSERT_TRUE(waitFor([&] { return host->isAdvertising(); }, 3000));
        config = std::make_unique<ConfigManager>();
        launch = std::make_unique<LaunchAtLoginManager>();
    }
    void TearDown() override
    {
        view.reset();
        config.reset();
        host.reset();
    }
    // A view built and shown as the tab shows it, its first refresh applied.
    SystemSettingsView& make(QSize size = {1580, 900})
    {
        view.reset();
        view = std::make_unique<SystemSettingsView>(*host, *config, launch.get(), probes.probes());
        view->resize(size);
        view->show();
        // A window that opens may make the application active: one more refresh.
        waitFor([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }, 500);
        settle();
        return *view;
    }
    // Waits until every refresh begun has come back.
    void settle()
    {
        PermissionWatch& w = view->permissionWatch();
        EXPECT_TRUE(waitFor([&] { return w.finishedCount() >= w.refreshCount(); }, 5000));
        QApplication::processEvents();
    }
    // Where a widget inside the view lies, in the view's coordinates.
    QRectF frameOf(const QWidget* w) const
    {
        return QRectF(QRect(w->mapTo(view.get(), QPoint(0, 0)), w->size()));
    }
    void clickWidget(QWidget* w, QPointF at)
    {
        const QPointF global = w->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &release);
    }
};

} // namespace kestrune::test
