#pragma once
#include "widgets/WidgetFace.h"

#include <QColor>
#include <QString>
#include <vector>

namespace kestrune {

// The battery as a row of rugged cell blocks lighting from the left in one
// level colour, with the MAINS lamp, the percentage and the power state.
struct MilitaryBatteryCellView {
    static constexpr double kCritical = 15;
    static constexpr double kLow = 30;

    double value = 0;  // percent, held to 0...100 by the caller
    QString text;      // the feed's figure, with the bolt while charging; may be empty
    double minDim = 0;
    int blockCount = 8;

    bool isOnMains() const;  // the bolt, or "chg" or "ac" in any case
    bool isCritical() const { return value <= kCritical; }
    int litBlocks() const;
    QColor levelColor() const;  // red to 15, amber to 30, green above
    static QString plate();  // the cell's marking, "24V REG"
    QString powerState() const;
    QColor powerStateColor() const;

    struct Layout {
        QRectF header, blocks, footer;  // the three rows, insets applied
        std::vector<QRectF> cells;
    };
    Layout layout(const QRectF& rect) const;

    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const;
};

} // namespace kestrune
