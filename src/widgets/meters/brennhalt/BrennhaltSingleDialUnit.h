#pragma once
#include "paint/Animation.h"
#include "paint/Effects.h"
#include "paint/LayerCache.h"
#include "widgets/meters/VUMeterScale.h"
#include "widgets/meters/brennhalt/BrennhaltCopperWaveMaskView.h"
#include "widgets/meters/brennhalt/BrennhaltFront.h"
#include "widgets/meters/brennhalt/BrennhaltNeedleShape.h"

#include <QBrush>
#include <QPainter>
#include <QString>

namespace kestrune {

// The Brennhalt needle of a face of radius r, filled and shadowed as every
// Brennhalt dial draws it, and turned by angle degrees about the face's
// centre: the shadow is cast before the turn, so it turns with the needle.
// What the VU dial and the monitor meter share.
struct BrennhaltDialNeedle {
    double faceRadius = 0;

    BrennhaltNeedleShape shape() const { return BrennhaltNeedleShape::forFaceRadius(faceRadius); }
    // Dark at the edges of the face's square, grey 0.2 at its middle.
    QBrush fill() const;
    static paint::Shadow shadow() { return {QColor::fromRgbF(0, 0, 0, 0.85f), 2.2, {1.0, 1.6}}; }
    // angle moves over duration seconds as VUMeterNeedleModifier moves it.
    void paint(QPainter& p, paint::NeedleAnimator& needle, double angle, double duration,
               paint::LayerCache& cache = paint::LayerCache::shared()) const;
};

// One complete round Brennhalt VU dial of outer diameter D, in its D x D
// square at (0, 0): base occlusion, backlit face with the Tolvane scale,
// the needle, the copper wave mask with the channel caption and peak lamp
// (over the needle's root), the centre cap, the glass and the bezel. Only
// the needle is drawn anew; the rest comes from cache.
struct BrennhaltSingleDialUnit {
    double level = 0;  // not clamped: the wave mask's lamp reads it as it is
    QString channelName;
    QString valueText;
    double diameter = 0;
    bool isSilver = false;
    VUMeterScaleConfig scaleConfig = VUMeterScaleConfig::brennhalt();

    double faceDiameter() const { return brennhaltFaceDiameter(diameter); }
    double faceRadius() const { return faceDiameter() / 2; }
    // levelToNeedleAngle: held to the scale's ends, a level that is not a number at its top.
    double needleAngle() const { return levelToNeedleAngle(level, scaleConfig); }
    static constexpr double kNeedleDuration = paint::NeedleAnimator::kVUDuration;
    double centerCapDiameter() const;  // max(0.2 r, 4.2)
    BrennhaltCopperWaveMaskView waveMask() const;

    // The dial as a meter of a front, centred at center, its needle's
    // angle kept in needle; both must outlive the meter.
    BrennhaltRoundMeter roundMeter(QPointF center, paint::NeedleAnimator& needle,
                                   paint::LayerCache& cache = paint::LayerCache::shared()) const;
    // The dial alone in its D x D square at (0, 0). A diameter that is not
    // a positive finite number draws nothing.
    void paint(QPainter& p, paint::NeedleAnimator& needle,
               paint::LayerCache& cache = paint::LayerCache::shared()) const;

    bool operator==(const BrennhaltSingleDialUnit&) const = default;
};

} // namespace kestrune
