#include "paint/Canvas.h"
#include "widgets/meters/vellmore/VellmoreWindowShading.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace kestrune;

// The window's shades are cut to it by masking only the edge pixels that
// fall between pixels; a clip that cuts nothing sends them through one
// mask over the whole window, the picture they must match exactly, also
// where two cut edges meet in a corner pixel.
TEST(VellmoreWindowShading, EdgeMaskedShadesMatchOneWholeMask)
{
    for (const QRectF window : {QRectF(10, 12, 120, 80), QRectF(10.3, 11.7, 120.4, 80.55), QRectF(4.5, 3.25, 9.6, 7.3)})
        for (const double ratio : {1.0, 1.5, 2.0}) {
            const VellmoreWindowShading shading = VellmoreWindowShading::panel(window, 0);
            const int w = int(window.right()) + 8, h = int(window.bottom()) + 8;
            const QImage edges = paint::test::render(w, h, [&](QPainter& p) { shading.paint(p); }, ratio);
            const QImage whole = paint::test::render(w, h, [&](QPainter& p) {
                p.setClipRect(QRectF(-100, -100, 1000, 1000));
                shading.paint(p);
            }, ratio);
            int differing = 0;
            for (int y = 0; y < edges.height(); ++y)
                for (int x = 0; x < edges.width(); ++x)
                    differing += edges.pixel(x, y) != whole.pixel(x, y);
            EXPECT_EQ(differing, 0) << window.x() << "," << window.y() << " " << window.width() << " x "
                                    << window.height() << " at ratio " << ratio;
        }
}
