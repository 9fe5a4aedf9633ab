/*
 * Draws a digital clock in one of ten looks, chosen by the format name. paint rejects unusable
 * rectangles, then lookLayers picks the look's method, which has clockColumn build the date, time,
 * seconds and optional zone code as a measured column and draws it centred on the rectangle with
 * its own paint and effects; the standard look may add a label on top. paintCached runs the same
 * paint into a cached image, so whatever changes the picture has to be part of layerKey.
 */
#include "widgets/clocks/digital/DigitalClockView.h"

#include "core/TimeZones.h"
#include "paint/Effects.h"
#include "paint/Gradients.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"

#include <QHash>
#include <QTimeZone>
#include <array>
#include <cmath>

namespace kestrune {

using namespace paint;

namespace {

constexpr std::array<ZoneCodeRow, 9> kDigitalClockCodes {{
    {"Asia/Tokyo", "TYO"},
    {"America/New_York", "NYC"},
    {"Europe/London", "LON"},
    {"Europe/Paris", "PAR"},
    {"Asia/Dubai", "DXB"},
    {"America/Los_Angeles", "LAX"},
    {"Asia/Singapore", "SIN"},
    {"Australia/Sydney", "SYD"},
    {"Asia/Hong_Kong", "HKG"},
}};

} // namespace

ZoneCodeTable digitalClockZoneCodes() { return kDigitalClockCodes; }

double ClockColumn::Row::height() const { return marginAbove + lineHeight(font) + marginBelow; }

// The spacing is negative, so neighbouring rows overlap: at size 100 each gap is -4 points. The
// box is as wide as the widest text and as high as all rows and gaps together.
ClockColumn::ClockColumn(std::vector<Row> rows, double size)
    : rows_(std::move(rows))
    , spacing_(-0.04 * size)
{
    double w = 0, h = 0;
    for (const Row& r : rows_) {
        w = std::max(w, textWidth(r.font, r.text));
        h += r.height();
    }
    // n rows have n - 1 gaps. The test also keeps the unsigned size() - 1 from wrapping round for
    // an empty column.
    if (!rows_.empty())
        h += spacing_ * double(rows_.size() - 1);
    box_ = QSizeF(w, h);
}

// Needs at least one row, which draw's loop ensures. Two rows of line height 10 and 30 without
// margins and with spacing -4 make a box 36 high; about centre 0 it starts at -18, so the first
// row's centre is -18 + 5 = -13, and the second row starts at -12 with its centre at 3.
QPointF ClockColumn::rowCenter(size_t i, QPointF center) const
{
    double y = center.y() - box_.height() / 2;
    for (size_t k = 0; k < i && k < rows_.size(); ++k)
        y += rows_[k].height() + spacing_;
    const Row& r = rows_[std::min(i, rows_.size() - 1)];
    // The text is centred in its line box, not in the row, so unequal margins shift it.
    return {center.x(), y + r.marginAbove + lineHeight(r.font) / 2};
}

void ClockColumn::draw(QPainter& p, QPointF center, const QBrush& paint) const
{
    // Each row's opacity is multiplied with the one the painter came with, not with the previous
    // row's: a 0.6 row under a painter at 0.5 is drawn at 0.3. The incoming value is put back at
    // the end.
    const double opacity = p.opacity();
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& r = rows_[i];
        p.setOpacity(opacity * r.opacity);
        // A row's glyphs stand apart: filled apart, the same pixels at a
        // fraction of one fill's cost.
        fillPath(p, textPath(r.text, r.font, rowCenter(i, center)), paint);
    }
    p.setOpacity(opacity);
}

// Names match exactly, letter case included; an empty or unknown format gets StandardLed.
DigitalClockLook DigitalClockView::lookFor(const QString& format)
{
    using L = DigitalClockLook;
    static const QHash<QString, L> byName {
        {QStringLiteral("digital2"), L::Cyberpunk},    {QStringLiteral("digital3"), L::Minimalist},
        {QStringLiteral("digital4"), L::RetroLcd},     {QStringLiteral("digital5"), L::FlipClock},
        {QStringLiteral("digital6"), L::Synthwave},    {QStringLiteral("digital7"), L::DotMatrix},
        {QStringLiteral("digital8"), L::GoldElegance}, {QStringLiteral("digital9"), L::HolographicBlue},
        {QStringLiteral("digital10"), L::CrtMonospace},
    };
    return byName.value(format, L::StandardLed);
}

QString DigitalClockView::dateString() const { return time().upperText(QStringLiteral("MMM d")); }

QString DigitalClockView::timeString(const QString& pattern) const { return time().text(pattern); }

// An empty result means clockTexts leaves out the zone row. That is so for an absent zone, for the
// computer's own zone, where a code would tell nothing new, and for a name that is no time zone.
// "Local" and "UTC" pass without the check against known identifiers.
QString DigitalClockView::zoneAbbreviation() const
{
    if (!timezoneId || timezoneId->isEmpty())
        return {};
    const QString& id = *timezoneId;
    if (id.toUtf8() == QTimeZone::systemTimeZoneId())
        return {};
    if (id != u"Local" && id != u"UTC" && !isTimeZoneId(id))
        return {};
    return zoneCode(id, digitalClockZoneCodes(), ZoneCodeFallback::None);
}

std::vector<ClockColumn::Row> DigitalClockView::clockTexts(double size, FontWeight weight, FontDesign design) const
{
    // Font sizes and margins are fractions of size, so the column scales as a whole: at size 100
    // the fonts are 11, 28 and 16 points.
    std::vector<ClockColumn::Row> rows {
        {dateString(), font(design, 0.11 * size, weight), 0, 0.02 * size, 1},
        {timeString(QStringLiteral("HH:mm")), font(design, 0.28 * size, weight), 0, 0, 1},
        {timeString(QStringLiteral("ss")), font(design, 0.16 * size, weight), 0, 0, 1},
    };
    const QString zone = zoneAbbreviation();
    // The zone row keeps its rounded bold font in every look and is dimmed to 0.6, whatever weight
    // and design the look asks for.
    if (!zone.isEmpty())
        rows.push_back({zone, font(FontDesign::Rounded, 0.09 * size, FontWeight::Bold), 0.03 * size, 0, 0.6});
    return rows;
}

ClockColumn DigitalClockView::clockColumn(double size, FontWeight weight, FontDesign design) const
{
    return ClockColumn(clockTexts(size, weight, design), size);
}

bool DigitalClockView::showsLabel(double size) const
{
    // Below 60 points the label's font, a tenth of the size, would be under 6 points.
    return look() == DigitalClockLook::StandardLed && !label.isEmpty() && size >= 60;
}

void DigitalClockView::paint(QPainter& p, const QRectF& rect) const
{
    const double size = sizeOf(rect);
    // Written as !(size >= 0) so that NaN, for which every comparison is false, is rejected too.
    if (!(size >= 0) || !std::isfinite(size) || !std::isfinite(rect.center().x()) || !std::isfinite(rect.center().y()))
        return;
    lookLayers(p, rect, size);
    if (showsLabel(size))
        drawLabel(p, rect, size);
}

LayerKey DigitalClockView::layerKey() const
{
    // "Local", an absent zone and every name that is none show the
    // computer's zone, and its identifier decides the zone code.
    return LayerKey::of(QStringLiteral("clocks.digital"), format, themeColor, label, timezoneId, date.isValid(),
                        date.isValid() ? date.toMSecsSinceEpoch() : 0, QString::fromUtf8(QTimeZone::systemTimeZoneId()));
}

void DigitalClockView::paintCached(QPainter& p, const QRectF& rect, LayerCache& cache) const
{
    // Stricter than paint: a size of 0 is turned away as well, so no image is made for it.
    if (!(sizeOf(rect) > 0))
        return;
    // The picture is painted with its rectangle moved to the origin, so it does not depend on
    // where the clock stands.
    drawAlignedCachedLayer(p, layerKey(), rect, [&](QPainter& lp) { paint(lp, QRectF(QPointF(0, 0), rect.size())); },
                           cache);
}

void DigitalClockView::lookLayers(QPainter& p, const QRectF& rect, double size) const
{
    // There is no default case, so a compiler can warn when a new look is not handled. DotMatrix
    // and StandardLed are one drawing with different colour and glow.
    switch (look()) {
    case DigitalClockLook::Cyberpunk: return cyberpunkLook(p, rect, size);
    case DigitalClockLook::Minimalist: return minimalistLook(p, rect, size);
    case DigitalClockLook::RetroLcd: return retroLcdLook(p, rect, size);
    case DigitalClockLook::FlipClock: return flipClockLook(p, rect, size);
    case DigitalClockLook::Synthwave: return synthwaveLook(p, rect, size);
    case DigitalClockLook::DotMatrix: return ledLook(p, rect, size, palette::orange(), 0.5, 1);
    case DigitalClockLook::GoldElegance: return goldEleganceLook(p, rect, size);
    case DigitalClockLook::HolographicBlue: return holographicBlueLook(p, rect, size);
    case DigitalClockLook::CrtMonospace: return crtMonospaceLook(p, rect, size);
    case DigitalClockLook::StandardLed: return ledLook(p, rect, size, palette::red(), 0.8, 2);
    }
}

void DigitalClockView::drawLabel(QPainter& p, const QRectF& rect, double size) const
{
    // At size 100 this is a 10-point line centred 35 points below the middle. The theme colour is
    // used here and not in the looks, which bring their own colours.
    drawTextAt(p, label.toUpper(), font(FontDesign::Rounded, 0.1 * size, FontWeight::Bold),
               rect.center() + QPointF(0, 0.35 * size), withOpacity(themeColor, 0.7));
}

namespace {

// The column in one paint under chained shadows.
void shadowedColumn(QPainter& p, const ClockColumn& column, QPointF c, const QBrush& paint,
                    const std::vector<Shadow>& shadows)
{
    // The column has to be drawn on q, the painter handed in, because the shadows are made from
    // what is drawn there.
    withSoftShadows(p, shadows, [&](QPainter& q) { column.draw(q, c, paint); }, column.rect(c));
}

} // namespace

void DigitalClockView::cyberpunkLook(QPainter& p, const QRectF& rect, double size) const
{
    const ClockColumn column = clockColumn(size, FontWeight::Black, FontDesign::Monospaced);
    const QPointF c = rect.center();
    shadowedColumn(p, column, c, palette::cyan(), {{palette::cyan(), 4, {}}, {palette::blue(), 8, {}}});
    // A half-opaque white copy without glow, one point right and down, lies over the cyan text and
    // leaves a cyan rim at its upper left.
    column.draw(p, c + QPointF(1, 1), grey(1, 0.5));
}

void DigitalClockView::minimalistLook(QPainter& p, const QRectF& rect, double size) const
{
    clockColumn(size, FontWeight::UltraLight, FontDesign::Default).draw(p, rect.center(), Qt::white);
}

void DigitalClockView::retroLcdLook(QPainter& p, const QRectF& rect, double size) const
{
    // The panel keeps 5% of the size clear on each side: 90 points wide in a 100-point square.
    const double inset = 0.05 * size;
    p.fillPath(continuousRoundedRect(rect.adjusted(inset, inset, -inset, -inset), 0.1 * size),
               rgbF(0.6, 0.7, 0.6, 0.4));
    const ClockColumn column = clockColumn(size, FontWeight::Regular, FontDesign::Monospaced);
    // The faint light shadow, half a point right and down of the dark glyphs, makes them look
    // pressed into the panel.
    shadowedColumn(p, column, rect.center(), grey(0, 0.8), {{grey(1, 0.3), 0.5, {0.5, 0.5}}});
}

void DigitalClockView::flipClockLook(QPainter& p, const QRectF& rect, double size) const
{
    const double inset = 0.05 * size;
    const QRectF card = rect.adjusted(inset, inset, -inset, -inset);
    // A card 90 high gives halves of 44 points, at 0 to 44 and 46 to 90. A card under 2 points
    // high would make this negative, hence the floor of 0.
    const double half = std::max(0.0, (card.height() - 2) / 2);
    // The 2-point fold between the halves stays clear.
    withMask(p, continuousRoundedRect(card, 0.1 * size), [&](QPainter& q) {
        q.fillRect(QRectF(card.left(), card.top(), card.width(), half), grey(0, 0.5));
        q.fillRect(QRectF(card.left(), card.bottom() - half, card.width(), half), grey(0, 0.6));
    }, card);
    // Drawn outside the mask and after it, so the digits run across the fold.
    clockColumn(size, FontWeight::Bold, FontDesign::Rounded).draw(p, rect.center(), Qt::white);
}

void DigitalClockView::synthwaveLook(QPainter& p, const QRectF& rect, double size) const
{
    shadowedColumn(p, clockColumn(size, FontWeight::Heavy, FontDesign::Default), rect.center(), palette::pink(),
                   {{palette::pink(), 6, {}}, {palette::purple(), 12, {}}});
}

void DigitalClockView::ledLook(QPainter& p, const QRectF& rect, double size, const QColor& color,
                               double glowOpacity, double glowRadius) const
{
    shadowedColumn(p, clockColumn(size, FontWeight::Bold, FontDesign::Monospaced), rect.center(), color,
                   {{withOpacity(color, glowOpacity), glowRadius, {}}});
}

void DigitalClockView::goldEleganceLook(QPainter& p, const QRectF& rect, double size) const
{
    const ClockColumn column = clockColumn(size, FontWeight::Semibold, FontDesign::Serif);
    const QPointF c = rect.center();
    // One gradient over the whole column, top to bottom.
    const QLinearGradient gold =
        linearGradient(column.rect(c), {0.5, 0}, {0.5, 1}, evenStops({rgbF(1.0, 0.84, 0.0), rgbF(0.85, 0.65, 0.13)}));
    // ClockColumn::draw fills each row with this same brush, so the gradient runs on from row to
    // row instead of starting afresh.
    shadowedColumn(p, column, c, gold, {{Qt::black, 2, {1, 1}}});
}

void DigitalClockView::holographicBlueLook(QPainter& p, const QRectF& rect, double size) const
{
    const ClockColumn column = clockColumn(size, FontWeight::Medium, FontDesign::Rounded);
    const QPointF c = rect.center();
    // Screen blending brightens what lies behind and never darkens it. The
    // group reaches as far as the chained glows spread, three deviations
    // each.
    const double spread = 1.5 * (5 + 10) + 1;
    withGroup(p, [&](QPainter& q) {
        shadowedColumn(q, column, c, withOpacity(palette::blue(), 0.8), {{palette::blue(), 5, {}}, {palette::cyan(), 10, {}}});
        // Laid over the blue inside the group, so the two mix normally first and only the result
        // is screened onto the background.
        column.draw(q, c, grey(1, 0.6));
    }, 1.0, QPainter::CompositionMode_Screen, column.rect(c).adjusted(-spread, -spread, spread, spread));
}

int DigitalClockView::crtScanLineCount(double size)
{
    // The size cancels out, so the count is nominally 25 at any size; at 100 it is 100 / 4. A size
    // of 0 gives 0 / 0, which is NaN, and the test turns that into 0 before the conversion to int.
    const double n = size / (0.04 * size);
    return std::isfinite(n) && n > 0 ? int(n) : 0;
}

std::vector<QRectF> DigitalClockView::crtScanLines(const QRectF& rect, double size)
{
    const int n = crtScanLineCount(size);
    std::vector<QRectF> lines;
    if (n <= 0)
        return lines;
    const double gap = 0.02 * size;
    // Centres the whole stack of n lines and n - 1 gaps. At size 100, 25 lines with gaps of 2 are
    // 25 + 48 = 73 points high, so the first starts 36.5 above the centre and the rest follow 3
    // apart. Lines stay 1 point thick at any size, so on a small clock the stack can reach past
    // rect.
    double y = rect.center().y() - (n + (n - 1) * gap) / 2;
    for (int i = 0; i < n; ++i, y += 1 + gap)
        lines.emplace_back(rect.left(), y, rect.width(), 1);
    return lines;
}

void DigitalClockView::crtMonospaceLook(QPainter& p, const QRectF& rect, double size) const
{
    const ClockColumn column = clockColumn(size, FontWeight::Bold, FontDesign::Monospaced);
    const QPointF c = rect.center();
    shadowedColumn(p, column, c, palette::green(), {{palette::green(), 4, {}}});
    const std::vector<QRectF> lines = crtScanLines(rect, size);
    if (lines.empty())
        return;
    // The column itself is the mask, so the scan lines darken the glyphs alone and leave the glow
    // and background between them as they are.
    withMask(p, [&](QPainter& m) { column.draw(m, c, Qt::white); }, [&](QPainter& q) {
        for (const QRectF& line : lines)
            q.fillRect(line, grey(0, 0.2));
    }, column.rect(c));
}

} // namespace kestrune
