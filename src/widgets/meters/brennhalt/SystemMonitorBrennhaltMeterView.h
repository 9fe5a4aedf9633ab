#pragma once
#include "widgets/WidgetFace.h"
#include "widgets/gauges/MonitorItemGaugeRegistry.h"
#include "widgets/meters/brennhalt/BrennhaltFront.h"
#include "widgets/meters/brennhalt/InstrumentBrennhaltWaveMaskView.h"

#include <QPainter>
#include <QSizeF>
#include <QString>

namespace kestrune {

// The Brennhalt look of a MONITOR PAD's figure: the Brennhalt front with
// one round meter, its scale the style's, a dark needle sweeping 175
// degrees over the top to value (0 to 1 of the scale), and on the wave the
// peak lamp and the figure's name (label). silver when the theme contains
// "silver". The figure's text is carried, never drawn. Each new value
// moves the needle linearly over interval seconds.
struct SystemMonitorBrennhaltMeterView {
    double value = 0;
    QString text;
    QString label;
    QString theme;
    MonitorItemGaugeStyle style;
    QSizeF size;
    double interval = 1;

    bool isSilver() const { return theme.contains(u"silver"); }
    BrennhaltFrontGeometry geometry() const { return BrennhaltFrontGeometry::of(size); }
    // -87.5 + 175 max(value, 0) below 1; +87.5 from 1 up and for a value
    // that is not a number.
    double needleAngle() const;
    double centerCapDiameter() const;  // max(0.18 R, 4.5)
    InstrumentBrennhaltWaveMaskView waveMask() const;

    // Draws at (0, 0) of size, the needle under element of the cell's
    // state. An empty or non-finite size draws nothing.
    void paint(QPainter& p, FaceContext& ctx, const QString& element = QStringLiteral("bh.meter.needle")) const;

    bool operator==(const SystemMonitorBrennhaltMeterView&) const = default;
};

} // namespace kestrune
