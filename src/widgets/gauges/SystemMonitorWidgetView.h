#pragma once
#include "widgets/WidgetFace.h"
#include "widgets/gauges/MonitorItemGaugeRegistry.h"

#include <QColor>
#include <QString>
#include <optional>
#include <vector>

namespace kestrune {

// The preview of one MONITOR PAD: a figure of the computer and the look
// its URL names. A value built anew for every drawing; the looks read it
// through the helpers below.
struct SystemMonitorWidgetView {
    QString type;                               // monitor kind, compared exactly: "cpu", "disk", ...
    double value = 0;                           // the figure, per cent for most kinds
    QString text;                               // the figure as the feed prints it
    QColor themeColor = Qt::white;              // the PAD's accent
    QString format;                             // look name or brand theme, compared exactly
    std::optional<std::vector<double>> values;  // per-core loads
    QString label;                              // the user's caption; empty when none
    std::optional<QString> timezoneId;
    double interval = 1.0;                      // seconds, as the URL gives it

    static SystemMonitorWidgetView fromInputs(const FaceInputs& in);

    // Per-core mode: values present with at least one element.
    bool hasCoreValues() const { return values && !values->empty(); }

    // The caption: the label upper-cased, else the kind's own.
    QString displayLabel() const;
    // The main figure: a charging battery's text without the bolt; a disk's
    // value as "%.0f%%" in the looks that print no free/total text.
    QString displayText() const;
    // The bolt, while a battery charges.
    std::optional<QString> chargingSymbol() const;
    // The accent, turned orange (warning) and red (critical) as the level
    // gets bad: high for loads, low for battery and Wi-Fi.
    QColor levelColor() const;
    // The figure a brand meter prints.
    QString scoreText() const;
    // A brand meter's needle level, 0...1: from the dBm text on a Wi-Fi
    // scale, else value (a value of 1 or less is taken as a fraction).
    double normalizedLevel(const MonitorItemGaugeStyle& style) const;
};

// The battery's bolt, U+26A1 U+FE0F.
QString chargingBolt();

} // namespace kestrune
