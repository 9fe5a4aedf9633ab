#include "widgets/meters/brennhalt/BrennhaltBezelFlutedNotchesView.h"

#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "widgets/meters/brennhalt/BrennhaltPartSupport.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;

double BrennhaltBezelFlutedNotchesView::halfLength() const { return std::max(0.22 * thickness, 1.2); }

double BrennhaltBezelFlutedNotchesView::alongRim() const { return std::max(0.045 * diameter, 2.5); }

QPointF BrennhaltBezelFlutedNotchesView::center(int i) const
{
    const double r = radius();
    return polarPoint({r, r}, r, angle(i));
}

double BrennhaltBezelFlutedNotchesView::overhang() const
{
    return std::hypot(halfLength(), alongRim() / 2);
}

void BrennhaltBezelFlutedNotchesView::paint(QPainter& p) const
{
    if (!brennhalt::drawable(diameter) || !std::isfinite(thickness))
        return;
    const double w = halfLength(), h = alongRim();
    // Before the turn the notch's 2w side lies along x, so the turn by its
    // angle lays that side along the radius; the gradient is in its own frame.
    const QRectF notch(-w, -h / 2, 2 * w, h);
    const QPainterPath shape = continuousRoundedRect(notch, std::min(2 * w, h) / 2);
    const QLinearGradient fill = linearGradient(notch, {0, 0}, {1, 1},
                                                {{0.00, rgbF(0, 0, 0, 0.85)}, {0.35, grey(0.35)},
                                                 {0.85, grey(1.0)}, {1.00, rgbF(1, 1, 1, 0.98)}});
    for (int i = 0; i < kCount; ++i) {
        p.save();
        p.translate(center(i));
        p.rotate(angle(i));
        p.fillPath(shape, fill);
        p.restore();
    }
}

} // namespace kestrune
