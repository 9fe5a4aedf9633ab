// A fill in bands of rows must leave exactly the pixels one fill leaves: at
// fractional ratios, at offsets that split rows, over what is already drawn,
// and where it falls back to one fill. The solid fill that sums coverage
// itself must stay within a level or two of one fill, seams included.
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
        // Radii fall from 55 to 19 in steps of 2.4 while the pen is 3.2 wide, so neighbouring
        // strokes overlap by 0.8 and share the partly covered pixels along their edges.
        const double r = 55 - 2.4 * i;
        QPainterPath arc;
        arc.arcMoveTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 180);
        // The sweep is clockwise from the left and grows from 40 degrees to 325, so the number of
        // outlines a row crosses changes from top to bottom.
        arc.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 180, -(40 + 19.0 * i));
        arcs.addPath(arc);
    }
    return paint::strokeOutline(arcs, paint::makePen(QColor(200, 40, 90), 3.2, Qt::RoundCap));
}

// Once is QPainter's own fill and serves as the reference; Banded and Solid name the two functions
// compared with it.
enum class Fill { Once, Banded, Solid };

// Paints the same ground, bar and painter state whichever fill is asked for, so a difference
// between two results with equal arguments can come from the fill alone.
QImage draw(double ratio, const std::function<void(QPainter&)>& setUp, Fill fill,
            const QPainterPath& path = manyArcs({62, 63}), QColor color = QColor(255, 150, 0, 200))
{
    QImage img(QSize(int(std::ceil(130 * ratio)), int(std::ceil(130 * ratio))), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(ratio);
    img.fill(QColor(20, 30, 40));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The bar goes down before setUp runs, so offsets, clips and opacity leave it alone. It gives
    // the fill a second ground to blend with, and at ratio 1.5 its lower edge falls at 79.5,
    // halfway through a pixel row.
    p.fillRect(QRectF(0, 40, 130, 13), QColor(0, 120, 255, 160));
    setUp(p);
    switch (fill) {
    case Fill::Once:
        p.fillPath(path, color);
        break;
    case Fill::Banded:
        fillInBands(p, path, color);
        break;
    case Fill::Solid:
        fillSolid(p, path, color);
        break;
    }
    return img;
}

// Pixels the orange arcs tint (the ground and the blue bar are not red).
int reddish(const QImage& img)
{
    // The ground has red 20 and the bar lowers that to about 7, while the default orange at alpha
    // 200 reaches about 204. At opacity 0.45 it is near 103 on the bare ground, just over the
    // limit, and below it on the bar.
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
        {"inside a widget's box", 1.5, [](QPainter& p) { p.setClipRect(QRectF(0.5, 0.25, 129, 129.5)); }},
        {"turned: one fill", 2, [](QPainter& p) { p.translate(65, 65); p.rotate(17); p.translate(-65, -65); }},
    };
    for (const auto& c : cases) {
        const QImage banded = draw(c.ratio, c.setUp, Fill::Banded), once = draw(c.ratio, c.setUp, Fill::Once);
        // Two images without arcs would also be equal, so this first proves that something was
        // drawn. The limit grows with the pixel count: 400 at ratio 1, 900 at 1.5 and 1600 at 2.
        EXPECT_GT(reddish(once), 400 * c.ratio * c.ratio) << c.name << ": the arcs show";
        EXPECT_EQ(paint::test::maxDifference(banded, once), 0) << c.name;
    }
}

TEST(BandedFill, DrawsOnOtherDevicesAsOneFill)
{
    // A pixmap may be stored differently from the ARGB images above, so this checks that both
    // functions put the shape on it, not that the pixels are equal.
    for (const bool solid : {false, true}) {
        QPixmap pixmap(120, 120);
        pixmap.fill(Qt::black);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        if (solid)
            fillSolid(p, manyArcs({60, 60}), QColor(255, 150, 0));
        else
            fillInBands(p, manyArcs({60, 60}), QColor(255, 150, 0));
        // Painting has to end before the pixmap is read back as an image.
        p.end();
        EXPECT_GT(reddish(pixmap.toImage()), 400) << (solid ? "solid" : "banded");
    }
}

TEST(SolidFill, StaysWithinALevelOrTwoOfOneFill)
{
    // The fractional radii make both edges of the ring cut through pixels, and the hole needs
    // inner coverage to be taken away again.
    QPainterPath ring = paint::cutOut(paint::circle({60, 60}, 50.3), paint::circle({60, 60}, 31.7));
    QPainterPath slanted;
    slanted.moveTo(10.3, 10.7);
    slanted.lineTo(118.2, 30.1);
    slanted.lineTo(80.77, 121.4);
    slanted.lineTo(20.1, 90.9);
    slanted.closeSubpath();
    // Turns the other way round: the covered area comes out negative.
    const QPainterPath backwards = QTransform::fromScale(-1, 1).translate(-130, 0).map(slanted);
    const struct {
        const char* name;
        double ratio;
        std::function<void(QPainter&)> setUp;
        QPainterPath path;
        QColor color;
    } cases[] = {
        {"overlapping arcs, ratio 1", 1, [](QPainter&) {}, manyArcs({62, 63}), QColor(255, 150, 0, 200)},
        {"overlapping arcs, ratio 2, opaque", 2, [](QPainter&) {}, manyArcs({62, 63}), QColor(25, 255, 77)},
        {"overlapping arcs, ratio 1.5, fractional offset", 1.5, [](QPainter& p) { p.translate(0.37, 3.71); },
         manyArcs({62, 63}), QColor(255, 150, 0, 200)},
        {"scaled, part off the image", 2, [](QPainter& p) { p.translate(-14, -21.3); p.scale(1.1, 1.1); },
         manyArcs({62, 63}), QColor(255, 150, 0)},
        {"even-odd ring", 1.5, [](QPainter&) {}, ring, QColor(0, 200, 255, 90)},
        {"lines only", 2, [](QPainter&) {}, slanted, QColor(255, 150, 0)},
        {"turning the other way", 1, [](QPainter&) {}, backwards, QColor(255, 150, 0)},
        {"inside a widget's box", 2, [](QPainter& p) { p.translate(0.37, 0); p.setClipRect(QRectF(0.5, 0.25, 128, 129.5)); },
         manyArcs({62, 63}), QColor(255, 150, 0, 200)},
    };
    for (const auto& c : cases) {
        const QImage solid = draw(c.ratio, c.setUp, Fill::Solid, c.path, c.color);
        const QImage once = draw(c.ratio, c.setUp, Fill::Once, c.path, c.color);
        // The cyan ring and the green arcs add too little red for reddish() to count them, so
        // litPixels() has to carry the check in those cases.
        EXPECT_GT(reddish(once) + paint::test::litPixels(once), 400 * c.ratio * c.ratio) << c.name;
        // Coverage summed separately may round differently from QPainter's, hence a tolerance of 2
        // here where the banded fill must match exactly.
        EXPECT_LE(paint::test::maxDifference(solid, once), 2) << c.name;
    }
}

TEST(SolidFill, TakesTheBandsWhereItCannotSumItself)
{
    // States in which the solid fill hands over. The round clip encloses the arcs and still
    // counts, so it is not enough that a clip cuts nothing off. The last case stretches the arcs
    // to about -268 to 412 across, well past both sides of the canvas.
    const struct {
        const char* name;
        std::function<void(QPainter&)> setUp;
    } cases[] = {
        {"see-through", [](QPainter& p) { p.setOpacity(0.45); }},
        {"another composition", [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Plus); }},
        {"clipped", [](QPainter& p) { p.setClipRect(QRectF(10.5, 8.25, 90, 70)); }},
        {"clipped to a round shape round it", [](QPainter& p) { p.setClipPath(paint::circle({65, 65}, 66)); }},
        {"turned", [](QPainter& p) { p.translate(65, 65); p.rotate(17); p.translate(-65, -65); }},
        {"far off the image", [](QPainter& p) { p.translate(-300, 0); p.scale(6, 1); }},
    };
    // The limit is 0 here, not 2: the result has to be the plain fill's own pixels, as the banded
    // fill leaves them.
    for (const auto& c : cases)
        EXPECT_EQ(paint::test::maxDifference(draw(2, c.setUp, Fill::Solid), draw(2, c.setUp, Fill::Once)), 0) << c.name;
}
