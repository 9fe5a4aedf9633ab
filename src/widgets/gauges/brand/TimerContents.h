#pragma once
#include "paint/LayerCache.h"
#include "widgets/gauges/brand/DebossedStack.h"
#include "widgets/gauges/brand/TextEffects.h"

#include <QPainter>
#include <QSizeF>
#include <QString>

namespace kestrune {

// The count-up timer's three figures: hours ("%02lld", with as many
// digits as they need), minutes and seconds ("%02d:%02d") and hundredths
// ("%02d"), each truncated, never rounded into the next unit. A negative
// or non-finite time reads zeros; one beyond the 64-bit range of seconds
// is held at its end.
struct TimerFigures {
    QString hours;
    QString main;
    QString hundredths;
    static TimerFigures of(double elapsed);
    bool operator==(const TimerFigures&) const = default;
};

// The timer's name along the bottom of the Brennhalt dial, whatever the
// PAD's label.
inline const QString kVexorTimerName = QStringLiteral("VEXOR Timer");

// The timer's digits in the window of a Vellmore frame of size: hours,
// minutes and seconds, hundredths, the small lines tucked in under the
// main one. Only the window's height sizes them. Drawn at (0, 0).
struct VellmoreTimerContent {
    double elapsed = 0;
    bool isRunning = false;  // changes nothing drawn
    bool isBlackTheme = false;
    QSizeF size;

    // Light grey on the black panel, dark navy on the blue one.
    QColor baseColor() const;
    DebossedStack stack() const;
    QPointF stackCenter() const;  // moved down by max(0.04 h, 2)
    void paint(QPainter& p, paint::LayerCache& cache) const;
};

// The timer on a Brennhalt dial face of meterDiameter: the three lines in
// serif type lifted above the centre, and "VEXOR Timer" along the bottom.
// Drawn in its D x D square at (0, 0).
struct BrennhaltTimerContent {
    double elapsed = 0;
    bool isRunning = false;  // changes nothing drawn
    double meterDiameter = 0;
    bool isSilver = false;

    QColor digitColor() const;
    DebossedStack stack() const;
    QPointF stackCenter() const;
    CurvedTextAlongBottomArc name() const;
    void paint(QPainter& p, paint::LayerCache& cache) const;
};

} // namespace kestrune
