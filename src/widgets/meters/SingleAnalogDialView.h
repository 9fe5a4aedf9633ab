#pragma once
#include "paint/Animation.h"
#include "paint/LayerCache.h"
#include "widgets/WidgetFace.h"

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <array>

namespace kestrune {

// The standard VU dial: an arc scale from -20 to +3 with a red zone, its
// numerals and caption, a needle turning about a pivot below the scale and
// a pivot cap, in the "modern" (cyan and magenta) or the vintage (cream and
// red) colouring. It has no background: what lies behind shows through.
// Views here draw their frame at (0, 0)-(width, height) of the painter's
// current coordinates; callers translate to place them.

// One mark of the printed scale, at a fixed position along it.
struct MeterScaleMark {
    double ratio;      // 0 at the left end, 1 at the right end
    const char* numeral;  // null for none
    bool isRed;
    bool isMajor;
};
inline constexpr std::array<MeterScaleMark, 10> kMeterScaleMarks {{
    {0.00, "-20", false, true},
    {0.12, nullptr, false, false},
    {0.24, "-10", false, true},
    {0.36, "-7", false, true},
    {0.50, "-5", false, true},
    {0.62, "-3", false, true},
    {0.72, nullptr, false, false},
    {0.82, "0", true, true},
    {0.91, nullptr, true, false},
    {1.00, "+3", true, true},
}};

// "modern" exactly; every other theme is vintage.
bool isModernDialTheme(const QString& theme);

// The colours of one colouring.
struct AnalogDialColors {
    QColor scale;     // arc and ticks
    QColor red;       // red zone, its ticks and numerals
    QColor lettering; // numerals, border, badge outline, "VU"
    QColor needleBottom, needleTop;
    QColor needleShadow;
    double needleShadowRadius;
    QColor capCenter, capEdge;
    static AnalogDialColors of(const QString& theme);
};

// Where the parts of a dial of size w x h lie (m = min(w, h)).
struct AnalogDialGeometry {
    QPointF pivot;
    double arcRadius = 0;
    double needleLength = 0;
    double needleBaseWidth = 0;
    double capGradientRadius = 0;
    double capDiameter = 0;
};
AnalogDialGeometry analogDialGeometry(QSizeF size, bool isSingle);

// minAngle + level x (maxAngle - minAngle), unclamped, so a level past
// the ends overshoots (the frame cuts it). A level that is not a number,
// or one so large the angle overflows, stands at an end as clampUnit would
// put it: NaN and +inf at maxAngle, -inf at minAngle.
double analogNeedleAngle(double level, double minAngle, double maxAngle);

// The single dial's badge: "L ch" (channel "L") or "R ch" for an empty label
// or one of the stock captions ("VU", "VU L", "VU R", "LEFT CH", "RIGHT CH",
// "L ch", "R ch"); the label itself otherwise.
QString analogDialBadgeText(const QString& label, const QString& channelName);

// The dial's static face: border, scale arcs, ticks, numerals (only when
// min(w, h) >= 40) and caption. Drawn once per set of inputs through the
// layer cache; every field drawn is part of its key.
struct MeterScaleBackgroundView {
    QSizeF size;
    QString channelName;
    QString theme;
    QString label;
    bool isSingle = true;
    QPointF pivot;
    double arcRadius = 0;
    double minAngle = -46;
    double maxAngle = 46;

    bool operator==(const MeterScaleBackgroundView&) const = default;

    struct Metrics {
        double majorTick, minorTick, numeralSize, numeralInset;
        double normalArcWidth, redArcWidth, majorTickWidth, minorTickWidth;
    };
    Metrics metrics() const;
    // Where a mark's numeral is centred.
    QPointF numeralCenter(const MeterScaleMark& mark) const;

    void paint(QPainter& p) const;
    void paintCached(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const;
    paint::LayerKey layerKey() const;
};

// One dial with its needle and cap, sized to size and clipped to it.
struct SingleAnalogDialView {
    double level = 0;
    QString channelName;  // "L" or "R"
    QString theme;
    QString label;
    QSizeF size;
    bool isSingle = true;
    double minAngle = -46;
    double maxAngle = 46;

    bool operator==(const SingleAnalogDialView&) const = default;

    AnalogDialGeometry geometry() const { return analogDialGeometry(size, isSingle); }
    MeterScaleBackgroundView face() const;
    double needleAngle() const { return analogNeedleAngle(level, minAngle, maxAngle); }

    // The needle's angle lives in needle (0.03 s linear moves); the face
    // and the cap come from cache. An empty or non-finite size draws nothing.
    void paint(QPainter& p, paint::NeedleAnimator& needle,
               paint::LayerCache& cache = paint::LayerCache::shared()) const;
    // The same with the needle under element of the cell's state.
    void paint(QPainter& p, FaceContext& ctx, const QString& element = QStringLiteral("needle")) const;
};

} // namespace kestrune
