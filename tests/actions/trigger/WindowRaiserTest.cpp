/*
 * Checks how a comma-separated frame string becomes a pointer move, how an application name is cut
 * down to a search name, and the whole path from raising a window to centring the pointer on it.
 * The frame cases install a recording input as the shared InputSynth and put the Linux one back
 * when done. The last test drives the real pointer and window manager, and skips itself when they
 * are not available. Tests that write the autofocus setting create a TempHome first.
 */
#include "actions/trigger/WindowRaiser.h"
#include "core/Settings.h"
#include "platform/InputSynth.h"
#include "platform/WindowSystem.h"
#include "support/TempHome.h"
#include "support/Wait.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kestrune;

namespace {

class RecordingInput final : public InputSynth {
public:
    QList<QPointF> moves;
    bool available() const override { return true; }
    bool postKey(uint16_t, bool, uint32_t) override { return true; }
    QPointF pointerPosition() const override { return {}; }
    bool movePointer(QPointF p, bool) override
    {
        moves << p;
        return true;
    }
    bool postButton(MouseButton, bool, QPointF, int) override { return true; }
    bool postScroll(int32_t, int32_t) override { return true; }
};

} // namespace

TEST(WindowRaiser, CentresThePointerOnlyForAUsableFrameWithAutofocusOn)
{
    test::TempHome home;
    auto input = std::make_unique<RecordingInput>();
    // Taken before the move, which leaves input empty. The recorder then belongs to the shared
    // slot, so rec is good only until the last line of this test replaces it.
    auto* rec = input.get();
    InputSynth::setShared(std::move(input));
    // The expected point is the origin plus half the size: 12 + 800 / 2 = 412 and 34 + 600 / 2 =
    // 334. Three or five fields, a non-number, a leading space and a missing text must all leave
    // the pointer alone.
    struct Case {
        std::optional<QString> text;
        bool autofocus;
        std::optional<QPointF> expected;
    } cases[] = {
        {QString("12,34,800,600"), true, QPointF(412, 334)},
        {QString("12,34,800,600"), false, std::nullopt},
        {QString("12,34,800"), true, std::nullopt},
        {QString("12,34,800,600,1"), true, std::nullopt},
        {QString("12,x,800,600"), true, std::nullopt},
        {QString(" 12,34,800,600"), true, std::nullopt},
        {std::nullopt, true, std::nullopt},
    };
    for (const auto& c : cases) {
        // The recorder outlives the loop round, so moves of the previous case would be counted
        // again.
        rec->moves.clear();
        Settings::shared().setValue(WindowRaiser::autofocusKey, c.autofocus);
        EXPECT_EQ(WindowRaiser::centerCursorOnWindow(c.text), c.expected.has_value());
        if (c.expected) {
            ASSERT_EQ(rec->moves.size(), 1);
            EXPECT_EQ(rec->moves.front(), *c.expected);
        } else {
            EXPECT_TRUE(rec->moves.isEmpty()) << c.text.value_or("(none)").toStdString();
        }
    }
    // With the recorder left in place, available() would still be true for the window test below,
    // but the pointer would not move.
    InputSynth::setShared(makeLinuxInputSynth());
}

TEST(WindowRaiser, SearchNames)
{
    EXPECT_EQ(WindowRaiser::searchName("  Finder.app \n"), "Finder");
    EXPECT_EQ(WindowRaiser::searchName("/Applications/Google Chrome.app/"), "Google Chrome");
    // Only the .desktop or .app ending is cut; the other dots of a reverse-DNS name stay.
    EXPECT_EQ(WindowRaiser::searchName("/usr/share/applications/org.gnome.Nautilus.desktop"), "org.gnome.Nautilus");
    EXPECT_EQ(WindowRaiser::searchName("com.apple.Safari"), "com.apple.Safari");
}

// A real window of this process under the test's X server and window manager.
TEST(WindowRaiser, RaisesTheApplicationsWindowAndCentresThePointer)
{
    if (QGuiApplication::platformName() != "xcb" || !WindowSystem::shared().available()
        || !InputSynth::shared().available())
        GTEST_SKIP() << "needs the X server of this test program";
    test::TempHome home;
    Settings::shared().setValue(WindowRaiser::autofocusKey, true);
    QWidget w;
    w.setWindowTitle("Raise Me");
    w.setGeometry(100, 120, 400, 300);
    w.show();
    test::spin(400);
    WindowRaiser raiser;
    QString frame;
    QObject::connect(&raiser, &WindowRaiser::raised, [&](const QString& f) { frame = f; });
    // The test looks for its own window, so the name searched for is that of the running binary.
    const QString process = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    raiser.raiseAppWindow(process);
    test::spin(300);
    ASSERT_FALSE(frame.isEmpty()) << "no window of " << process.toStdString() << " found";
    const QStringList p = frame.split(',');
    ASSERT_EQ(p.size(), 4);
    const QPointF centre(p[0].toDouble() + p[2].toDouble() / 2, p[1].toDouble() + p[3].toDouble() / 2);
    const QPointF at = InputSynth::shared().pointerPosition();
    // An odd width or height puts the centre on a half pixel, hence the tolerance.
    EXPECT_NEAR(at.x(), centre.x(), 1.0);
    EXPECT_NEAR(at.y(), centre.y(), 1.0);
    EXPECT_TRUE(w.isActiveWindow());
}
