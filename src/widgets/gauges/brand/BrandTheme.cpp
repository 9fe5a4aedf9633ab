/*
 * Reads a theme's text into a brand and a colour flag, and picks the figure ink for each flag.
 */
#include "widgets/gauges/brand/BrandTheme.h"

#include "paint/Pens.h"

namespace kestrune {

BrandTheme BrandTheme::of(const QString& theme)
{
    BrandTheme t;
    t.brand = brandOf(theme);
    // Only the chosen brand's flag is read, so the other stays false and cannot make two equal
    // looks compare as different.
    if (t.brand == Brand::Vellmore)
        t.isBlackTheme = theme.contains(QLatin1String("black"));
    else
        t.isSilver = theme.contains(QLatin1String("silver"));
    return t;
}

QColor vellmoreFigureColor(bool isBlackTheme)
{
    return isBlackTheme ? paint::rgbF(0.7, 0.7, 0.7) : paint::rgbF(0.02, 0.06, 0.14);
}

QColor brennhaltFigureColor(bool isSilver) { return isSilver ? paint::grey(0.15) : paint::rgbF(0.4, 0.4, 0.4); }

} // namespace kestrune
