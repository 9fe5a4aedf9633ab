#pragma once
// What the controls' tests share: a dark panel to put controls on, drawing
// at a device pixel ratio, and a fixture that drives the real X server.
#include "support/UnderXFixture.h"
#include "support/ViewProbe.h"
#include "support/Wait.h"
#include "widgets/controls/ControlPalette.h"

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

// The controls under a private X server, driven through XTest.
using ControlsUnderXTest = UnderXTest;

} // namespace kestrune::test
