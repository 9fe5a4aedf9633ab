#pragma once
// What the controls' tests share: a dark panel to put controls on, drawing
// at a device pixel ratio, and a fixture that drives the real X server.
#include "platform/InputSynth.h"
#include "support/ViewProbe.h"
#include "support/Wait.h"
#include "widgets/controls/ControlPalette.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace kestrune::test {

// A top-level panel in the settings' panel fill, the backdrop the controls
// are drawn over.
class DarkPanel : public QWidget {
public:
    explicit DarkPanel(QSize size = {400, 300})
    {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, controls::ControlPalette::panelBackground());
        setPalette(pal);
        setAutoFillBackground(true);
        resize(size);
    }
};

inline QColor panelColor() { return controls::ControlPalette::panelBackground(); }

// The widget drawn over the panel colour at a device pixel ratio; the image
// keeps the ratio, so points probe it in the widget's own coordinates
// through pixelAt.
inline QImage renderAt(QWidget& w, double dpr = 1)
{
    QApplication::processEvents();
    QImage img((QSizeF(w.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(panelColor());
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}
inline QColor pixelAt(const QImage& img, QPointF p)
{
    return img.pixelColor((p * img.devicePixelRatio()).toPoint());
}

// A private X server (started by the test program's main) with the real
// XTest input backend: the tests move the pointer, click, drag, turn the
// wheel and type as a user would.
class ControlsUnderXTest : public ::testing::Test {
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
