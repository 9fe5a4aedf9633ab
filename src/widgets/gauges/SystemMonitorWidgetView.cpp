/*
 * Takes one monitor reading from the face's inputs and derives the caption, the printed figure,
 * the accent and the needle level from it. fromInputs copies the fields; the other methods change
 * nothing and work out their answer on each call. A battery's text doubles as its charging flag: a
 * bolt in it means charging, and the bolt is taken out before the figure is printed.
 */
#include "widgets/gauges/SystemMonitorWidgetView.h"

#include "core/CFormat.h"
#include "model/NumberText.h"
#include "paint/Palette.h"
#include "widgets/gauges/GaugeNumbers.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

namespace {

bool isBattery(const QString& type) { return type == u"battery" || type == u"bat"; }

// Spaces and tabs only: a line break in a feed's text stays.
QString trimmedBlanks(const QString& s)
{
    qsizetype from = 0, to = s.size();
    while (from < to && (s[from] == u' ' || s[from] == u'\t'))
        ++from;
    while (to > from && (s[to - 1] == u' ' || s[to - 1] == u'\t'))
        --to;
    return s.mid(from, to - from);
}

// Works on a copy, as remove() edits in place. Trimming afterwards drops the blank that stood
// between figure and bolt.
QString withoutBolt(const QString& text) { return trimmedBlanks(QString(text).remove(chargingBolt())); }

// The whole text as one number; "nan" is none.
std::optional<double> strictNumber(const QString& text)
{
    const std::optional<double> d = parseCDouble(text);
    // Treating NaN as no number lets normalizedLevel fall back to value.
    if (d && std::isnan(*d))
        return std::nullopt;
    return d;
}

} // namespace

// Both code points must be there to match: a bolt without U+FE0F is neither detected nor removed.
QString chargingBolt() { return QStringLiteral("\u26A1\uFE0F"); }

SystemMonitorWidgetView SystemMonitorWidgetView::fromInputs(const FaceInputs& in)
{
    SystemMonitorWidgetView v;
    v.type = in.kind;
    v.value = in.value;
    v.text = in.text;
    v.themeColor = in.themeColor;
    v.format = in.format;
    v.values = in.values;
    v.label = in.label;
    v.timezoneId = in.timezoneId;
    v.interval = in.interval;
    return v;
}

QString SystemMonitorWidgetView::displayLabel() const
{
    if (!label.isEmpty())
        return label.toUpper();
    if (type == u"cpu" || type == u"cpu_core")
        return QStringLiteral("CPU");
    if (type == u"gpu")
        return QStringLiteral("GRAPHICS");
    if (type == u"mem")
        return QStringLiteral("MEMORY");
    if (type == u"wifi")
        return QStringLiteral("WI-FI");
    if (isBattery(type))
        return QStringLiteral("BATTERY");
    if (type == u"disk")
        return QStringLiteral("DISK");
    return type.toUpper();
}

QString SystemMonitorWidgetView::displayText() const
{
    if (isBattery(type) && text.contains(chargingBolt()))
        return withoutBolt(text);
    if (type == u"disk"
        && (format == u"minimal" || format == u"cyberpunk" || format == u"dots" || format == u"bar"
            || format == u"dashboard"))
        return cFormat("%.0f%%", value);
    return text;
}

std::optional<QString> SystemMonitorWidgetView::chargingSymbol() const
{
    if (isBattery(type) && text.contains(chargingBolt()))
        return chargingBolt();
    return std::nullopt;
}

QColor SystemMonitorWidgetView::levelColor() const
{
    // An invalid colour has no hue or brightness to shift, so it is handed back as it is.
    if (!themeColor.isValid())
        return themeColor;
    const paint::Hsb c = paint::toHsb(themeColor.toRgb());
    // The floor of 0.4 lets a white or grey accent, whose saturation is 0, still turn visibly
    // orange or red. White at a critical level gets saturation 0.6 and brightness 1.
    const double s = std::max(c.saturation, 0.4), b = c.brightness;
    bool warning = false, critical = false;
    // The limits belong to the worse level: a battery at 15 is critical, at 35 a warning; a load
    // of 65 is a warning, 85 critical. NaN fails each test and keeps the accent.
    if (isBattery(type) || type == u"wifi") {
        critical = value <= 15;
        warning = !critical && value <= 35;
    } else {
        critical = value >= 85;
        warning = !critical && value >= 65;
    }
    // Hue runs from 0 to 1 round the circle, so 1.0 is red again and 0.1 is orange at 36 degrees.
    if (critical)
        return paint::hsb(1.0, std::min(s * 1.5, 1.0), std::min(b * 1.2, 1.0), c.opacity);
    if (warning)
        return paint::hsb(0.1, s, std::min(b * 1.1, 1.0), c.opacity);
    return themeColor;
}

QString SystemMonitorWidgetView::scoreText() const
{
    // No reading has no figure: "--" rather than "nan%".
    auto percent = [this](const char* format) {
        return std::isfinite(value) ? cFormat(format, value) : QStringLiteral("--");
    };
    if (type == u"disk")
        return percent("%.0f%%");
    if (isBattery(type)) {
        // "80" becomes "80%" and "80%" stays. A text holding nothing but the bolt is empty by now,
        // so the figure comes from value.
        const QString t = withoutBolt(text);
        if (t.isEmpty())
            return percent("%.0f%%");
        return t.contains(u'%') ? t : t + u'%';
    }
    return text.isEmpty() ? percent("%.1f%%") : text;
}

double SystemMonitorWidgetView::normalizedLevel(const MonitorItemGaugeStyle& style) const
{
    std::optional<double> level;
    if (style.scaleType == InstrumentScaleType::wifiDbm) {
        const QString t = trimmedBlanks(QString(text).remove(QStringLiteral(" dBm")).remove(QStringLiteral("dBm")));
        // The scale runs from -90 dBm at 0 to -30 dBm at 1, so "-60 dBm" gives 30 / 60 = 0.5. A
        // text that is no number leaves level unset.
        if (const auto dbm = strictNumber(t))
            level = (*dbm + 90.0) / 60.0;
    }
    // Also reached by a Wi-Fi reading whose text held no number. A value of 75 gives 0.75, and 1
    // gives full scale.
    if (!level)
        level = value > 1 ? value / 100.0 : value;
    // A NaN value becomes 1 here, and so 0 on a reversed scale. Clamping comes before the
    // reversal, which keeps both results within 0...1.
    const double clamped = clampedUnit(*level);
    return style.isScaleReversed ? 1.0 - clamped : clamped;
}

} // namespace kestrune
