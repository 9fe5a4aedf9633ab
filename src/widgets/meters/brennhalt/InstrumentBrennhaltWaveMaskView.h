#pragma once
#include "paint/Effects.h"
#include "widgets/gauges/MonitorItemGaugeRegistry.h"

#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QString>

namespace kestrune {

// The wave of the Brennhalt monitor meter's face, in its diameter x
// diameter square at (0, 0): the wave plate, a peak lamp below the centre
// that lights from 80 % of the scale up (on every scale; a level that is
// not a number is no peak), and the figure's name as given, lettered as
// the style says (size bhFontRatio of r, at least 7; bhTracking; moved
// down by bhLabelOffsetY), shrinking to 0.6 of its size and then elided
// within 1.38 r. It does no clipping of its own.
struct InstrumentBrennhaltWaveMaskView {
    double diameter = 0;
    double level = 0;
    QString channelName;
    bool isSilver = false;
    MonitorItemGaugeStyle style;

    double radius() const { return diameter / 2; }
    bool isPeak() const { return level >= 0.8; }
    double lampDiameter() const;  // e = max(0.085 r, 3.4); its bezel 1.5 e
    QPointF lampCenter() const { return {radius(), 1.36 * radius()}; }
    bool showsName() const { return !channelName.isEmpty() && radius() >= 20; }
    QFont nameFont() const;
    double nameWidth() const { return 1.38 * radius(); }
    QPointF nameCenter() const { return {radius(), 1.65 * radius() + style.bhLabelOffsetY}; }

    // paint() is the wave plate, then paintOverPlate(): the lamp and the name.
    void paint(QPainter& p) const;
    void paintOverPlate(QPainter& p) const;
    void paintLamp(QPainter& p) const;
    void paintName(QPainter& p) const;

    bool operator==(const InstrumentBrennhaltWaveMaskView&) const = default;
};

} // namespace kestrune
