#pragma once
// A fixture for suites named ...UnderX of a program whose main() is
// runTestsWithXWhenAsked (UnderXMain.h): a private X server with the real
// XTest input backend, so the tests move the pointer, click, drag, turn the
// wheel and type as a user would.
#include "platform/InputSynth.h"
#include "support/Wait.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace kestrune::test {

class UnderXTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "no X server for this run";
        InputSynth::setShared(makeLinuxInputSynth());
        ASSERT_TRUE(InputSynth::shared().available());
    }
    void TearDown() override
    {
        if (QGuiApplication::platformName() == "xcb") {
            InputSynth::shared().releaseEverything();
            InputSynth::setShared(nullptr);
        }
    }

    // Shows a window at a fixed place and waits until X has drawn it.
    static bool showAt(QWidget& w, QPoint topLeft)
    {
        w.setWindowFlag(Qt::FramelessWindowHint);
        w.move(topLeft);
        w.show();
        w.raise();
        w.activateWindow();
        return waitFor([&] { return w.windowHandle() && w.windowHandle()->isExposed(); }, 5000);
    }
    static QPointF global(QWidget& w, QPointF local) { return QPointF(w.mapToGlobal(local.toPoint())); }

    static void moveTo(QPointF at, bool held = false)
    {
        InputSynth::shared().movePointer(at, held);
        waitFor([&] { return (QCursor::pos() - at.toPoint()).manhattanLength() <= 1; }, 2000);
    }
    static void press(QPointF at)
    {
        moveTo(at);
        InputSynth::shared().postButton(MouseButton::Left, true, at, 1);
    }
    static void release(QPointF at) { InputSynth::shared().postButton(MouseButton::Left, false, at, 1); }
    static void clickAt(QPointF at)
    {
        press(at);
        release(at);
    }
    // Notches of the wheel (positive up) with the pointer over a point.
    static void wheel(QPointF at, int notches)
    {
        moveTo(at);
        InputSynth::shared().postScroll(0, notches * 12);
    }
    static void key(uint16_t macKeyCode)
    {
        InputSynth::shared().postKey(macKeyCode, true, 0);
        InputSynth::shared().postKey(macKeyCode, false, 0);
    }
};

} // namespace kestrune::test
