/*
 * Draws a panel meter for one reading: a value along the scale becomes a needle angle and an alert
 * state, with the reading's text in the corner. The free functions work out positions from the
 * window's size alone, so scale, score and needle agree on one pivot. paint hands the container a
 * callback, and paintFace then draws from back to front: cached lamps and scale, score, needle,
 * cap. The moving angle is kept outside the view in the NeedleAnimator, so a view can be rebuilt
 * for each paint without losing the motion.
 */
#include "widgets/meters/vellmore/SystemMonitorVellmoreMeterView.h"

#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "paint/TextLayout.h"
#include "widgets/meters/MeterSize.h"
#include "widgets/meters/PivotCap.h"
#include "widgets/meters/VUMeterNeedleModifier.h"
#include "widgets/meters/vellmore/LedIndicatorView.h"
#include "widgets/meters/vellmore/TaperedNeedleShape.h"
#include "widgets/meters/vellmore/VellmoreThemedContainer.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;

// Each minimum keeps its part visible in a small window. For 200 x 100, m is 100: the needle's
// base is 1.6 wide, the cap would be 4.5 and is held at 5, the lamps sit 32 in at y = 19, and the
// score keeps 14 from the right and 6 from the bottom.
VellmoreMeterFaceGeometry vellmoreMeterFaceGeometry(QSizeF window)
{
    const double w = window.width(), h = window.height();
    const VellmoreNeedleArc arc = vellmoreNeedleArc(window);
    VellmoreMeterFaceGeometry g;
    g.m = std::min(w, h);
    g.arcRadius = arc.radius;
    g.pivot = arc.pivot;
    // Three quarters of the way from the pivot to a level 6 % below the top. With h = 100 and a
    // pivot at y = 110, below the window, that is 104 x 0.75 = 78, so the upright tip stands at y
    // = 32.
    g.needleLength = (g.pivot.y() - 0.06 * h) * 0.75;
    g.needleBaseWidth = std::max(g.m * 0.016, 0.9);
    g.capDiameter = std::max(g.m * 0.045, 5.0);
    g.lampRowInset = std::max(0.16 * w, 20.0);
    g.lampRowCenterY = 0.19 * h;
    g.scoreTrailing = std::max(0.07 * w, 8.0);
    g.scoreBottom = std::max(0.06 * h, 5.0);
    return g;
}

double vellmoreMeterNeedleAngle(double value)
{
    // The order of the tests matters: NaN fails value < 1 and lands on 45, whereas std::max would
    // pass it on as an angle. 0.25 gives 22.5 - 45 = -22.5.
    return value < 1 ? std::max(value, 0.0) * 90 - 45 : 45;
}

bool vellmoreMeterIsAlert(double value, InstrumentScaleType scaleType)
{
    // Both comparisons are strict, so exactly 0.2 or 0.8 raises no alert, and neither does NaN.
    if (scaleType == InstrumentScaleType::wifiDbm || scaleType == InstrumentScaleType::batteryPercentage)
        return value < 0.2;
    return value > 0.8;
}

bool vellmoreMeterShowsLamps(double m, const MonitorItemGaugeStyle& style)
{
    return style.showPilotLedsInVl && m >= 50;
}

bool SystemMonitorVellmoreMeterView::isBlackTheme() const { return isVellmoreBlackTheme(theme); }

QSizeF SystemMonitorVellmoreMeterView::windowSize() const { return vellmorePanelGeometry(size).window.size(); }

InstrumentVellmoreScaleCanvas SystemMonitorVellmoreMeterView::scale(QSizeF window) const
{
    const VellmoreMeterFaceGeometry g = vellmoreMeterFaceGeometry(window);
    // The sweep of -45 to 45 has to equal what vellmoreMeterNeedleAngle returns for 0 and 1, or
    // the needle would point beside the marks.
    return {window, g.pivot, g.arcRadius, isBlackTheme(), style.scaleType, -45, 45};
}

QFont SystemMonitorVellmoreMeterView::scoreFont(QSizeF window) const
{
    const double m = std::min(window.width(), window.height());
    // The floor applies after the style's factor, so no factor takes the score below 8.5. At
    // factor 1, m = 150 gives 18, while m = 60 gives 7.2 and is raised to 8.5.
    return font(FontDesign::Monospaced, std::max(m * 0.12 * style.vlScoreFontScale, 8.5), FontWeight::Medium);
}

QRectF SystemMonitorVellmoreMeterView::scoreBox(QSizeF window) const
{
    const VellmoreMeterFaceGeometry g = vellmoreMeterFaceGeometry(window);
    // A positive vlScoreOffsetY moves the score down: in a 200 x 100 window an offset of 2 puts
    // the bottom edge at 100 - (6 - 2) = 96.
    return {0, 0, window.width() - g.scoreTrailing, window.height() - (g.scoreBottom - style.vlScoreOffsetY)};
}

namespace {

// Lamps and scale: what lies under the needle and changes only with the
// window, the look, the scale and the lamps' state.
void paintBack(QPainter& p, const SystemMonitorVellmoreMeterView& v, QSizeF window,
               const VellmoreMeterFaceGeometry& g, bool lamps, bool alert)
{
    // RUN is passed a constant true, so ALERT is the one lamp whose state can change the cached
    // picture.
    if (lamps)
        paintLedRow(p, {rgbF(0.0, 0.9, 0.3), QStringLiteral("RUN"), true},
                    {rgbF(1.0, 0.2, 0.1), QStringLiteral("ALERT"), alert}, window.width(), g.lampRowInset,
                    g.lampRowCenterY);
    v.scale(window).paint(p);
}

void paintFace(QPainter& p, const SystemMonitorVellmoreMeterView& v, QSizeF window, NeedleAnimator& needle,
               LayerCache& cache)
{
    const VellmoreMeterFaceGeometry g = vellmoreMeterFaceGeometry(window);
    const QRectF frame(QPointF(0, 0), window);
    const bool lamps = vellmoreMeterShowsLamps(g.m, v.style);
    // Forced to false while the lamps are hidden; otherwise crossing the alert threshold would
    // make a second cached layer with the same picture.
    const bool alert = lamps && v.isAlert();
    // The key has to name whatever paintBack draws from. g follows from window and needs no entry,
    // but a new style setting used there must be added here, or an outdated layer would be shown.
    const LayerKey key = LayerKey::of(QStringLiteral("vellmore.monitor.back"), window, v.isBlackTheme(),
                                      v.style.scaleType, lamps, alert);
    drawCachedLayer(p, key, frame, [&](QPainter& lp) { paintBack(lp, v, window, g, lamps, alert); }, cache);

    if (v.showsScore()) {
        TextStyle score(v.scoreFont(window), withOpacity(Qt::white, v.style.vlScoreOpacity),
                        Qt::AlignRight | Qt::AlignBottom);
        // The corner right of the pivot is the score's: a long figure
        // shrinks, then is cut short, rather than run across the scale.
        score.minimumScale = 0.5;
        QRectF corner = v.scoreBox(window);
        // Limiting the left edge to the right one keeps the box from getting a negative width when
        // the pivot lies further right than the score's margin.
        corner.setLeft(std::min(corner.right(), g.pivot.x()));
        drawLine(p, corner, v.text, score);
    }

    // Painted after the score, so the needle passes over the figure, and before the cap, which
    // hides its base.
    drawVellmoreNeedle(p, needle, {v.needleAngle(), g.pivot, v.interval}, {g.pivot, g.needleLength, g.needleBaseWidth},
                       frame, 2, cache);

    PivotCap cap;
    cap.center = g.pivot;
    cap.diameter = g.capDiameter;
    cap.gradientRadius = g.capDiameter / 2;
    // Two equal stops make the cap a flat dark disc instead of a dome.
    cap.stops = {{0, grey(0.08)}, {1, grey(0.08)}};
    cap.shadow = Shadow {Qt::transparent, 0, {}};
    cap.paintCached(p, cache);
}

// The meter of a row-2 record, centred where the widget paints it.
class VellmoreMeterFace : public WidgetFace {
public:
    explicit VellmoreMeterFace(SystemMonitorVellmoreMeterView view)
        : view_(std::move(view))
    {
    }
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override
    {
        // The view's own size counts, not the rectangle's: a 100 x 100 meter in a 300 x 200
        // rectangle at the origin starts at (100, 50).
        const QSizeF s = view_.size;
        if (!isDrawableSize(s))
            return;
        p.save();
        p.translate(rect.center() - QPointF(s.width() / 2, s.height() / 2));
        view_.paint(p, ctx);
        p.restore();
    }

private:
    SystemMonitorVellmoreMeterView view_;
};

} // namespace

void SystemMonitorVellmoreMeterView::paint(QPainter& p, NeedleAnimator& needle, LayerCache& cache) const
{
    if (!isDrawableSize(size))
        return;
    // The callback holds needle and cache by reference, which works because the container is a
    // temporary painted within this call.
    VellmoreThemedContainer {isBlackTheme(), label, size, [&](QPainter& q, QSizeF window) {
        paintFace(q, *this, window, needle, cache);
    }}.paint(p, cache);
}

void SystemMonitorVellmoreMeterView::paint(QPainter& p, FaceContext& ctx, const QString& element) const
{
    paint(p, ctx.state.needle(element), ctx.cache);
}

std::unique_ptr<WidgetFace> makeVellmoreMeter(const BrandMeterInputs& in)
{
    // The values fill the view's members in declaration order. text, label and theme are all
    // strings, so swapping those fields in the struct would still compile and show the wrong one.
    return std::make_unique<VellmoreMeterFace>(
        SystemMonitorVellmoreMeterView {in.value, in.text, in.label, in.theme, in.style, in.size, in.interval});
}

} // namespace kestrune
