#pragma once
#include "paint/LayerCache.h"
#include "widgets/gauges/brand/DebossedStack.h"

#include <QDateTime>
#include <QPainter>
#include <QSizeF>
#include <QString>
#include <optional>

namespace kestrune {

// What the brand digital clock prints of a moment in a PAD's zone: the time
// as "HH:mm" and the date as "MMM d" upper-cased ("DEC 5"), in English on
// a 24-hour clock whatever the computer's language. Absent or "Local" is
// the computer's zone, "UTC" offset 0, an identifier the computer does not
// know the computer's zone. Empty for an invalid moment.
struct UnifiedClockTexts {
    QString time;
    QString date;
    static UnifiedClockTexts of(const QDateTime& moment, const std::optional<QString>& timezoneId);
    bool operator==(const UnifiedClockTexts&) const = default;
};

// The date over the time in the window of a Vellmore frame of size, sized
// by the window's height alone. Drawn at (0, 0).
struct VellmoreClockContent {
    QString timeString;
    QString dateString;
    bool isBlackTheme = false;
    QSizeF size;

    DebossedStack stack() const;
    QPointF stackCenter() const;  // moved down by max(0.04 h, 2)
    double stackWidth() const;    // 4 points in from either side
    void paint(QPainter& p, paint::LayerCache& cache) const;
};

// Date, time and (when not empty) the place code, in serif type on a
// Brennhalt dial face of meterDiameter. Drawn in its D x D square at (0, 0).
struct BrennhaltClockContent {
    QString timeString;
    QString dateString;
    QString airportCode;
    double meterDiameter = 0;
    bool isSilver = false;

    DebossedStack stack() const;
    void paint(QPainter& p, paint::LayerCache& cache) const;
};

} // namespace kestrune
