#pragma once
#include <QColor>
#include <QString>
#include <optional>

namespace kestrune::paint {

// The named system colours the views use ("system red", "the standard
// orange"), one shade each wherever a view names it: the dark-appearance
// values, as the host's dark windows show them.
namespace palette {
QColor red();       // (255, 69, 58)
QColor orange();    // (255, 159, 10)
QColor yellow();    // (255, 214, 10)
QColor green();     // (48, 209, 88)
QColor mint();      // (99, 230, 226)
QColor teal();      // (64, 200, 224)
QColor cyan();      // (100, 210, 255)
QColor blue();      // (10, 132, 255)
QColor indigo();    // (94, 92, 230)
QColor purple();    // (191, 90, 242)
QColor pink();      // (255, 55, 95)
QColor brown();     // (172, 142, 104)
QColor gray();      // (142, 142, 147)
// The views' accent: sRGB (255, 45, 85).
QColor accentRed();
// By lower-case name ("red", "gray" or "grey", "accentRed" too; "white",
// "black" and "clear" are pure); nothing for other names.
std::optional<QColor> named(const QString& name);
} // namespace palette

// A colour from hue, saturation and brightness (0-1 each; the hue wraps).
QColor hsb(double hue, double saturation, double brightness, double opacity = 1.0);
struct Hsb {
    double hue = 0, saturation = 0, brightness = 0, opacity = 1;
};
// A colour's hue, saturation and brightness; a grey has no hue and reads 0.
Hsb toHsb(const QColor& color);

} // namespace kestrune::paint
