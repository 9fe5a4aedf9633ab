// The key recorder over a real editor window: while it is armed, Ctrl+Q
// reaches neither the host's key monitor nor the focused field, and it lets
// go when the user turns to another window or the editor goes away. The
// test program runs on the offscreen platform, so the body runs in a child
// of it on the xcb platform of a private X server with a window manager.
#include "app/KeyMonitor.h"
#include "panel/GlobalMacroRecorder.h"
#include "panel/KeyComboString.h"
#include "platform/InputSynth.h"
#include "support/Wait.h"
#include "support/XKeyWindow.h"
#include "support/XChild.h"
#include "support/XServer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::test;

namespace {

constexpr uint16_t keyQ = 12, keyX = 7, keyY = 16, keyZ = 6;

void type(uint16_t macKeyCode, uint32_t modifiers = 0)
{
    InputSynth::shared().postKey(macKeyCode, true, modifiers);
    InputSynth::shared().postKey(macKeyCode, false, modifiers);
}

void childBody()
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    InputSynth::setShared(makeLinuxInputSynth());
    QWidget editor;
    editor.setWindowTitle("kt-editor");
    auto* field = new QLineEdit(&editor);
    (new QVBoxLayout(&editor))->addWidget(field);
    editor.resize(300, 100);
    editor.show();
    int closes = 0;
    KeyMonitor monitor([&] { return KeyMonitor::EditorState {true, editor.isVisible(), editor.isActiveWindow()}; },
        [&] {
            ++closes;
            editor.close();
        });
    qApp->installEventFilter(&monitor);
    auto focusField = [&] {
        editor.activateWindow();
        field->setFocus();
        return waitFor([&] { return editor.isActiveWindow() && field->hasFocus(); }, 15000);
    };
    ASSERT_TRUE(focusField());
    type(keyX);
    ASSERT_TRUE(waitFor([&] { return field->text() == "x"; }, 15000));

    auto capture = makeLinuxKeyCapture();
    GlobalMacroRecorder recorder(capture.get());
    QList<GlobalMacroRecorder::StopReason> reasons;
    QObject::connect(&recorder, &GlobalMacroRecorder::disarmed, [&](auto why) { reasons << why; });
    QStringList combos;
    auto collect = [&](const GlobalMacroRecorder::KeyEvent& e) {
        combos << keyComboString(e.key);
        return true;
    };

    ASSERT_TRUE(recorder.start(collect, field));
    type(keyQ, ModControl);
    type(keyY);
    ASSERT_TRUE(waitFor([&] { return combos.contains("Ctrl + Q") && combos.contains("Y"); }, 15000));
    EXPECT_TRUE(recorder.isArmed()); // taking the keyboard is no loss of focus
    recorder.stop();
    type(keyZ);
    ASSERT_TRUE(waitFor([&] { return field->text() == "xz"; }, 15000)) << field->text().toStdString();
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(editor.isVisible());

    // Another application takes the focus: the recorder lets go.
    XKeyWindow other(qEnvironmentVariable("DISPLAY"), "kt-other");
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(recorder.start(collect, field));
    ASSERT_TRUE(other.focus());
    ASSERT_TRUE(waitFor([&] { return !recorder.isArmed(); }, 15000));
    EXPECT_EQ(reasons.value(1), GlobalMacroRecorder::StopReason::WindowDeactivated);
    type(keyY);
    EXPECT_TRUE(other.waitForPress(0x79 /* y */, 15000));

    // The editor's window goes away.
    ASSERT_TRUE(focusField());
    ASSERT_TRUE(recorder.start(collect, field));
    editor.hide();
    ASSERT_TRUE(waitFor([&] { return !recorder.isArmed(); }, 15000));
    EXPECT_FALSE(capture->isCapturing());
}

TEST(RecorderOverEditor, KeysStayWithTheRecorderUntilTheEditorLetsGo)
{
    if (!inXChild())
        return runTestInXChild("RecorderOverEditor.*", XServer::Options {{"1280x800x24"}, true}, 120000);
    childBody();
}

} // namespace
