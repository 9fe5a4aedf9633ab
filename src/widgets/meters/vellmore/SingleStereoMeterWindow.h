#pragma once
#include "paint/Animation.h"
#include "paint/LayerCache.h"
#include "widgets/WidgetFace.h"
#include "widgets/meters/VUMeterScale.h"
#include "widgets/meters/vellmore/VellmoreScaleCanvas.h"

#include <QPainter>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QTransform>

namespace kestrune {

class LayersAhead;

// Where the parts of a stereo meter window of w x h lie, in its own
// coordinates. The black look hangs a larger arc from a pivot further
// down; in both looks the pivot usually lies below the window.
struct StereoMeterWindowGeometry {
    double m = 0;  // min(w, h)
    double arcRadius = 0;
    QPointF pivot;
    double needleLength = 0;
    double needleBaseWidth = 0;    // max(0.0147 m, 0.8)
    double capDiameter = 0;        // max(0.09 m, 7)
    double capGradientRadius = 0;  // max(0.055 m, 3.5)
    bool showsLamp = false;        // m >= 24
    QPointF lampCenter;            // (0.77 w, 0.84 h)
};
StereoMeterWindowGeometry stereoMeterWindowGeometry(QSizeF window, bool isBlackTheme);

// One window of the Vellmore stereo meter: a complete small VU face with
// its backlight, the nine-mark dB scale captioned with the channel, a
// tapered needle, the pivot cap, a "PEAK" lamp lit above 0.82 and glass,
// plus, in the black look, blue light along the inside of its edge. The
// bezel and the shading round it are the stereo meter's. Drawn at (0, 0)
// of windowSize and clipped to it; all but the needle and the cap come
// from the layer cache, so a level change draws only those two.
struct SingleStereoMeterWindow {
    static constexpr double kNeedleSeconds = paint::NeedleAnimator::kVUDuration;

    double level = 0;
    QString channelName;  // "LEFT" or "RIGHT"
    bool isBlackTheme = false;
    QSizeF windowSize;
    VUMeterScaleConfig scaleConfig = VUMeterScaleConfig::vellmore();

    bool operator==(const SingleStereoMeterWindow&) const = default;

    StereoMeterWindowGeometry geometry() const { return stereoMeterWindowGeometry(windowSize, isBlackTheme); }
    // levelToNeedleAngle over scaleConfig's angles.
    double needleAngle() const { return levelToNeedleAngle(level, scaleConfig); }
    // Above 0.82, and for a level that is not a number (the needle then
    // stands at full scale).
    bool isPeakLit() const { return clampUnit(level) > 0.82; }
    // Printed over scaleConfig's angles, as far as the needle travels.
    VellmoreScaleCanvas scale() const;

    // An empty or non-finite size draws nothing.
    void paint(QPainter& p, paint::NeedleAnimator& needle,
               paint::LayerCache& cache = paint::LayerCache::shared()) const;
    // The same with the needle under element of the cell's state.
    void paint(QPainter& p, FaceContext& ctx, const QString& element = QStringLiteral("needle")) const;
    // paint() in two halves, each clipped to the window: what lies under
    // the needle with the needle, then the cap, glass and edge light.
    void paintUnder(QPainter& p, paint::NeedleAnimator& needle, paint::LayerCache& cache) const;
    void paintOver(QPainter& p, paint::LayerCache& cache) const;
    // Its static layers handed to ahead, for the window as a painter under
    // world will show it: paint() then finds them drawn. The layer under
    // the needle, and the ones over it, may go to different ahead sets.
    void paintAhead(LayersAhead& ahead, const QTransform& world, paint::LayerCache& cache) const;
    void paintBackAhead(LayersAhead& ahead, const QTransform& world, paint::LayerCache& cache) const;
    void paintOverAhead(LayersAhead& ahead, const QTransform& world, paint::LayerCache& cache) const;
};

} // namespace kestrune
