#pragma once
#include <QString>

namespace kestrune {

// The shortest text that reads back as the same double, always with a
// decimal point for whole numbers ("5.0", "1.5", "0.1", "1e+20").
QString shortestDoubleText(double value);

} // namespace kestrune
