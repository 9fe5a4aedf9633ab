#pragma once
#include "widgets/WidgetFace.h"

#include <QPointF>
#include <QString>

namespace kestrune {

// The Wi-Fi signal as a glowing arc on a radar-scope grid, with the RF
// and LOCK lamps lit by any signal. Static: no sweep, no animation.
struct RadarScopeMeterView {
    double value = 0;  // signal quality, percent, held to 0...100 by the caller
    QString text;      // the feed's figure; may be empty
    double minDim = 0;

    bool isLocked() const { return value > 0; }
    QString statusText() const;  // text, else "ONLINE" or "NO LINK"

    struct Geometry {
        QPointF centre;  // (0.5 W, 0.53 H)
        double radius;   // 0.38 x short side
        double arcWidth, percentSize, statusSize;
    };
    static Geometry geometry(QSizeF size);

    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const;
};

} // namespace kestrune
