// A fill in bands of rows must leave exactly the pixels one fill leaves: at
// fractional ratios, at offsets that split rows, over what is already drawn,
// and where it falls back to one fill.
#include "paint/Canvas.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "widgets/gauges/looks/BandedFill.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace kestrune;

namespace {

// Sixteen overlapping arcs stroked into one outline: many contours per row,
// shared edge pixels between neighbours.
QPainterPath manyArcs(QPointF c)
{
    QPainterPath arcs;
    for (int i = 0; i < 16; ++i) {
        const double r = 55 - 2.4 * i;
        QPainterPath arc;
        arc.arcMoveTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 180);
        arc.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 180, -(40 + 19.0 * i));
        arcs.addPath(arc);
    }
    return paint::strokeOutline(arcs, paint::makePen(QColor(200, 40, 90), 3.2, Qt::RoundCap));
}

QImage draw(double ratio, const std::function<void(QPainter&)>& setUp, bool banded)
{
    QImage img(QSize(int(std::ceil(130 * ratio)), int(std::ceil(130 * ratio))), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(ratio);
    img.fill(QColor(20, 30, 40));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, 40, 130, 13), QColor(0, 120, 255, 160));
    setUp(p);
    const QPainterPath path = manyArcs({62, 63});
    const QBrush brush(QColor(255, 150, 0, 200));
    if (banded)
        fillInBands(p, path, brush);
    else
        p.fillPath(path, brush);
    return img;
}

// Pixels the orange arcs tint (the ground and the blue bar are not red).
int reddish(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qRed(img.pixel(x, y)) > 100;
    return n;
}

} // namespace

TEST(BandedFill, LeavesThePixelsOfOneFill)
{
    const struct {
        const char* name;
        double ratio;
        std::function<void(QPainter&)> setUp;
    } cases[] = {
        {"ratio 1", 1, [](QPainter&) {}},
        {"ratio 2", 2, [](QPainter&) {}},
        {"ratio 1.5 at a fractional offset", 1.5, [](QPainter& p) { p.translate(0.37, 3.71); }},
        {"scaled, part off the image's top", 2, [](QPainter& p) { p.translate(-4, -21.3); p.scale(1.1, 1.1); }},
        {"see-through", 2, [](QPainter& p) { p.setOpacity(0.45); }},
        {"another composition", 1.5, [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Plus); }},
        {"clipped: one fill", 2, [](QPainter& p) { p.setClipRect(QRectF(10.5, 8.25, 90, 70)); }},
        {"turned: one fill", 2, [](QPainter& p) { p.translate(65, 65); p.rotate(17); p.translate(-65, -65); }},
    };
    for (const auto& c : cases) {
        const QImage banded = draw(c.ratio, c.setUp, true), once = draw(c.ratio, c.setUp, false);
        EXPECT_GT(reddish(once), 400 * c.ratio * c.ratio) << c.name << ": the arcs show";
        EXPECT_EQ(paint::test::maxDifference(banded, once), 0) << c.name;
    }
}

TEST(BandedFill, DrawsOnOtherDevicesAsOneFill)
{
    QPixmap pixmap(120, 120);
    pixmap.fill(Qt::black);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    fillInBands(p, manyArcs({60, 60}), QColor(255, 150, 0));
    p.end();
    EXPECT_GT(reddish(pixmap.toImage()), 400);
}
