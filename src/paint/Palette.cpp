/*
 * Holds fixed colour shades with a lookup by name, and converts between QColor and hue, saturation
 * and brightness as fractions.
 */
#include "paint/Palette.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace kestrune::paint {

namespace palette {
QColor red() { return QColor(255, 69, 58); }
QColor orange() { return QColor(255, 159, 10); }
QColor yellow() { return QColor(255, 214, 10); }
QColor green() { return QColor(48, 209, 88); }
QColor mint() { return QColor(99, 230, 226); }
QColor teal() { return QColor(64, 200, 224); }
QColor cyan() { return QColor(100, 210, 255); }
QColor blue() { return QColor(10, 132, 255); }
QColor indigo() { return QColor(94, 92, 230); }
QColor purple() { return QColor(191, 90, 242); }
QColor pink() { return QColor(255, 55, 95); }
QColor brown() { return QColor(172, 142, 104); }
QColor gray() { return QColor(142, 142, 147); }
QColor accentRed() { return QColor(255, 45, 85); }

std::optional<QColor> named(const QString& name)
{
    // Built once, on the first call. The values are functions, so a colour is made only when its
    // name is asked for. Matching is exact: "Red" finds nothing.
    static const QHash<QString, QColor (*)()> byName = {
        {"red", red},       {"orange", orange}, {"yellow", yellow}, {"green", green},   {"mint", mint},
        {"teal", teal},     {"cyan", cyan},     {"blue", blue},     {"indigo", indigo}, {"purple", purple},
        {"pink", pink},     {"brown", brown},   {"gray", gray},     {"grey", gray},     {"accentRed", accentRed},
        {"white", [] { return QColor(Qt::white); }}, {"black", [] { return QColor(Qt::black); }},
        {"clear", [] { return QColor(Qt::transparent); }},
    };
    const auto it = byName.constFind(name);
    if (it == byName.constEnd())
        return std::nullopt;
    return (*it)();
}
} // namespace palette

QColor hsb(double hue, double saturation, double brightness, double opacity)
{
    // fmod keeps the sign, so -0.25 stays -0.25 and needs the added turn to become 0.75; 1.25
    // becomes 0.25.
    double h = std::fmod(hue, 1.0);
    if (h < 0)
        h += 1.0;
    // QColor gives an invalid colour for parts outside 0 to 1, hence the clamping; unlike the hue,
    // these stop at the ends instead of wrapping.
    return QColor::fromHsvF(float(h), float(std::clamp(saturation, 0.0, 1.0)), float(std::clamp(brightness, 0.0, 1.0)),
                            float(std::clamp(opacity, 0.0, 1.0)));
}

Hsb toHsb(const QColor& color)
{
    float h = 0, s = 0, v = 0, a = 1;
    color.toHsv().getHsvF(&h, &s, &v, &a);
    // Qt reports a hue of -1 for a colour without one, which is turned into 0 here.
    return {h < 0 ? 0.0 : double(h), double(s), double(v), double(a)};
}

} // namespace kestrune::paint
