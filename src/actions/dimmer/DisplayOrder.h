#pragma once
#include <QRect>
#include <vector>

namespace kestrune {

// One screen as the dimmer orders them.
struct ScreenPlace {
    QRect geometry;
    bool primary = false;
};

// The positions of the screens in display-index order (index n >= 1 is
// element n - 1): the primary screen first (or, when none is marked, one at
// the origin, else the first), then the others by their left edge; equal
// left edges keep the given order.
std::vector<int> displayOrder(const std::vector<ScreenPlace>& screens);

} // namespace kestrune
