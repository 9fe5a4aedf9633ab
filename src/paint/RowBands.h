#pragma once
#include <vector>
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <functional>

namespace kestrune::paint {

// x * a / 255 on each channel of a premultiplied pixel, rounded as Qt's
// raster engine rounds it: for blending straight into a band's pixels. P
// may be a vector of pixels (and A of levels), for eight at a time.
template <class P, class A>
inline P byteMul(P x, A a)
{
    P t = (x & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return x | t;
}

// The image p paints straight onto, when it is a QImage and p clips
// nothing; null otherwise (a band's painter could not carry the clip).
QImage* unclippedImageOf(QPainter& p);

// What a band's painter takes over from the painter it stands in for,
// read once, so bands may be painted on other threads.
struct BandState {
    QTransform world;
    QPainter::RenderHints hints;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    double opacity = 1;
    static BandState of(const QPainter& p);
};

// Paints fn through a painter of its own that sees rows [top, bottom) of
// image, the very buffer its painter paints into, in state with the
// transform moved up by top rows: the same pixels as painted there at once.
void paintRows(QImage& image, int top, int bottom, const BandState& state, const std::function<void(QPainter&)>& fn);

// The first row at or after row whose offset in points is a whole number
// of quarter points, so a band's painter moves the content by an amount
// that scales to whole rows exactly; -1 if none is near.
int exactBandRow(int row, double dpr);
// The first row of each of up to bands bands of an image height rows tall,
// each starting on an exact row, then height; empty when it splits into
// fewer than two.
std::vector<int> bandTops(int height, double dpr, int bands);

} // namespace kestrune::paint
