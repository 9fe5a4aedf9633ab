/*
 * Turns levels into needle angles and works out dial diameters and centres on a pad, from the
 * arguments and fields alone.
 */
#include "widgets/meters/VUMeterScale.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

double clampUnit(double x)
{
    // std::clamp would hand NaN straight back, and the angle would become NaN too.
    if (std::isnan(x))
        return 1;
    return std::clamp(x, 0.0, 1.0);
}

double levelToNeedleAngle(double level, const VUMeterScaleConfig& config)
{
    return config.minAngle + (config.maxAngle - config.minAngle) * std::pow(clampUnit(level), 0.85);
}

double BhBlackLayoutConfig::stereoDialDiameter() const { return std::min(0.88 * innerWidth(), 0.435 * padHeight); }

double BhBlackLayoutConfig::upperDialCenterY() const
{
    // On a 200 x 200 pad the diameter is 87, so the centres are at 51.5 and 148.5 with a gap of 10
    // between the dials.
    return padHeight / 2 - stereoDialDiameter() / 2 - 0.025 * padHeight;
}

double BhBlackLayoutConfig::lowerDialCenterY() const
{
    return padHeight / 2 + stereoDialDiameter() / 2 + 0.025 * padHeight;
}

double BhBlackLayoutConfig::singleDialDiameter() const { return std::min(0.865 * innerWidth(), 0.865 * padHeight); }

} // namespace kestrune
