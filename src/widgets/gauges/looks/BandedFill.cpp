#include "widgets/gauges/looks/BandedFill.h"

#include "paint/RowBands.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kestrune {

namespace {

// The image p paints on, when its clip changes none of the pixels of
// device (device pixels): it has none, or one upright rectangle that holds
// device with a pixel to spare (a widget's box round what it fills).
QImage* imageClearOfClip(QPainter& p, const QRect& device)
{
    QPaintDevice* d = p.device();
    if (!d || d->devType() != QInternal::Image)
        return nullptr;
    if (p.hasClipping()) {
        const QTransform t = p.deviceTransform();
        if (t.type() > QTransform::TxScale)
            return nullptr;
        // The bounds first: the region of a shaped clip costs more to make.
        const QRectF clip = t.mapRect(p.clipBoundingRect());
        if (!clip.adjusted(1, 1, -1, -1).contains(QRectF(device)) || p.clipRegion().rectCount() != 1)
            return nullptr;
    }
    return static_cast<QImage*>(d);
}

} // namespace

void fillInBands(QPainter& p, const QPainterPath& path, const QBrush& brush)
{
    constexpr int kRows = 32;
    const QTransform t = p.deviceTransform();
    const QRect area = t.mapRect(path.boundingRect()).toAlignedRect();
    QImage* image = imageClearOfClip(p, area.adjusted(-1, -1, 1, 1));
    if (!image || t.type() > QTransform::TxScale || area.height() <= kRows) {
        p.fillPath(path, brush);
        return;
    }
    const int top = std::max(0, area.top()), bottom = std::min(image->height(), area.bottom() + 1);
    const paint::BandState state = paint::BandState::of(p);
    for (int y = top; y < bottom; y += kRows)
        paint::paintRows(*image, y, std::min(y + kRows, bottom), state, [&](QPainter& bp) { bp.fillPath(path, brush); });
}

namespace {

struct Point {
    double x, y;
};

// std::floor and std::ceil for values well inside int's range, inline: the
// library calls cost more than the arithmetic of an edge's row.
inline int floorInt(double v)
{
    const int i = int(v);
    return i - (v < i);
}
inline int ceilInt(double v)
{
    const int i = int(v);
    return i + (v > i);
}

// The outline as the raster engine sees it: curves cut into lines where a
// chord lies within a quarter pixel of its control points (at most 2^9
// pieces), split halfway each time, in the path's own coordinates; then
// every point moved onto the device and rounded to 1/64 pixel.
class Outline {
public:
    Outline(const QTransform& t)
        : t_(t)
    {
        const double scale = std::max(std::abs(t.m11()), std::abs(t.m22()));
        threshold_ = scale == 0 ? 0.25 : 0.25 / scale;
    }

    void moveTo(Point p)
    {
        close();
        start_ = last_ = p;
        open_ = true;
        points_.push_back(device(p));
        contourStarts_.push_back(points_.size() - 1);
    }
    void lineTo(Point p)
    {
        points_.push_back(device(p));
        last_ = p;
    }
    void curveTo(Point c1, Point c2, Point e)
    {
        struct Bezier {
            double x1, y1, x2, y2, x3, y3, x4, y4;
        };
        Bezier stack[10];
        int levels[10];
        stack[0] = {last_.x, last_.y, c1.x, c1.y, c2.x, c2.y, e.x, e.y};
        levels[0] = 9;
        int top = 0;
        while (top >= 0) {
            Bezier* b = &stack[top];
            const double dy = b->y4 - b->y1, dx = b->x4 - b->x1;
            double l = std::abs(dx) + std::abs(dy), d;
            if (l > 1) {
                d = std::abs(dx * (b->y1 - b->y2) - dy * (b->x1 - b->x2))
                    + std::abs(dx * (b->y1 - b->y3) - dy * (b->x1 - b->x3));
            } else {
                d = std::abs(b->x1 - b->x2) + std::abs(b->y1 - b->y2) + std::abs(b->x1 - b->x3)
                    + std::abs(b->y1 - b->y3);
                l = 1;
            }
            if (d < threshold_ * l || levels[top] == 0) {
                points_.push_back(device({b->x4, b->y4}));
                --top;
                continue;
            }
            // The first half goes on top, the second stays below it.
            Bezier& first = stack[top + 1];
            Bezier& second = *b;
            const double cx = (b->x2 + b->x3) * .5, cy = (b->y2 + b->y3) * .5;
            first.x1 = b->x1;
            first.y1 = b->y1;
            first.x2 = (b->x1 + b->x2) * .5;
            first.y2 = (b->y1 + b->y2) * .5;
            const double sx3 = (b->x3 + b->x4) * .5, sy3 = (b->y3 + b->y4) * .5;
            first.x3 = (first.x2 + cx) * .5;
            first.y3 = (first.y2 + cy) * .5;
            const double sx2 = (sx3 + cx) * .5, sy2 = (sy3 + cy) * .5;
            first.x4 = (first.x3 + sx2) * .5;
            first.y4 = (first.y3 + sy2) * .5;
            second.x1 = first.x4;
            second.y1 = first.y4;
            second.x2 = sx2;
            second.y2 = sy2;
            second.x3 = sx3;
            second.y3 = sy3;
            levels[top + 1] = --levels[top];
            ++top;
        }
        last_ = e;
    }
    void close()
    {
        if (open_ && (last_.x != start_.x || last_.y != start_.y))
            lineTo(start_);
        open_ = false;
    }

    const std::vector<Point>& points() const { return points_; }
    const std::vector<size_t>& contourStarts() const { return contourStarts_; }

private:
    Point device(Point p) const
    {
        const double x = t_.m11() * p.x + t_.dx(), y = t_.m22() * p.y + t_.dy();
        auto fixed = [](double v) {
            v *= 64;
            return double(v >= 0 ? int(v + 0.5) : int(v - 0.5)) / 64;
        };
        return {fixed(x), fixed(y)};
    }

    QTransform t_;
    double threshold_ = 0.25;
    Point start_ {}, last_ {};
    bool open_ = false;
    std::vector<Point> points_;
    std::vector<size_t> contourStarts_;
};

// Signed covered area per pixel, accumulated edge by edge: after a running
// sum along a row, each pixel holds the area its contours enclose there
// (counted once per winding).
class AreaPlane {
public:
    // Over a buffer this thread keeps (and leaves cleared): a face fills
    // several of these, and fresh pages for each cost more than the fill.
    AreaPlane(int left, int top, int width, int height)
        : left_(left)
        , top_(top)
        , width_(width + 3)
        , height_(height)
        , first_(size_t(height), width_)
        , last_(size_t(height), -1)
    {
        const size_t n = size_t(width_) * size_t(height);
        if (n <= kKept) {
            thread_local std::vector<double> kept;
            if (kept.size() < n)
                kept.resize(n, 0.0);
            cells_ = kept.data();
        } else {
            own_.assign(n, 0.0);
            cells_ = own_.data();
        }
    }

    void line(Point a, Point b)
    {
        double x0 = a.x - left_ + 1, y0 = a.y - top_, x1 = b.x - left_ + 1, y1 = b.y - top_;
        if (y0 == y1)
            return;
        double dir = 1;
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
            dir = -1;
        }
        const double dxdy = (x1 - x0) / (y1 - y0);
        const int first = std::max(0, floorInt(y0)), last = std::min(height_, ceilInt(y1));
        for (int y = first; y < last; ++y) {
            const double ya = std::max(double(y), y0), yb = std::min(double(y + 1), y1);
            const double dy = yb - ya, d = dy * dir;
            const double xa = x0 + (ya - y0) * dxdy, xb = x0 + (yb - y0) * dxdy;
            double* row = &cells_[size_t(y) * size_t(width_)];
            int& first = first_[size_t(y)];
            int& last = last_[size_t(y)];
            const double lo = std::min(xa, xb), hi = std::max(xa, xb);
            const int loCell = floorInt(lo);
            if (hi <= loCell + 1) {
                // Within one column: what lies right of the edge there, and all the rest further right.
                const double mid = 0.5 * (xa + xb) - loCell;
                add(row, loCell, d * (1 - mid));
                add(row, loCell + 1, d * mid);
                first = std::min(first, std::clamp(loCell, 0, width_ - 1));
                last = std::max(last, std::clamp(loCell + 1, 0, width_ - 1));
                continue;
            }
            const int hiCell = ceilInt(hi);
            const double s = 1 / (hi - lo);
            const double f0 = lo - loCell, f1 = hi - hiCell + 1;
            const double a0 = 0.5 * s * (1 - f0) * (1 - f0), am = 0.5 * s * f1 * f1;
            add(row, loCell, d * a0);
            if (hiCell == loCell + 2) {
                add(row, loCell + 1, d * (1 - a0 - am));
            } else {
                const double a1 = s * (1.5 - f0);
                add(row, loCell + 1, d * (a1 - a0));
                for (int x = loCell + 2; x < hiCell - 1; ++x)
                    add(row, x, d * s);
                const double a2 = a1 + (hiCell - loCell - 3) * s;
                add(row, hiCell - 1, d * (1 - a2 - am));
            }
            add(row, hiCell, d * am);
            first = std::min(first, std::clamp(loCell, 0, width_ - 1));
            last = std::max(last, std::clamp(hiCell, 0, width_ - 1));
        }
    }

    int left() const { return left_ - 1; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Row y's cells, and the first and last any edge touched (first > last: none).
    double* row(int y) { return &cells_[size_t(y) * size_t(width_)]; }
    int first(int y) const { return first_[size_t(y)]; }
    int last(int y) const { return last_[size_t(y)]; }

private:
    static constexpr size_t kKept = size_t(1) << 18;
    void add(double* row, int x, double v) const { row[std::clamp(x, 0, width_ - 1)] += v; }

    int left_, top_, width_, height_;
    std::vector<int> first_, last_;
    std::vector<double> own_;
    double* cells_ = nullptr;
};

using paint::byteMul;

} // namespace

void fillSolid(QPainter& p, const QPainterPath& path, const QColor& color)
{
    if (path.isEmpty() || !color.isValid())
        return;
    const QTransform t = p.deviceTransform();
    const QRect bounds = t.type() <= QTransform::TxScale
        ? t.mapRect(path.controlPointRect()).toAlignedRect().adjusted(-1, -1, 1, 1) : QRect();
    QImage* image = bounds.isValid() ? imageClearOfClip(p, bounds) : nullptr;
    const bool plain = image && t.type() <= QTransform::TxScale && p.opacity() >= 1
        && p.compositionMode() == QPainter::CompositionMode_SourceOver && p.testRenderHint(QPainter::Antialiasing)
        && image->format() == QImage::Format_ARGB32_Premultiplied;
    const QRect device = plain ? bounds : QRect();
    // Far off the image the raster engine clips the outline first: leave that to it.
    const QRect reach = plain ? image->rect().adjusted(-64, -64, 64, 64) : QRect();
    if (!plain || !reach.contains(device)) {
        fillInBands(p, path, color);
        return;
    }
    const QRect rows = device & image->rect();
    if (rows.isEmpty() || color.alpha() == 0)
        return;

    Outline outline(t);
    for (int i = 0, n = path.elementCount(); i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            if (i + 1 < n)
                outline.moveTo({e.x, e.y});
            break;
        case QPainterPath::LineToElement:
            outline.lineTo({e.x, e.y});
            break;
        case QPainterPath::CurveToElement:
            if (i + 2 < n) {
                const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
                outline.curveTo({e.x, e.y}, {c2.x, c2.y}, {end.x, end.y});
            }
            i += 2;
            break;
        default:
            break;
        }
    }
    outline.close();

    AreaPlane plane(device.left(), rows.top(), device.width(), rows.height());
    const std::vector<Point>& points = outline.points();
    const std::vector<size_t>& starts = outline.contourStarts();
    for (size_t c = 0; c < starts.size(); ++c) {
        const size_t from = starts[c], to = c + 1 < starts.size() ? starts[c + 1] : points.size();
        for (size_t k = from; k + 1 < to; ++k)
            plane.line(points[k], points[k + 1]);
        if (to > from + 1)
            plane.line(points[to - 1], points[from]); // contours close themselves
    }

    const bool evenOdd = path.fillRule() == Qt::OddEvenFill;
    const uint32_t premultiplied = qPremultiply(color.rgba());
    uint32_t tinted[256];
    for (uint32_t a = 0; a < 256; ++a)
        tinted[a] = byteMul(premultiplied, a);
    const int imageWidth = image->width(), left = plane.left();
    for (int y = 0; y < plane.height(); ++y) {
        double* cells = plane.row(y);
        // Not scanLine(): p is painting on this very buffer, which must not detach.
        auto* out = reinterpret_cast<uint32_t*>(const_cast<uchar*>(image->constScanLine(plane.top() + y)));
        // Each cell read once and cleared for the next fill; past the last
        // one an edge touched, the row's contours have all closed. Cells
        // left of the image still count towards the sum.
        const int first = plane.first(y), last = plane.last(y);
        const int from = std::max(first, -left), to = std::min(last, imageWidth - 1 - left);
        double sum = 0;
        for (int c = first; c < std::min(from, last + 1); ++c) {
            sum += cells[c];
            cells[c] = 0;
        }
        for (int c = from; c <= to; ++c) {
            sum += cells[c];
            cells[c] = 0;
            // The area in 1/256 of a pixel, floored as the rasteriser shifts
            // its exact sum (a hair's slack for the rounding of this one).
            int coverage = std::abs(floorInt(sum * 256 + 1e-3));
            if (evenOdd) {
                coverage &= 511;
                if (coverage > 256)
                    coverage = 512 - coverage;
            }
            if (coverage <= 0)
                continue;
            const uint32_t s = tinted[std::min(coverage, 255)];
            uint32_t& d = out[left + c];
            d = (s >> 24) == 255 ? s : s + byteMul(d, 255 - (s >> 24));
        }
        for (int c = std::max(first, to + 1); c <= last; ++c)
            cells[c] = 0;
    }
}

} // namespace kestrune
