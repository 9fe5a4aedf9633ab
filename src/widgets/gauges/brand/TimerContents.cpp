/*
 * Turns a number of seconds into three strings and lays them out as debossed lines for two brand
 * faces. Each paint builds its stack anew from elapsed and draws it through the caller's cache.
 * Sizes follow the window's height or the dial's radius, with lower limits that keep small gauges
 * readable. The dial also carries a fixed name, which may be painted on another core and is laid
 * on after the figures.
 */
#include "widgets/gauges/brand/TimerContents.h"

#include "core/CFormat.h"
#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "widgets/gauges/brand/BrandTheme.h"
#include "widgets/gauges/brand/PaintInParts.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;

TimerFigures TimerFigures::of(double elapsed)
{
    if (!std::isfinite(elapsed) || elapsed < 0)
        elapsed = 0;
    // For 3725.678 the total is 3725, which gives hours 01 and main 02:05, and the fraction 0.678
    // gives 67 hundredths, cut off and not rounded.
    const long long total = truncatedInt64(elapsed);
    const int hundredths = int((elapsed - std::trunc(elapsed)) * 100);
    return {cFormat("%02lld", total / 3600), cFormat("%02d:%02d", int(total % 3600 / 60), int(total % 60)),
            cFormat("%02d", std::clamp(hundredths, 0, 99))};
}

QColor VellmoreTimerContent::baseColor() const { return vellmoreFigureColor(isBlackTheme); }

DebossedStack VellmoreTimerContent::stack() const
{
    const double h = size.height();
    const TimerFigures f = TimerFigures::of(elapsed);
    const QColor base = baseColor();
    // The limit of 4 takes over below a height of 50. The hours take the tuck with a plus sign and
    // the hundredths with a minus sign.
    const double tuck = std::max(0.08 * h, 4.0);
    auto type = [](double points) { return font(FontDesign::Default, points, FontWeight::Medium); };
    DebossedStack s;
    s.lines = {
        {f.hours, type(std::max(0.27 * h, 12.0)), 1, tuck, 0, 0, brandDeboss(base, DebossSize::Small)},
        {f.main, type(std::max(0.38 * h, 15.0)), 0.75, 0, 0, 1, brandDeboss(base, DebossSize::Large)},
        {f.hundredths, type(std::max(0.27 * h, 12.0)), 1, -tuck, 0, 0, brandDeboss(base, DebossSize::Small)},
    };
    return s;
}

QPointF VellmoreTimerContent::stackCenter() const
{
    return {size.width() / 2, size.height() / 2 + std::max(0.04 * size.height(), 2.0)};
}

void VellmoreTimerContent::paint(QPainter& p, LayerCache& cache) const
{
    stack().paint(p, stackCenter(), size.width(), &cache);
}

QColor BrennhaltTimerContent::digitColor() const { return brennhaltFigureColor(isSilver); }

DebossedStack BrennhaltTimerContent::stack() const
{
    const double r = meterDiameter / 2;
    const TimerFigures f = TimerFigures::of(elapsed);
    const QColor c = digitColor();
    auto type = [](double points, FontWeight weight) { return font(FontDesign::Serif, points, weight); };
    DebossedStack s;
    s.lines = {
        {f.hours, type(std::max(0.3 * r, 13.0), FontWeight::Bold), 1, 0, 0, 0, brandDeboss(c, DebossSize::Small)},
        {f.main, type(std::max(0.36 * r, 14.0), FontWeight::Black), 0.75, 0, -std::max(0.015 * r, 1.0), 0,
         brandDeboss(c, DebossSize::Large)},
        {f.hundredths, type(std::max(0.3 * r, 13.0), FontWeight::Bold), 1, 0, 0, 0,
         brandDeboss(c, DebossSize::Small)},
    };
    return s;
}

QPointF BrennhaltTimerContent::stackCenter() const
{
    const double r = meterDiameter / 2;
    // At r = 50 the silver face lifts the stack by 2.75 and the black one by 4.
    const double lift = isSilver ? std::max(0.055 * r, 2.5) : std::max(0.08 * r, 3.5);
    return {r, r - lift};
}

CurvedTextAlongBottomArc BrennhaltTimerContent::name() const
{
    const double r = meterDiameter / 2;
    return brennhaltDialLegend(kVexorTimerName, r, std::max(0.2 * r, 9.5), isSilver ? 10.0 : 10.8, isSilver);
}

void BrennhaltTimerContent::paint(QPainter& p, LayerCache& cache) const
{
    const double d = meterDiameter;
    if (!(d > 0) || !std::isfinite(d))
        return;
    const CurvedTextAlongBottomArc arc = name();
    // The name's text is fixed and its other measures follow from these two values, so the
    // diameter and the face are enough for the key.
    const LayerKey key = LayerKey::of(QStringLiteral("brennhalt.timer.name"), d, isSilver);
    const QRectF face(0, 0, d, d);
    auto drawName = [&](QPainter& q) { drawAlignedCachedLayer(q, key, face, [&](QPainter& r) { arc.paint(r); }, cache); };
    // The name holds no figure: drawn cold, another core paints it while
    // this one lays out and paints the figures.
    AlignedLayersAhead ahead(p, cache);
    if (ahead.wants(key, face))
        ahead.add(drawName);
    stack().paint(p, stackCenter(), d, &cache);
    // Without this wait the draw below could miss a layer still being painted and paint it a
    // second time.
    ahead.wait();
    drawName(p);
}

} // namespace kestrune
