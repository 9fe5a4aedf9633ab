/*
 * Chooses how a system monitor record is to look and works out the figures for drawing it in a
 * given frame; nothing here draws. gaugeLookFor tries the disk rule, then the brand themes, then a
 * table of names, and ends at the ring. layoutGauge takes that choice or the caller's override and
 * fills a GaugeLayout: hardware and brand looks get a record, with brandRecord building the brand
 * ones, while most plain looks get sizes scaled from m, the frame's shorter side.
 */
#include "widgets/gauges/GaugeDispatch.h"

#include "widgets/gauges/GaugeNumbers.h"

#include <algorithm>

namespace kestrune {

// Apart from "brand", each name is also a format that gaugeLookFor maps back to the same look,
// "ring" by way of its fallback. registerGaugeFaces uses the names as formats, so change both
// places together.
QString gaugeLookName(GaugeLook look)
{
    switch (look) {
    case GaugeLook::CrtRing: return QStringLiteral("crt");
    case GaugeLook::Brand: return QStringLiteral("brand");
    case GaugeLook::Tachometer: return QStringLiteral("tachometer");
    case GaugeLook::EqBars: return QStringLiteral("eq_bars");
    case GaugeLook::LinearLed: return QStringLiteral("linear_led");
    case GaugeLook::Radar: return QStringLiteral("radar");
    case GaugeLook::PowerCell: return QStringLiteral("power_cell");
    case GaugeLook::Text: return QStringLiteral("text");
    case GaugeLook::BigNumber: return QStringLiteral("bignumber");
    case GaugeLook::Bar: return QStringLiteral("bar");
    case GaugeLook::Dashboard: return QStringLiteral("dashboard");
    case GaugeLook::Dots: return QStringLiteral("dots");
    case GaugeLook::Wave: return QStringLiteral("wave");
    case GaugeLook::Cyberpunk: return QStringLiteral("cyberpunk");
    case GaugeLook::Minimal: return QStringLiteral("minimal");
    case GaugeLook::Ring: return QStringLiteral("ring");
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets a
    // compiler warn when a new look is not handled.
    return QStringLiteral("ring");
}

bool isHardwareLook(GaugeLook look)
{
    return look == GaugeLook::Tachometer || look == GaugeLook::EqBars || look == GaugeLook::LinearLed
           || look == GaugeLook::Radar || look == GaugeLook::PowerCell;
}

bool isBrandTheme(const QString& format)
{
    return format == u"vl_black" || format == u"vl_blue" || format == u"bh_silver" || format == u"bh_black";
}

// Any text without "vl_" gives Brennhalt, even an empty one, so the answer has meaning only for a
// format that passes isBrandTheme.
Brand brandOf(const QString& theme) { return theme.contains(u"vl_") ? Brand::Vellmore : Brand::Brennhalt; }

BrandView brandViewFor(const QString& type)
{
    if (type == u"cpu_core")
        return BrandView::Core;
    if (type == u"clock")
        return BrandView::Clock;
    return BrandView::Meter;
}

GaugeLook gaugeLookFor(const SystemMonitorWidgetView& view)
{
    const QString& f = view.format;
    // Must come before the table: an empty or "default" format would otherwise fall through to the
    // ring, as it does for other types. A disk with "bar" is not caught here and gets the bar.
    if (view.type == u"disk" && (f.isEmpty() || f == u"default" || f == u"crt" || f == u"classic"))
        return GaugeLook::CrtRing;
    if (isBrandTheme(f))
        return GaugeLook::Brand;
    // Names match whole and by case, so "Bar" ends at the ring. "default" and the empty format
    // have no row and end there as well.
    static const std::pair<const char16_t*, GaugeLook> rows[] = {
        {u"tachometer", GaugeLook::Tachometer}, {u"eq_bars", GaugeLook::EqBars},
        {u"linear_led", GaugeLook::LinearLed},  {u"radar", GaugeLook::Radar},
        {u"power_cell", GaugeLook::PowerCell},  {u"text", GaugeLook::Text},
        {u"bignumber", GaugeLook::BigNumber},   {u"bar", GaugeLook::Bar},
        {u"dashboard", GaugeLook::Dashboard},   {u"dots", GaugeLook::Dots},
        {u"wave", GaugeLook::Wave},             {u"cyberpunk", GaugeLook::Cyberpunk},
        {u"minimal", GaugeLook::Minimal},       {u"crt", GaugeLook::CrtRing},
        {u"classic", GaugeLook::CrtRing},
    };
    for (const auto& [name, look] : rows)
        if (f == QStringView(name))
            return look;
    return GaugeLook::Ring;
}

namespace {

GaugeRecord brandRecord(const SystemMonitorWidgetView& v, QSizeF size, double m)
{
    switch (brandViewFor(v.type)) {
    case BrandView::Core:
        // The braces fill the struct's fields in the order they are declared, here and in the two
        // cases below, so reordering fields in the header changes what goes where. Missing
        // per-core values are passed on as missing.
        return BrandCoreInputs {v.values, v.value, v.format, m};
    case BrandView::Clock: {
        const MonitorItemGaugeStyle style = MonitorItemGaugeRegistry::style(v.type, v.displayLabel());
        return BrandClockInputs {style.labelText.value_or(v.displayLabel()), v.format, size, v.timezoneId};
    }
    case BrandView::Meter: {
        // The style is looked up by type and display label; if it carries a label text of its own,
        // that replaces the display label as the caption.
        const MonitorItemGaugeStyle style = MonitorItemGaugeRegistry::style(v.type, v.displayLabel());
        return BrandMeterInputs {v.normalizedLevel(style), v.scoreText(), style.labelText.value_or(v.displayLabel()),
                                 v.format,  style,  size, animationSeconds(v.interval)};
    }
    }
    // An empty record (monostate), for a value outside the three views.
    return {};
}

} // namespace

GaugeLayout layoutGauge(const SystemMonitorWidgetView& v, QSizeF size, std::optional<GaugeLook> look)
{
    GaugeLayout l;
    // An override is taken as given, without a check against the view's format.
    l.look = look.value_or(gaugeLookFor(v));
    l.box = QRectF(QPointF(0, 0), size);
    // A frame of 200 by 120 gives 120. A negative side gives 0, so the sizes derived from m do not
    // turn negative.
    const double m = std::max(0.0, std::min(size.width(), size.height()));
    l.m = m;
    // Used by the tachometer, LED, radar and power cell rows. The EQ bars and the brand core view
    // are handed the values as they came.
    const double clamped = clampedPercent(v.value);
    switch (l.look) {
    case GaugeLook::CrtRing:
        break;
    case GaugeLook::Brand:
        l.record = brandRecord(v, size, m);
        break;
    case GaugeLook::Tachometer:
        l.record = TachometerGaugeView(clamped, v.displayLabel(), m, v.interval);
        break;
    case GaugeLook::EqBars:
        // Without per-core values the single value becomes the one bar. A list that is present but
        // empty is passed on empty.
        l.record = MultiCoreEQBarView {v.values.value_or(std::vector<double> {v.value}), v.displayLabel(), m};
        break;
    case GaugeLook::LinearLed:
        l.record = LinearSegmentLEDView {clamped, v.text, v.displayLabel(), m, 20};
        break;
    case GaugeLook::Radar:
        l.record = RadarScopeMeterView {clamped, v.text, m};
        break;
    case GaugeLook::PowerCell:
        l.record = MilitaryBatteryCellView {clamped, v.text, m, 8};
        break;
    case GaugeLook::Text:
        l.alignment = Qt::AlignRight | Qt::AlignBottom;
        break;
    case GaugeLook::BigNumber:
        l.padding = 4;
        break;
    case GaugeLook::Bar:
        l.cornerRadius = 0.12 * m;
        l.boxWidth = (v.hasCoreValues() ? 0.82 : 0.55) * m;
        l.boxHeight = 0.45 * m;
        l.spacing = 0.02 * m;
        break;
    case GaugeLook::Dashboard:
        l.lineWidth = 0.12 * m;
        // With m = 100 the radius is 40 and the downward shift 8; the shift reads the radius, so
        // it has to follow it.
        l.radius = 0.8 * m * 0.5;
        l.offsetY = 0.2 * l.radius;
        break;
    case GaugeLook::Dots:
        l.gap = 0.03 * m;
        // Ten cells and the nine gaps between them fill areaHeight exactly. With m = 100 the gap
        // is 3, a cell is (55 - 27) / 10 = 2.8, and 28 + 27 = 55.
        l.cellHeight = (0.55 * m - 9 * l.gap) / 10;
        l.areaHeight = 0.55 * m;
        l.barWidth = 0.55 * m;
        l.count = 10;
        l.spacing = 0.01 * m;
        break;
    case GaugeLook::Wave:
        l.size = 0.9 * m;
        break;
    case GaugeLook::Cyberpunk:
        // The cut stays 12 at any frame size, while the panel scales with m.
        l.cornerCut = 12;
        l.panelWidth = 0.95 * m;
        l.panelHeight = 0.95 * m;
        break;
    case GaugeLook::Minimal:
        l.size = 0.95 * m;
        break;
    case GaugeLook::Ring:
        l.lineWidth = 0.12 * m;
        l.size = m;
        break;
    }
    return l;
}

} // namespace kestrune
