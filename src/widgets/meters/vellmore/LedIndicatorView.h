#pragma once
#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace kestrune {

// A pilot lamp with its caption, in a row: a lamp 4.5 points across (lit:
// filled with color and glowing in it; dark: a faint grey dot), 3 points,
// then the caption in 5.5-point bold monospaced type (lit: color at 0.9;
// dark: white at 0.25). Its size is its own; it draws at (0, 0) of that
// natural frame, the caller places it.
struct LedIndicatorView {
    static constexpr double kLampDiameter = 4.5;
    static constexpr double kSpacing = 3;
    static constexpr double kCaptionSize = 5.5;
    static constexpr double kGlowRadius = 3;

    QColor color;
    QString label;
    bool isOn = false;

    QSizeF size() const;
    QRectF lampRect() const;
    QPointF captionCenter() const;
    QColor captionColor() const;
    void paint(QPainter& p) const;

    bool operator==(const LedIndicatorView&) const = default;
};

// A row of two lamps across width: left's lamp at inset from the left
// edge, right's caption ending inset from the right, both centred on
// centerY.
void paintLedRow(QPainter& p, const LedIndicatorView& left, const LedIndicatorView& right, double width,
                 double inset, double centerY);

} // namespace kestrune
