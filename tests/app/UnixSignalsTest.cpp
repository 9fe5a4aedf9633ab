// SIGINT and SIGTERM end the event loop at once, also while the editor
// window holds unsaved changes: logout and shutdown wait on no popup.
#include "ShellTestSupport.h"

#include "app/EditorLeaveGuard.h"
#include "app/EditorWindow.h"
#include "app/LaunchAtLoginManager.h"
#include "app/MainHostView.h"
#include "app/UnixSignals.h"
#include "model/ConfigManager.h"

#include <QTimer>

#include <csignal>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// Tab content with unsaved edits that never answers a leave request.
class UnsavedContent : public QWidget, public EditorLeaveGuard {
public:
    int asked = 0;
    void requestLeave(std::function<void()>) override { ++asked; }
};

} // namespace

TEST(UnixSignals, EndTheEventLoopWithoutAskingTheWindows)
{
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        TempHome home;
        LogCapture log;
        InProcessTransportScope transport;
        MultipeerHostManager host(hostOptions());
        ConfigManager config;
        LaunchAtLoginManager launch;
        UnsavedContent* content = nullptr;
        MainHostView::setContentFactory(HostTab::assign, [&](MainHostView&, MultipeerHostManager&, ConfigManager&) {
            content = new UnsavedContent;
            return content;
        });
        {
            EditorWindow window(new MainHostView(host, config, &launch));
            window.resize(1000, 640);
            window.show();
            ASSERT_TRUE(content);

            UnixSignals unixSignals;
            QObject::connect(&unixSignals, &UnixSignals::terminationRequested, &UnixSignals::quitForSignal);
            QTimer::singleShot(0, [sig] { std::raise(sig); });
            QTimer::singleShot(10000, [] { QCoreApplication::exit(99); }); // the loop never ended
            EXPECT_EQ(QCoreApplication::exec(), 0);
            EXPECT_EQ(content->asked, 0) << "no window was asked to close";
            EXPECT_TRUE(log.contains(QString("Signal %1 received, quitting").arg(sig)));
        }
        MainHostView::setContentFactory(HostTab::assign, {});
    }
}
