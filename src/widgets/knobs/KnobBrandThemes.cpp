/*
 * Turns a theme's name into a choice of knob face, and a chosen look into fixed colours. The
 * string tests pick the face and its look; the palette factories take that look as a bool and work
 * without the name. Both Vellmore palettes take their accent from one function, so a change there
 * reaches the two of them.
 */
#include "widgets/knobs/KnobBrandThemes.h"

#include "paint/Pens.h"

namespace kestrune {

using namespace paint;

bool isBrennhaltBlackTheme(const QString& theme)
{
    // Tested before "silver" is looked for, so a name with both "bh_black" and "silver" passes
    // here and in isSilverTheme too.
    if (theme.contains(QLatin1String("bh_black")))
        return true;
    if (theme.contains(QLatin1String("bh")))
        return !theme.contains(QLatin1String("silver")) && theme != u"bh_silver";
    return false;
}

bool isSilverTheme(const QString& theme)
{
    return theme.contains(QLatin1String("silver")) || theme == u"bh_silver";
}

MasterKnobFace masterKnobFace(const QString& theme)
{
    if (isBrennhaltBlackTheme(theme) || isSilverTheme(theme))
        return MasterKnobFace::Brennhalt;
    return MasterKnobFace::Machined;
}

bool isMachinedBlueTheme(const QString& theme)
{
    return theme.contains(QLatin1String("blue")) || theme == u"vl_blue";
}

QString masterKnobCaption(const QString& label)
{
    return label.isEmpty() ? QStringLiteral("VOL") : label.toUpper();
}

QColor vellmoreAccent(bool blue) { return blue ? rgbF(18.0 / 255, 130.0 / 255, 220.0 / 255) : rgbF(0, 0.98, 0.22); }

MachinedKnobPalette MachinedKnobPalette::of(bool blue)
{
    // The braces fill the fields in declaration order, so reordering the struct would swap colours
    // without an error.
    if (blue)
        return {vellmoreAccent(true), rgbF(0.02, 0.06, 0.14), Qt::black, true};
    return {vellmoreAccent(false), rgbF(0, 0.98, 0.22), rgbF(0, 1.0, 0.25), false};
}

VellmoreScrollPalette VellmoreScrollPalette::of(bool blue)
{
    if (blue)
        return {vellmoreAccent(true), rgbF(0.16, 0.5, 0.82), rgbF(0.02, 0.06, 0.14)};
    return {vellmoreAccent(false), grey(0.06), vellmoreAccent(false)};
}

BrennhaltKnobFinish BrennhaltKnobFinish::of(bool isSilver)
{
    if (isSilver)
        return {grey(0, 0.65), grey(0.15), {grey(1, 0.8), 0.5, {0, 1}}, 0.35};
    return {grey(0.85), grey(0.95), {grey(0, 0.9), 0.5, {0, 1}}, 0.45};
}

} // namespace kestrune
