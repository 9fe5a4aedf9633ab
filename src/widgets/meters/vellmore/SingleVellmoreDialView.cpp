/*
 * Paints one complete dial from two cached layers with a moving needle between them. The back
 * layer holds the backlight, lamps and scale in window coordinates; the front holds glass, bezel
 * and caption in the dial's coordinates and covers the whole dial. The level moves the needle and
 * otherwise shows only through the peak lamp, so most level changes redraw neither layer. When the
 * front is not yet cached, its parts can be prepared by other threads while the calling thread
 * paints what lies beneath, and they must be finished before the front is put together.
 */
#include "widgets/meters/vellmore/SingleVellmoreDialView.h"

#include "paint/Effects.h"
#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "widgets/LayersAhead.h"
#include "widgets/meters/MeterSize.h"
#include "widgets/meters/PivotCap.h"
#include "widgets/meters/VUMeterNeedleModifier.h"
#include "widgets/meters/vellmore/LedIndicatorView.h"
#include "widgets/meters/vellmore/TaperedNeedleShape.h"
#include "widgets/meters/vellmore/VellmoreBacklights.h"
#include "widgets/meters/vellmore/VellmoreScaleCanvas.h"
#include "widgets/meters/vellmore/VellmoreThemedContainer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace kestrune {

using namespace paint;

// The window, arc and pivot come from the shared panel geometry; the rest is scaled here. Needle,
// cap and lamp sizes follow the window, while the caption follows the whole dial because it sits
// on the frame.
VellmoreDialGeometry vellmoreDialGeometry(QSizeF size)
{
    const double w = size.width(), h = size.height(), s = std::min(w, h);
    const VellmorePanelGeometry panel = vellmorePanelGeometry(size);
    VellmoreDialGeometry g;
    g.sideMargin = panel.sideInset;
    g.topInset = panel.topInset;
    g.bottomBand = panel.bottomBand;
    g.window = panel.window;
    const double W = g.window.width(), H = g.window.height();
    g.q = std::min(W, H);
    g.arcRadius = panel.backlight.radius;
    g.pivot = panel.backlight.pivot;
    // With H = 100 and a pivot at y = 140 this is (140 - 6) * 0.75 = 100.5, so an upright needle
    // ends at y = 39.5.
    g.needleLength = (g.pivot.y() - H * 0.06) * 0.75;
    g.needleBaseWidth = std::max(g.q * 0.016, 0.9);
    g.capGlowRadius = std::max(g.q * 0.055, 4.0);
    g.capDiameter = std::max(g.q * 0.09, 8.0);
    g.showsLamps = g.q >= 50;
    g.lampRowInset = std::max(W * 0.16, 20.0);
    g.lampRowCenter = QPointF(W * 0.5, H * 0.19);
    g.captionSize = std::max(s * 0.08, 7.5);
    // Halfway up the band beneath the window, so the caption moves with the band's height.
    g.captionCenter = QPointF(w * 0.5, h - g.bottomBand * 0.5);
    return g;
}

QString SingleVellmoreDialView::caption() const
{
    // An empty label with channelName "LEFT" and valueText "-3 dB" gives "LEFT  -3 dB". The result
    // is part of the front layer's key, so a value text that keeps changing makes a new front
    // layer at each change.
    QString text = label.isEmpty() ? channelName : label;
    if (!valueText.isEmpty())
        text += QStringLiteral("  ") + valueText;
    return text;
}

namespace {

// Backlight, lamps and scale: what lies under the needle, in window coordinates.
void paintBack(QPainter& p, const SingleVellmoreDialView& d, const VellmoreDialGeometry& g)
{
    const QSizeF win = g.window.size();
    if (d.isBlackTheme)
        BlackAluminumPanelBacklightView {win, g.pivot, g.arcRadius}.paint(p);
    else
        VellmoreVividBlueBacklightView {win, g.pivot, g.arcRadius}.paint(p);

    // The left lamp is passed a fixed true. The right one reads the level directly, which agrees
    // with the key's peak flag because this runs only when the lamps are shown.
    if (g.showsLamps)
        paintLedRow(p, {rgbF(0, 0.9, 0.3), d.leftPilotText, true}, {rgbF(1.0, 0.2, 0.1), d.rightPilotText, d.isPeakLit()},
                    win.width(), g.lampRowInset, g.lampRowCenter.y());

    VellmoreScaleCanvas {win,          g.pivot,
                         g.arcRadius,  d.channelName,
                         d.isSingle,   d.isBlackTheme,
                         d.scaleConfig.minAngle, d.scaleConfig.maxAngle,
                         standardVellmoreTicks()}
        .paint(p);
}

// Glass, glow, bezel with its caption, rim and shades: what lies over the
// needle, in the dial's coordinates.
std::vector<VellmorePanelPart> frontParts(const SingleVellmoreDialView& d, const VellmoreDialGeometry& g,
                                          LayerCache& cache)
{
    return vellmorePanelFrontParts(d.size, g.window, d.isBlackTheme, d.caption(), vellmorePanelLabelFont(g.captionSize),
                                   g.captionCenter, d.size.width(), cache);
}

void drawBackLayer(QPainter& p, const SingleVellmoreDialView& d, const VellmoreDialGeometry& g, bool peak,
                   LayerCache& cache)
{
    const QSizeF win = g.window.size();
    // The lamp texts and peak belong in the key because the lamps are baked into this layer. Other
    // changes of level leave the key as it was.
    const LayerKey key =
        LayerKey::of(QStringLiteral("vellmore.dial.back"), win, d.isBlackTheme, d.channelName, d.isSingle,
                     d.scaleConfig.minAngle, d.scaleConfig.maxAngle, d.leftPilotText, d.rightPilotText, peak);
    drawCachedLayer(p, key, QRectF(QPointF(0, 0), win), [&](QPainter& lp) { paintBack(lp, d, g); }, cache);
}

} // namespace

void SingleVellmoreDialView::paint(QPainter& p, NeedleAnimator& needle, LayerCache& cache) const
{
    if (!isDrawableSize(size))
        return;
    const VellmoreDialGeometry g = geometry();
    const QSizeF win = g.window.size();
    // False whenever the lamps are too small to show, so the level cannot then change the back
    // layer's key.
    const bool peak = g.showsLamps && isPeakLit();
    const PivotCap cap = vellmorePivotCap(g.pivot, g.capDiameter, g.capGlowRadius);
    const LayerKey frontKey = LayerKey::of(QStringLiteral("vellmore.dial.front"), size, isBlackTheme, caption());

    // The front's parts live only until the front is drawn from them.
    LayerCache partCache;
    // Declared before parts and ahead, and so destroyed after both, which matters because the
    // parts are built on this cache. It takes over the direct painting mode so that they are drawn
    // the same way as the rest.
    partCache.setPaintsDirectly(cache.paintsDirectly());
    const std::vector<VellmorePanelPart> parts = frontParts(*this, g, partCache);
    // Drawn cold, the front over the window waits for nothing: other cores
    // paint its parts at once while this one paints the backlight and the needle.
    const double dpr = painterPixelRatio(p);
    std::optional<LayersAhead> ahead;
    // Working ahead pays only if the front will be kept and is not there yet: a cache with no
    // room, direct painting or a front already found at this size and pixel ratio all skip it.
    if (cache.byteLimit() > 0 && !cache.paintsDirectly() && frontPartsMayGoAhead(p)
        && !cache.find(frontKey, size, dpr)) {
        ahead.emplace(dpr);
        for (const VellmorePanelPart& part : parts)
            ahead->add(part);
    }

    p.save();
    p.translate(g.window.topLeft());
    // From here to restore the origin is the window's top left corner, which is what the back
    // layer, needle and cap expect.
    drawBackLayer(p, *this, g, peak, cache);

    // What turns below the window is hidden by the bezel; cut it there so
    // small dials do not show it below their frame.
    p.setClipRect(QRectF(QPointF(0, 0), win), Qt::IntersectClip);
    drawVellmoreNeedle(p, needle, {needleAngle(), g.pivot, NeedleAnimator::kVUDuration},
                       {g.pivot, g.needleLength, g.needleBaseWidth}, QRectF(QPointF(0, 0), win), 2, cache);

    // Still under the window's clip, so a cap whose pivot lies below the window does not show on
    // the frame.
    cap.paintCached(p, cache);
    p.restore();

    // The tasks must be done before the same parts are drawn below and before the local partCache
    // and parts go out of scope.
    if (ahead)
        ahead->wait();
    // Comes after restore because the front is laid out in the dial's coordinates. The parts
    // overlap, so the loop keeps the order of the list.
    drawCachedLayer(p, frontKey, QRectF(QPointF(0, 0), size), [&](QPainter& lp) {
        for (const VellmorePanelPart& part : parts)
            part(lp);
    }, cache);
}

void SingleVellmoreDialView::paint(QPainter& p, FaceContext& ctx, const QString& element) const
{
    paint(p, ctx.state.needle(element), ctx.cache);
}

} // namespace kestrune
