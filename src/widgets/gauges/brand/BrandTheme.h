#pragma once
#include "widgets/gauges/GaugeDispatch.h"

#include <QColor>
#include <QString>

namespace kestrune {

// The look a unified brand view (per-core, timer, clock) takes from its
// theme, compared as written: Vellmore when it contains "vl_", black then
// when it contains "black"; otherwise Brennhalt, silver when it contains
// "silver". Any other text, the empty one and "VL_BLACK" included, is a
// Brennhalt face. (The Vellmore monitor meter reads its black look from
// the exact names instead.)
struct BrandTheme {
    Brand brand = Brand::Brennhalt;
    bool isBlackTheme = false;  // Vellmore only
    bool isSilver = false;      // Brennhalt only

    static BrandTheme of(const QString& theme);
    bool operator==(const BrandTheme&) const = default;
};

// The ink of the brand timers' and clocks' figures, before their 0.6
// opacity: light grey on the Vellmore black panel, dark navy on the blue
// one; near black on the Brennhalt silver face, mid grey on the black one.
QColor vellmoreFigureColor(bool isBlackTheme);
QColor brennhaltFigureColor(bool isSilver);

} // namespace kestrune
