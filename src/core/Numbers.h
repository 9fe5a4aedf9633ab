#pragma once
#include <QString>

namespace kestrune {

// The shortest text that reads back as the same double, always with a
// decimal point: fixed notation from 1e-4 up to 2^53 ("5.0", "100000.0",
// "0.1"), scientific beyond ("1.0e+16").
QString shortestDoubleText(double value);

} // namespace kestrune
