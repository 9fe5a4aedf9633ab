/*
 * Lets an image be painted in horizontal bands: bandTops picks the starting rows, BandState copies
 * the painter's settings, and paintRows wraps a band's rows in a QImage without copying pixels and
 * runs the drawing on it.
 */
#include "paint/RowBands.h"

#include <cmath>

namespace kestrune::paint {

QImage* unclippedImageOf(QPainter& p)
{
    QPaintDevice* device = p.device();
    if (!device || device->devType() != QInternal::Image || p.hasClipping())
        return nullptr;
    return static_cast<QImage*>(device);
}

BandState BandState::of(const QPainter& p)
{
    return {p.worldTransform(), p.renderHints(), p.compositionMode(), p.opacity()};
}

void paintRows(QImage& image, int top, int bottom, const BandState& state, const std::function<void(QPainter&)>& fn)
{
    if (bottom <= top)
        return;
    const double dpr = image.devicePixelRatio();
    // Not scanLine(): the image's painter is painting on this very buffer,
    // which must not detach.
    uchar* row = const_cast<uchar*>(image.constScanLine(top));
    QImage band(row, image.width(), bottom - top, image.bytesPerLine(), image.format());
    band.setDevicePixelRatio(dpr);
    QPainter q(&band);
    q.setRenderHints(state.hints);
    q.setCompositionMode(state.mode);
    q.setOpacity(state.opacity);
    // The shift comes after the world transform and is in points: at a ratio of 2, top row 100
    // moves the content up by 50.
    q.setWorldTransform(state.world * QTransform::fromTranslate(0, -top / dpr));
    fn(q);
}

int exactBandRow(int row, double dpr)
{
    // At a ratio of 1.5, row 100 is 66.67 points and 101 is 67.33; 102 gives exactly 68 and is
    // returned.
    for (int r = row; r < row + 16; ++r) {
        const double points = r / dpr;
        if (points * dpr == r && std::round(points * 4) == points * 4)
            return r;
    }
    return -1;
}

std::vector<int> bandTops(int height, double dpr, int bands)
{
    std::vector<int> tops {0};
    for (int b = 1; b < bands; ++b) {
        const int row = exactBandRow(height * b / bands, dpr);
        // Drops a -1 as well as a row already used.
        if (row > tops.back() && row < height)
            tops.push_back(row);
    }
    if (tops.size() < 2)
        return {};
    tops.push_back(height);
    return tops;
}

} // namespace kestrune::paint
