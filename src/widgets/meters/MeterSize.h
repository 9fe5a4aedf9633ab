#pragma once
#include <QSizeF>
#include <cmath>

namespace kestrune {

// Whether a meter part of this size draws anything: both sides finite and
// above 0. An empty or broken size draws nothing rather than dividing by it.
inline bool isDrawableSize(QSizeF s)
{
    return std::isfinite(s.width()) && std::isfinite(s.height()) && s.width() > 0 && s.height() > 0;
}

} // namespace kestrune
