/*
 * Lays out the brand clocks' text as stacks of debossed lines, the date above the time, and paints
 * them. UnifiedClockTexts makes the two strings from a moment and a time zone. Each content type
 * sizes its lines from its own height or radius, with lower bounds that keep small clocks
 * readable. The stack is built anew for each painting, so it follows the current fields.
 */
#include "widgets/gauges/brand/ClockContents.h"

#include "paint/Fonts.h"
#include "widgets/clocks/ClockTime.h"
#include "widgets/gauges/brand/BrandTheme.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;

namespace {

QFont tracked(QFont f, double tracking)
{
    // Absolute spacing is a fixed distance in pixels and does not grow with the type size.
    f.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return f;
}

} // namespace

UnifiedClockTexts UnifiedClockTexts::of(const QDateTime& moment, const std::optional<QString>& timezoneId)
{
    const ClockTime t(moment, timezoneId);
    return {t.text(QStringLiteral("HH:mm")), t.upperText(QStringLiteral("MMM d"))};
}

DebossedStack VellmoreClockContent::stack() const
{
    // At a height of 100 the date is 18 and the time 40. At 30 the products are 5.4 and 12, so the
    // floors of 8 and 16 apply.
    const double h = size.height();
    const QColor base = vellmoreFigureColor(isBlackTheme);
    auto type = [](double points) { return font(FontDesign::Default, points, FontWeight::Medium); };
    DebossedStack s;
    s.spacing = std::max(0.015 * h, 1.0);
    s.lines = {
        {dateString, tracked(type(std::max(0.18 * h, 8.0)), 1.2), 0.75, std::max(0.045 * h, 2.5), 0, 0,
         brandDeboss(base, DebossSize::Date)},
        {timeString, type(std::max(0.4 * h, 16.0)), 0.7, 0, 0, 0, brandDeboss(base, DebossSize::Large)},
    };
    return s;
}

QPointF VellmoreClockContent::stackCenter() const
{
    // The centre lies slightly below the middle: at a height of 100 it is at 54.
    return {size.width() / 2, size.height() / 2 + std::max(0.04 * size.height(), 2.0)};
}

// The stack is centred, so this leaves 4 free on either side.
double VellmoreClockContent::stackWidth() const { return size.width() - 8; }

void VellmoreClockContent::paint(QPainter& p, LayerCache& cache) const
{
    stack().paint(p, stackCenter(), stackWidth(), &cache);
}

DebossedStack BrennhaltClockContent::stack() const
{
    // Sizes follow the radius: a diameter of 100 gives a date of 9 and a time of 20. The floors
    // take over below a radius of about 44 for the date and 40 for the time.
    const double r = meterDiameter / 2;
    const QColor c = brennhaltFigureColor(isSilver);
    auto type = [](double points, double tracking) {
        return tracked(font(FontDesign::Serif, points, FontWeight::Bold), tracking);
    };
    DebossedStack s;
    s.spacing = std::max(0.025 * r, 1.5);
    s.lines = {
        {dateString, type(std::max(0.18 * r, 8.0), 1.5), 0.75, 0, 0, 0, brandDeboss(c, DebossSize::Date)},
        {timeString, type(std::max(0.4 * r, 16.0), 0), 0.75, 0, 0, 0, brandDeboss(c, DebossSize::Large)},
    };
    // Without a code no third line is added, as an empty one would still be part of the stack.
    if (!airportCode.isEmpty())
        s.lines.push_back(
            {airportCode, type(std::max(0.18 * r, 8.0), 1.8), 0.75, 0, 0, 0, brandDeboss(c, DebossSize::Date)});
    return s;
}

void BrennhaltClockContent::paint(QPainter& p, LayerCache& cache) const
{
    const double d = meterDiameter;
    // Written as !(d > 0) so that NaN is caught too; d <= 0 would let it through.
    if (!(d > 0) || !std::isfinite(d))
        return;
    stack().paint(p, QPointF(d / 2, d / 2), d, &cache);
}

} // namespace kestrune
