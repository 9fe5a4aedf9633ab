#pragma once
#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QSizeF>

namespace kestrune {

// The soft blue halo around a lit meter window: two blurred strokes that
// follow the window's rounded outline, centred on rect's centre (rect's
// own size plays no part; size sets the frames). Nothing clips it: the
// blur spreads past its frame, and the bezel drawn over it hides what
// lies outside the window. Takes no pointer input.
struct DialWindowGlow {
    double cornerRadius = 0;
    QSizeF size;
    QRectF rect;

    struct Halo {
        QRectF frame;  // the stroked rounded rectangle
        double cornerRadius;
        double lineWidth;
        double blurRadius;
        QColor color;
    };
    // Wide and faint, then narrower and brighter.
    Halo outer() const;
    Halo inner() const;
    // Everything the halos may tint.
    QRectF extent() const;

    void paint(QPainter& p) const;

    bool operator==(const DialWindowGlow&) const = default;
};

DialWindowGlow dialWindowGlow(double cornerRadius, QSizeF size, const QRectF& rect);

} // namespace kestrune
