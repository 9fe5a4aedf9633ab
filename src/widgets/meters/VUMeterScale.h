#pragma once

namespace kestrune {

// The scale of a brand VU dial: the decibel span its print covers and the
// needle's travel in degrees (0 straight up from the pivot, positive
// clockwise). The needle reads only the angles.
struct VUMeterScaleConfig {
    double minDB = -20;
    double maxDB = 3;
    double minAngle = -45;
    double maxAngle = 45;

    bool operator==(const VUMeterScaleConfig&) const = default;

    // Every dial's scale: -20 to +3 dB over +-87.5 (Brennhalt) or +-45 degrees (Vellmore).
    static constexpr VUMeterScaleConfig brennhalt() { return {-20, 3, -87.5, 87.5}; }
    static constexpr VUMeterScaleConfig vellmore() { return {-20, 3, -45, 45}; }
};

// max(0, min(x, 1)); a level that is not a number reads as full scale.
double clampUnit(double x);

// minAngle + (maxAngle - minAngle) x clampUnit(level)^0.85: the curve lifts
// the middle of the scale (0.5 shows at 55 % of the travel).
double levelToNeedleAngle(double level, const VUMeterScaleConfig& config);

// The proportions of a Brennhalt pad of padWidth W by padHeight H (points):
// copper cheeks on both sides, one large dial or two stacked ones, all
// centred on x = W / 2.
struct BhBlackLayoutConfig {
    double padWidth = 0;
    double padHeight = 0;

    // Cheek width as a fraction of W; a dial's bezel ring as a fraction of its diameter.
    static constexpr double kCheekRatio = 0.046;
    static constexpr double kBezelRatio = 0.088;

    double cheekWidth() const { return kCheekRatio * padWidth; }
    // Between the cheeks.
    double innerWidth() const { return padWidth - 2 * cheekWidth(); }
    double stereoDialDiameter() const;
    double upperDialCenterY() const;
    double lowerDialCenterY() const;
    double singleDialDiameter() const;
    double dialCenterX() const { return padWidth / 2; }

    bool operator==(const BhBlackLayoutConfig&) const = default;
};

} // namespace kestrune
