/*
 * Turns a list of screen rectangles into a list of positions in it, picking the main screen
 * through a chain of fallbacks and sorting the rest from left to right.
 */
#include "actions/dimmer/DisplayOrder.h"

#include <algorithm>

namespace kestrune {

std::vector<int> displayOrder(const std::vector<ScreenPlace>& screens)
{
    if (screens.empty())
        return {};
    const auto find = [&](auto pred) {
        const auto it = std::find_if(screens.begin(), screens.end(), pred);
        return it == screens.end() ? -1 : int(it - screens.begin());
    };
    int main = find([](const ScreenPlace& s) { return s.primary; });
    if (main < 0)
        main = find([](const ScreenPlace& s) { return s.geometry.topLeft() == QPoint(0, 0); });
    if (main < 0)
        main = 0;
    std::vector<int> rest;
    for (int i = 0; i < int(screens.size()); ++i)
        if (i != main)
            rest.push_back(i);
    // Left edges 1920, 0 (primary) and -1280 give 1, 2, 0: the primary leads even though another
    // screen lies further left.
    std::stable_sort(rest.begin(), rest.end(),
        [&](int a, int b) { return screens[size_t(a)].geometry.left() < screens[size_t(b)].geometry.left(); });
    rest.insert(rest.begin(), main);
    return rest;
}

} // namespace kestrune
