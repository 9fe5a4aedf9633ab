// SIGINT and SIGTERM end the event loop at once, also while the PAD editor
// holds unsaved changes: logout and shutdown wait on no popup, and the
// draft is given up.
#include "EditorWindowFixture.h"

#include "app/UnixSignals.h"

#include <QTimer>

#include <csignal>

using namespace kestrune;
using namespace kestrune::test;

TEST(UnixSignals, EndTheEventLoopWithAnUnsavedDraft)
{
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        EditorWindowParts parts;
        parts.openWindow({1487, 922});
        ASSERT_NE(parts.editorView(), nullptr);
        EditorModel& m = parts.editorView()->model();
        m.selectPad(*m.storedConfig(1, 0));
        ButtonConfig d = *m.draftConfig();
        d.label = "Unsaved";
        m.setDraftConfig(d);
        ASSERT_TRUE(m.hasUnsavedChanges());
        const QString stored = parts.config->buttons()[0].label;

        UnixSignals unixSignals;
        QObject::connect(&unixSignals, &UnixSignals::terminationRequested, &UnixSignals::quitForSignal);
        QTimer::singleShot(0, [sig] { std::raise(sig); });
        QTimer::singleShot(10000, [] { QCoreApplication::exit(99); }); // the loop never ended
        EXPECT_EQ(QCoreApplication::exec(), 0);
        EXPECT_FALSE(m.showUnsavedChangesAlert()) << "no window was asked to close";
        EXPECT_EQ(parts.config->buttons()[0].label, stored) << "the draft is given up";
        EXPECT_TRUE(parts.log.contains(QString("Signal %1 received, quitting").arg(sig)));
        parts.closeWindow();
    }
}
