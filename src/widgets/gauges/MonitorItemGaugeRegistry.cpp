/*
 * Chooses a fixed row of caption, scale, lamp and typography settings by monitor kind and copies
 * it over a style whose remaining fields keep their defaults.
 */
#include "widgets/gauges/MonitorItemGaugeRegistry.h"

namespace kestrune {

namespace {

struct Row {
    const char* caption;  // null: the kind upper-cased
    InstrumentScaleType scale;
    bool pilotLeds;
    double bhFontRatio;
    double bhTracking;
};

// The comparisons are exact, so the key must already be in lower case.
Row rowFor(const QString& key)
{
    using S = InstrumentScaleType;
    if (key == u"clock")
        return {"CLOCK", S::percentage, false, 0.22, 1.2};
    if (key == u"cpu")
        return {"CPU", S::percentage, true, 0.22, 1.2};
    if (key == u"gpu")
        return {"GRAPHICS", S::percentage, true, 0.2, 0.6};
    if (key == u"mem" || key == u"memory")
        return {"MEMORY", S::percentage, true, 0.21, 0.8};
    if (key == u"wifi")
        return {"WI-FI", S::wifiDbm, true, 0.2, 1.2};
    if (key == u"disk")
        return {"DISK", S::percentage, false, 0.2, 1.2};
    if (key == u"battery" || key == u"bat")
        return {"BATTERY", S::batteryPercentage, false, 0.2, 1.0};
    // Kinds without a row end here, "cpu_core" among them, since "cpu" has to match as a whole.
    return {nullptr, S::percentage, true, 0.18, 1.2};
}

} // namespace

MonitorItemGaugeStyle MonitorItemGaugeRegistry::style(const QString& kind, const QString& label)
{
    const Row row = rowFor(kind.toLower());
    MonitorItemGaugeStyle s;
    // A label made of blanks is not empty and is kept. Without a label, an unknown kind such as
    // "fan" has no caption in its row and shows as "FAN".
    if (!label.isEmpty())
        s.labelText = label;
    else
        s.labelText = row.caption ? QString::fromLatin1(row.caption) : kind.toUpper();
    s.scaleType = row.scale;
    s.showPilotLedsInVl = row.pilotLeds;
    s.bhFontRatio = row.bhFontRatio;
    s.bhTracking = row.bhTracking;
    return s;
}

} // namespace kestrune
