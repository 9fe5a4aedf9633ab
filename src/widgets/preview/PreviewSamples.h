#pragma once
#include "model/ButtonConfig.h"

#include <QString>
#include <QTimeZone>
#include <functional>
#include <optional>
#include <vector>

namespace kestrune {

// What the widget previews read from a PAD, and the fixed figures they show
// instead of live ones. Pure: the PAD, the preview moment
// (core/PreviewDate.h) and the processor count decide everything.

// A monitor action URL with "sys://" already removed, as the previews read it.
struct MonitorURLParts {
    QString kind;    // "cpu", "clock", "knob/volume", ...: the text before the first "?"
    QString format;  // the first "format=" value, not decoded; "text" without one
    QString name;    // the first "name=" value, percent-decoded when that works; else empty
    bool operator==(const MonitorURLParts&) const = default;
};
// A leading "monitor/" goes (every one of them, then); the keys are found by
// plain search, so "dateformat=x" gives the format "x".
MonitorURLParts parseMonitorURL(const QString& text);

// The knob theme of a volume knob: typeParam when not empty, else the first
// "type=" value after the action URL's "?", else "rotary_vl_black".
QString resolveKnobTheme(const QString& typeParam, const ButtonConfig& pad);
// The brand skin a theme names: "vl_blue" for any "blue", "bh_silver",
// "bh_black" for any other "bh", else "vl_black".
QString meterSkinForTheme(const QString& theme);

// The figures a monitor gauge preview shows.
struct MonitorSample {
    double value = 0;
    QString text;
    QString label;
    std::optional<std::vector<double>> values;  // per-core loads, "cpu_core" only
    bool operator==(const MonitorSample&) const = default;
};

// How many processors are online: sysconf(_SC_NPROCESSORS_ONLN), at least 1.
int onlineProcessorCount();
using ProcessorCount = std::function<int()>;

// One sample load per online processor (at least one), cycling through 16 fixed values.
std::vector<double> previewCoreLoads(const ProcessorCount& processorCount = onlineProcessorCount);

// The sample of a monitor kind (compared exactly; an unknown kind gives the
// empty sample): "clock" shows the preview moment as "HH:mm" in the PAD's
// zone, "cpu" 38.5%, "disk" its volume name, and so on.
MonitorSample sampleMonitorText(const QString& kind, const QString& name, const ButtonConfig& pad,
                                const ProcessorCount& processorCount = onlineProcessorCount);

// The zone a PAD's clock preview shows: none or "Local" the computer's, "UTC"
// offset 0, an identifier its zone (the computer's when it names none).
QTimeZone previewTimeZone(const ButtonConfig& pad);

// The place code of a clock PAD without a label: a city code ("TYO"), three
// letters of the zone's own name, or "GMT%+d"; none and "Local" stand for
// the computer's zone.
QString timeZoneLabel(const std::optional<QString>& timezoneId);

} // namespace kestrune
