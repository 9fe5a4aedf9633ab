/*
 * Draws the shared parts of rack-style gauges: a bezel around clipped content, lamps with
 * captions, stencil labels, header and footer rows, and LED segments. The bezel and the lamps are
 * kept as cached layers, which can be painted on other cores beforehand and are then found under
 * the same keys. Layout helpers only compute rectangles, and the draw functions place text and
 * lamps by them. Segments are filled directly or in bands of rows, depending on the image and the
 * transform, and lit ones get a glow from a blurred copy of their own picture.
 */
#include "widgets/gauges/hardware/HardwareBezelView.h"

#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "paint/RowBands.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/LayersAhead.h"


#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrune {

using namespace paint;

HardwareBezelView::Geometry HardwareBezelView::geometry(QSizeF size, double cornerRadius)
{
    const double shortSide = std::min(size.width(), size.height());
    // A 300 by 200 frame with cornerRadius 18 keeps 18, as 0.12 * 200 = 24, and gets an inner
    // radius of 16.5. At 40 by 10 the cap of 1.2 is raised to 2 and the inner radius to 1.
    const double r = std::max(2.0, std::min(cornerRadius, 0.12 * shortSide));
    return {r, std::max(1.0, r - 1.5)};
}

// Paints from back to front: the dark panel, the content clipped to the inner outline, then the
// edges and glass over it. The content is called with rect in p's own coordinates, unlike the two
// cached layers, which start at (0, 0).
void HardwareBezelView::paint(QPainter& p, const QRectF& rect, const Content& content, LayerCache& cache) const
{
    if (rect.isEmpty())
        return;
    const Geometry g = geometry(rect.size(), cornerRadius);
    const QRectF local(QPointF(0, 0), rect.size());
    drawCachedLayer(p, LayerKey::of(QStringLiteral("hardware.bezel.panel"), g.radius), rect, [&](QPainter& lp) {
        lp.fillPath(continuousRoundedRect(local, g.radius), rgbF(0.05, 0.06, 0.08));
    }, cache);

    const QPainterPath inner = continuousRoundedRect(rect, g.innerRadius);
    if (content)
        withMask(p, inner, [&](QPainter& q) { content(q, rect); }, rect);

    paintFront(p, rect, cache);
}

// A layer painted ahead is of use only if the cache keeps it until the real draw, so a cache that
// paints directly or has no room gets none.
bool paintsAheadInto(const paint::LayerCache& cache)
{
    return LayersAhead::isEnabled() && !cache.paintsDirectly() && cache.byteLimit() > 0;
}

void HardwareBezelView::paintFront(QPainter& p, const QRectF& rect, LayerCache& cache) const
{
    const Geometry g = geometry(rect.size(), cornerRadius);
    const QRectF local(QPointF(0, 0), rect.size());
    // The edges straddle the outline, so the layer reaches past the frame.
    const double pad = 1;
    // The widest pen is 1.5, so 0.75 of it lies outside the outline, within the pad of 1.
    const QRectF edgeRect = rect.adjusted(-pad, -pad, pad, pad);
    drawCachedLayer(p, LayerKey::of(QStringLiteral("hardware.bezel.front"), g.radius, showGlass), edgeRect,
                    [&](QPainter& lp) {
        lp.translate(pad, pad);
        const QPainterPath outline = continuousRoundedRect(local, g.radius);
        // The wider dark stroke goes first. The narrower one covers its middle and leaves about
        // 0.15 of it showing along each side.
        lp.strokePath(outline, makePen(linearGradient(local, {0, 0}, {0, 1},
                                                      {{0, grey(0, 0.85)}, {0.5, grey(0, 0.4)}, {1, grey(1, 0.12)}}),
                                       1.5));
        lp.strokePath(outline, makePen(linearGradient(local, {0, 0}, {1, 1},
                                                      {{0, rgbF(0.35, 0.38, 0.44)},
                                                       {0.4, rgbF(0.20, 0.22, 0.26)},
                                                       {1, rgbF(0.11, 0.12, 0.15)}}),
                                       1.2));
        // The sheen fades to nothing at half the height. As showGlass changes the picture, it is
        // part of the layer's key.
        if (showGlass)
            lp.fillPath(continuousRoundedRect(local, g.innerRadius),
                        linearGradient(local, {0, 0}, {0, 1},
                                       {{0, grey(1, 0.08)}, {0.25, grey(1, 0.02)}, {0.5, grey(1, 0)}}));
    }, cache);
}

void HardwareBezelView::paintAhead(LayersAhead& ahead, const QRectF& rect, LayerCache& cache) const
{
    if (rect.isEmpty() || !paintsAheadInto(cache))
        return;
    // The work holds a pointer to this bezel and a reference to the cache, so both must live until
    // it has run. The rect is copied.
    ahead.add([this, rect, &cache](QPainter& q) { paintFront(q, rect, cache); });
}

QColor ledLampColor(LEDColor color)
{
    switch (color) {
    case LEDColor::green: return rgbF(0.2, 0.95, 0.4);
    case LEDColor::amber: return rgbF(1.0, 0.7, 0.1);
    case LEDColor::red: return rgbF(1.0, 0.2, 0.2);
    case LEDColor::cyan: return rgbF(0.2, 0.85, 1.0);
    }
    // Reached only by a value outside the four named colours.
    return Qt::white;
}

QFont PilotLEDIndicatorView::captionFont() const
{
    // The limit of 6 takes over for lamps smaller than 5.
    return font(FontDesign::Monospaced, std::max(1.2 * size, 6.0), FontWeight::Heavy);
}

QColor PilotLEDIndicatorView::captionColor() const
{
    return isOn ? withOpacity(ledLampColor(color), 0.9) : grey(1, 0.35);
}

// Gives the room paint() fills, without the glow, which reaches past it. With no label it is the
// housing's square; a label adds the gap and its text width, and the height grows to the line
// height if that is larger.
QSizeF PilotLEDIndicatorView::extent() const
{
    double w = housingDiameter(), h = housingDiameter();
    if (!label.isEmpty()) {
        const QFont f = captionFont();
        w += kGap + textWidth(f, label);
        h = std::max(h, lineHeight(f));
    }
    return {w, h};
}

void PilotLEDIndicatorView::paintLamp(QPainter& p, QPointF c, LayerCache& cache) const
{
    // Room for the glow, which a blur spreads about three radii.
    const double half = housingDiameter() / 2 + 2 * glowRadius() + 2;
    const QRectF area(c.x() - half, c.y() - half, 2 * half, 2 * half);
    // The key holds what the lamp's look depends on but neither its position nor its label, so
    // equal lamps in different places can share one layer.
    drawCachedLayer(p, LayerKey::of(QStringLiteral("hardware.lamp"), size, int(color), isOn), area, [&](QPainter& lp) {
        const QColor lamp = ledLampColor(color);
        // The lamp sits in the middle of its layer, whose origin is the corner of area.
        const QPointF lc(half, half);
        lp.setPen(Qt::NoPen);
        lp.setBrush(grey(0.12));
        lp.drawEllipse(lc, housingDiameter() / 2, housingDiameter() / 2);
        if (isOn) {
            withGlow(lp, withOpacity(lamp, 0.9), glowRadius(), [&](QPainter& q) {
                q.setPen(Qt::NoPen);
                q.setBrush(lamp);
                q.drawEllipse(lc, size / 2, size / 2);
            });
            lp.setPen(Qt::NoPen);
            lp.setBrush(grey(1, 0.7));
            lp.drawEllipse(lc, hotSpotDiameter() / 2, hotSpotDiameter() / 2);
        } else {
            // An unlit lamp keeps its colour as a faint disc of the same size, with no glow or hot
            // spot.
            lp.setBrush(withOpacity(lamp, 0.2));
            lp.drawEllipse(lc, size / 2, size / 2);
        }
    }, cache);
}

void PilotLEDIndicatorView::paint(QPainter& p, QPointF leftCentre, LayerCache& cache) const
{
    const QPointF c(leftCentre.x() + housingDiameter() / 2, leftCentre.y());
    paintLamp(p, c, cache);
    if (!label.isEmpty()) {
        const QFont f = captionFont();
        // The caption is placed by its middle, hence half its width after the housing and the gap.
        drawTextAt(p, label, f, QPointF(leftCentre.x() + housingDiameter() + kGap + textWidth(f, label) / 2, c.y()),
                   captionColor());
    }
}

void PilotLEDIndicatorView::paintAhead(LayersAhead& ahead, LayerCache& cache) const
{
    if (!paintsAheadInto(cache))
        return;
    // The lamp is copied, so the caller's may go away before the work runs, but the cache must
    // stay. The key holds no position, so painting about the origin will do.
    ahead.add([lamp = *this, &cache](QPainter& q) { lamp.paintLamp(q, {}, cache); });
}

// Lamps may be temporaries because each is copied into its work. The bezel is not copied and must
// live until the queued work is done.
void paintBezelAhead(LayersAhead& ahead, const HardwareBezelView& bezel, const QRectF& rect,
                     std::initializer_list<PilotLEDIndicatorView> lamps, LayerCache& cache)
{
    for (const PilotLEDIndicatorView& lamp : lamps)
        lamp.paintAhead(ahead, cache);
    bezel.paintAhead(ahead, rect, cache);
}

QFont StencilLabelView::font() const { return paint::font(FontDesign::Monospaced, size, FontWeight::Bold); }

QSizeF StencilLabelView::extent() const
{
    const QFont f = font();
    return {textWidth(f, text), lineHeight(f)};
}

void StencilLabelView::paint(QPainter& p, QPointF centre, std::optional<double> maxWidth) const
{
    // A room of zero, below zero or NaN draws nothing, which is how a header with no space left
    // drops its caption.
    if (text.isEmpty() || (maxWidth && !(*maxWidth > 0)))
        return;
    const QFont f = font();
    double width = textWidth(f, text) + 1;
    // Without maxWidth the label takes its measured width. A tighter room narrows it, and the
    // label is left out if even its shortened form does not fit.
    if (maxWidth && *maxWidth < width) {
        width = *maxWidth;
        // An ellipsis wider than the room would spill over the neighbours.
        if (textWidth(f, elided(f, text, width)) > width + 0.01)
            return;
    }
    TextStyle style(f, color, Qt::AlignCenter);
    style.shadows = {Shadow {Qt::black, 1, {0, 1}}};
    const double h = lineHeight(f);
    drawLine(p, QRectF(centre.x() - width / 2, centre.y() - h / 2, width, h), text, style);
}

HeaderRow HeaderRow::layout(double left, double right, double firstWidth, double lastWidth)
{
    // The middle item is centred between its neighbours and not in the row. From 0 to 200 with
    // widths 50 and 30 the free span is 50 to 170, so the centre is 110, and the width is 120 less
    // two spacings, never below 0.
    const double firstEnd = left + firstWidth, lastStart = right - lastWidth;
    return {left, (firstEnd + lastStart) / 2, std::max(0.0, lastStart - firstEnd - 2 * kSpacing), lastStart};
}

RackPanelRows RackPanelRows::layout(const QRectF& rect, QPointF headerInset, double headerHeight, double gap,
                                    double middleHeight, double footerHeight)
{
    // The three rows are centred as one block, with the header's inset above and 6 below. In a
    // rect from 0 to 100 with inset 6, header 14, gap 8, middle 30 and footer 12, the block is 84
    // high and starts at 8. The header then spans 14 to 28, the middle 36 to 66 and the footer 74
    // to 86.
    const double block = (headerInset.y() + headerHeight) + gap + middleHeight + gap + (footerHeight + 6);
    const double top = rect.center().y() - block / 2;
    RackPanelRows rows;
    rows.header = QRectF(rect.left() + headerInset.x(), top + headerInset.y(), rect.width() - 2 * headerInset.x(),
                         headerHeight);
    rows.middle = QRectF(rect.left() + 8, rows.header.bottom() + gap, rect.width() - 16, middleHeight);
    rows.footer = QRectF(rect.left() + 8, rows.middle.bottom() + gap, rect.width() - 16, footerHeight);
    return rows;
}

void drawRackHeader(QPainter& p, const QRectF& row, const PilotLEDIndicatorView& lamp,
                    const StencilLabelView& caption, const QString& figure, const QFont& figureFont,
                    const QColor& figureColour, LayerCache& cache)
{
    // The figure is measured first because its width decides where the caption's room ends. It is
    // then drawn flush with the row's right end.
    const double fw = textWidth(figureFont, figure);
    const double y = row.center().y();
    const HeaderRow place = HeaderRow::layout(row.left(), row.right(), lamp.extent().width(), fw);
    lamp.paint(p, QPointF(place.leftX, y), cache);
    caption.paint(p, QPointF(place.centreX, y), place.middleWidth);
    drawTextAt(p, figure, figureFont, QPointF(place.rightX + fw / 2, y), figureColour);
}

void drawRackFooter(QPainter& p, const QRectF& row, const QString& text, const QFont& font, const QColor& colour,
                    const QString& plate, const QFont& plateFont, const QColor& plateColour)
{
    const double plateW = textWidth(plateFont, plate);
    drawTextAt(p, plate, plateFont, QPointF(row.right() - plateW / 2, row.center().y()), plateColour);
    // The plate keeps its full width and the text gets what remains. The lower limit of 0 stops a
    // wide plate from giving a negative width.
    drawLine(p, QRectF(row.left(), row.top(), std::max(0.0, row.width() - plateW - HeaderRow::kSpacing), row.height()),
             text, TextStyle(font, colour, Qt::AlignLeft | Qt::AlignVCenter));
}

namespace {

// Below this many pixels the hand-offs cost more than the bands save.
constexpr qint64 kBandMinPixels = 160 * 160;
constexpr int kSegmentBands = 4;

// Fills each segment's rounded rect as p.fillPath would, pixel for pixel.
// Up to two hundred small fills cost more in setting up than in pixels, so
// on a large enough image they are shared out in bands of rows side by side
// on the pool, each band filling only the segments that reach its rows.
void fillSegments(QPainter& p, const std::vector<const LedSegment*>& segments, double cornerRadius,
                  const std::function<QColor(const LedSegment&)>& colour)
{
    // Fills the segments that touch the given span of y, ends included. An infinite span takes
    // them all.
    auto fillAll = [&](QPainter& q, double top, double bottom) {
        q.setPen(Qt::NoPen);
        for (const LedSegment* s : segments)
            if (s->rect.bottom() >= top && s->rect.top() <= bottom)
                q.fillPath(continuousRoundedRect(s->rect, cornerRadius), colour(*s));
    };
    const double inf = std::numeric_limits<double>::infinity();
    QImage* image = paint::unclippedImageOf(p);
    const QTransform t = p.worldTransform();
    // Bands need a plain image and a transform that only moves and scales, since rows are turned
    // into y by dy and m22 alone. A flipped axis would swap top and bottom. An image of 200 by 100
    // has 20000 pixels, below the limit of 25600, and is filled in one go.
    if (!image || image->format() != QImage::Format_ARGB32_Premultiplied || t.type() > QTransform::TxScale
        || !(t.m22() > 0) || qint64(image->width()) * image->height() < kBandMinPixels) {
        fillAll(p, -inf, inf);
        return;
    }
    const double dpr = image->devicePixelRatio();
    const int h = image->height();
    const std::vector<int> tops = paint::bandTops(h, dpr, kSegmentBands);
    if (tops.empty()) {
        fillAll(p, -inf, inf);
        return;
    }
    const paint::BandState state = paint::BandState::of(p);
    // A band's rows in p's coordinates, a pixel wider each way for the
    // antialiased edges.
    auto logicalY = [&](int row) { return (row / dpr - t.dy()) / t.m22(); };
    const double slack = 1.0 / (dpr * t.m22());
    // A segment that crosses a band's edge is filled by both bands. Bands run at the same time, so
    // colour must be callable from several threads at once.
    auto paintBand = [&](size_t b) {
        const double top = logicalY(tops[b]) - slack, bottom = logicalY(tops[b + 1]) + slack;
        paint::paintRows(*image, tops[b], tops[b + 1], state, [&](QPainter& q) { fillAll(q, top, bottom); });
    };
    // The entries of tops are the edges of the bands, so there is one band fewer than entries.
    paintSideBySide(dpr, tops.size() - 1, paintBand);
}

} // namespace

void drawDarkSegments(QPainter& p, const std::vector<LedSegment>& segments, double cornerRadius)
{
    // The pointers lead into the caller's vector, which stays unchanged during the call.
    std::vector<const LedSegment*> unlit;
    for (const LedSegment& s : segments)
        if (!s.lit)
            unlit.push_back(&s);
    const QColor dark = grey(1, 0.06);
    fillSegments(p, unlit, cornerRadius, [&](const LedSegment&) { return dark; });
}

void drawLitSegments(QPainter& p, const std::vector<LedSegment>& segments, double cornerRadius, double glowOpacity)
{
    QRectF litBounds;
    std::vector<const LedSegment*> lit;
    for (const LedSegment& s : segments) {
        if (s.lit) {
            litBounds |= s.rect;
            lit.push_back(&s);
        }
    }
    // With nothing lit there is no picture and no glow to draw.
    if (litBounds.isEmpty())
        return;
    const auto drawLit = [&](QPainter& q) {
        fillSegments(q, lit, cornerRadius, [](const LedSegment& s) { return s.color; });
    };
    // The glow is cast by the lit segments drawn once into a layer, and that
    // same layer is their picture.
    constexpr double kGlowRadius = 2;
    const QTransform& t = p.worldTransform();
    // The square root of the determinant's size is the mean scale, whatever the rotation. At a
    // uniform scale of 2 the pad is ceil(2 * 2 * 1.5) + 1 = 7.
    const double scale = std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
    // As far as the blur spreads, so the glow is not cut off.
    const double pad = std::ceil(kGlowRadius * scale * 1.5) + 1;
    // The negated test sends zero, negative and NaN opacities this way.
    if (!(glowOpacity > 0)) {
        withOwnGlow(p, kGlowRadius, glowOpacity, drawLit, litBounds);
        return;
    }
    Layer content = Layer::over(p, litBounds, pad);
    if (content.isEmpty())
        return;
    content.paint(drawLit);
    // The blur changes the layer it is called on, so it works on a copy. The sharp content is
    // drawn last, over its own glow.
    Layer glow = content;
    glow.blur(kGlowRadius);
    glow.drawInto(p, QPainter::CompositionMode_SourceOver, {}, std::min(glowOpacity, 1.0));
    content.drawInto(p);
}

void drawLedSegments(QPainter& p, const std::vector<LedSegment>& segments, double cornerRadius, double glowOpacity)
{
    // The dark segments go first so that the glow of lit ones falls over their unlit neighbours.
    drawDarkSegments(p, segments, cornerRadius);
    drawLitSegments(p, segments, cornerRadius, glowOpacity);
}

std::vector<QRectF> equalCells(const QRectF& rect, int count, double gap)
{
    std::vector<QRectF> cells;
    if (count <= 0)
        return cells;
    // A width of 100 with 4 cells and a gap of 4 gives (100 - 12) / 4 = 22, with cells starting at
    // 0, 26, 52 and 78. When the gaps alone fill the rect, the cells get width 0 but their number
    // stays the same.
    const double w = std::max(0.0, (rect.width() - gap * (count - 1)) / count);
    cells.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        cells.emplace_back(rect.left() + i * (w + gap), rect.top(), w, rect.height());
    return cells;
}

} // namespace kestrune
