// LED segments are filled in bands of rows side by side; the picture must be
// the one a fill per segment leaves, wherever a band's edge cuts a segment.
#include "paint/Canvas.h"
#include "paint/Shapes.h"
#include "widgets/LayersAhead.h"
#include "widgets/gauges/hardware/HardwareBezelView.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace kestrune;

namespace {

// Sixteen columns of twelve segments, lit up to a different height in each,
// over a whole 120-point face, so every band border crosses segments.
std::vector<LedSegment> grid()
{
    std::vector<LedSegment> out;
    for (int col = 0; col < 16; ++col)
        for (int row = 0; row < 12; ++row)
            out.push_back({QRectF(4.3 + col * 7.05, 110.7 - (row + 1) * 8.43, 5.4, 7.1),
                           row > 9 ? QColor(255, 50, 50) : QColor(50, 240, 100), row < (col * 5) % 13});
    return out;
}

QImage draw(double ratio, const std::function<void(QPainter&)>& setUp, bool perSegment)
{
    QImage img(QSize(int(std::ceil(120 * ratio)), int(std::ceil(120 * ratio))), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(ratio);
    img.fill(QColor(10, 12, 16));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    setUp(p);
    const std::vector<LedSegment> segments = grid();
    if (perSegment) {
        for (const LedSegment& s : segments)
            p.fillPath(paint::continuousRoundedRect(s.rect, 1), s.lit ? s.color : QColor::fromRgbF(1, 1, 1, 0.06));
    } else {
        // No glow: the segments alone, straight on the painter.
        drawLedSegments(p, segments, 1, 0);
    }
    return img;
}

} // namespace

TEST(LedSegments, LeaveThePixelsOfAFillPerSegment)
{
    const struct {
        const char* name;
        double ratio;
        std::function<void(QPainter&)> setUp;
    } cases[] = {
        {"ratio 1", 1, [](QPainter&) {}},
        {"ratio 2", 2, [](QPainter&) {}},
        {"ratio 1.5", 1.5, [](QPainter&) {}},
        {"ratio 2 at a fractional offset", 2, [](QPainter& p) { p.translate(0.37, -3.71); }},
        {"scaled", 2, [](QPainter& p) { p.scale(1.1, 0.93); }},
        {"clipped", 2, [](QPainter& p) { p.setClipRect(QRectF(10.5, 8.25, 90, 70)); }},
        {"turned", 2, [](QPainter& p) { p.translate(60, 60); p.rotate(11); p.translate(-60, -60); }},
    };
    for (const bool ahead : {true, false}) {
        LayersAhead::setEnabled(ahead);
        for (const auto& c : cases) {
            const QImage banded = draw(c.ratio, c.setUp, false), once = draw(c.ratio, c.setUp, true);
            EXPECT_EQ(paint::test::maxDifference(banded, once), 0) << c.name << (ahead ? "" : ", bands in turn");
        }
    }
    LayersAhead::setEnabled(true);
}
