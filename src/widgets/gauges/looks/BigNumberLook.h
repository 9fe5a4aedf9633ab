#pragma once
#include "widgets/gauges/GaugeLooks.h"

namespace kestrune {

// The "bignumber" look: the figure alone, as large as the widget allows,
// in the level colour, over the caption.
void bigNumberView(QPainter& p, const GaugeLookContext& c);

struct BigNumberGeometry {
    static constexpr double kCaptionGap = 4;  // above the caption
    static double figureSize(double m) { return 0.45 * m; }
    static constexpr double kFigureMinimumScale = 0.1;
};

} // namespace kestrune
