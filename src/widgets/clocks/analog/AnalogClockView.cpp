/*
 * Turns a clock's format, colours, label and moment into a painted dial. The rectangle gives the
 * radius R, the format picks the face, and clockFace returns its layers with the label on top.
 * paint() draws them directly, while paintCached() draws the same layers into a cached picture and
 * reuses it while the key stays equal. Whatever a face reads must therefore be in layerKey, or a
 * stale picture would be shown.
 */
#include "widgets/clocks/analog/AnalogClockView.h"

#include "widgets/clocks/analog/DialParts.h"

#include <QHash>
#include <cmath>

namespace kestrune {

using namespace dial;

AnalogFace analogFaceFor(const QString& format)
{
    static const QHash<QString, AnalogFace> byName {
        {QStringLiteral("analog2"), AnalogFace::SwissStation}, {QStringLiteral("analog3"), AnalogFace::DarkMinimalist},
        {QStringLiteral("analog4"), AnalogFace::NeonGlow},     {QStringLiteral("analog5"), AnalogFace::Vintage},
        {QStringLiteral("analog6"), AnalogFace::Radar},        {QStringLiteral("analog7"), AnalogFace::Bauhaus},
        {QStringLiteral("analog8"), AnalogFace::Hologram},     {QStringLiteral("analog9"), AnalogFace::Skeleton},
        {QStringLiteral("analog10"), AnalogFace::Chronograph}, {QStringLiteral("analog11"), AnalogFace::Avionics},
        {QStringLiteral("avionics"), AnalogFace::Avionics},
    };
    // Names match case. "analog1" is not listed; it gets the Standard face in the same way as an
    // empty or unknown name.
    return byName.value(format, AnalogFace::Standard);
}

QColor AnalogClockView::avionicsGreen() { return paint::rgbF(0.25, 0.95, 0.45); }
QColor AnalogClockView::avionicsOrange() { return paint::rgbF(1.0, 0.5, 0.05); }

double AnalogClockView::faceRadius(QSizeF offered)
{
    // 120 by 80 gives R = 40. A small or empty rectangle still gives 10, so the dial can be larger
    // than its rectangle. Only a side that is not finite gives 0, which makes both paint methods
    // draw nothing.
    const double side = std::min(offered.width(), offered.height());
    if (!std::isfinite(side))
        return 0;
    return std::max(side / 2, 10.0);
}

double analogDialOverhang(double R)
{
    // The widest bezel's outer half (0.03 R) and the widest glow's spread
    // (blur 5, three standard deviations, plus the ring it surrounds).
    return 0.05 * R + 12;
}

std::optional<DialLayer> AnalogClockView::labelLayer(double R) const
{
    if (label.isEmpty() || R < 30)
        return std::nullopt;
    // The chord of the dial 0.4 R below its centre, less a margin: a long
    // label shrinks to fit it, then loses its end.
    const double width = 1.6 * R;
    // Capitals are measured, as they are what is drawn. At 0.4 R below the centre the chord is 2 *
    // sqrt(1 - 0.16) R, about 1.83 R, so 1.6 R leaves a margin on both sides.
    const QString upper = label.toUpper();
    const QFont base = paint::font(paint::FontDesign::Rounded, 0.25 * R, paint::FontWeight::Bold);
    const QFont fitted = paint::fittedFont(base, upper, width, 0.6);
    return text(QStringLiteral("label"), paint::elided(fitted, upper, width), fitted, withOpacity(themeColor, 0.6))
        .at(0, 0.4 * R);
}

std::vector<DialLayer> AnalogClockView::clockFace(double R) const
{
    std::vector<DialLayer> layers;
    switch (analogFaceFor(format)) {
    case AnalogFace::Standard:
        layers = standardFace(R);
        break;
    case AnalogFace::SwissStation:
        layers = swissStationFace(R);
        break;
    case AnalogFace::DarkMinimalist:
        layers = darkMinimalistFace(R);
        break;
    case AnalogFace::NeonGlow:
        layers = neonGlowFace(R);
        break;
    case AnalogFace::Vintage:
        layers = vintageFace(R);
        break;
    case AnalogFace::Radar:
        layers = radarFace(R);
        break;
    case AnalogFace::Bauhaus:
        layers = bauhausFace(R);
        break;
    case AnalogFace::Hologram:
        // The whole face glows as one, the label laid over it does not.
        layers.push_back(layer("face", Shape::Group, 2 * R, 2 * R)
                             .children(hologramFace(R))
                             .glow(withOpacity(paint::palette::cyan(), 0.5), 3));
        break;
    case AnalogFace::Skeleton:
        layers = skeletonFace(R);
        break;
    case AnalogFace::Chronograph:
        layers = chronographFace(R);
        break;
    case AnalogFace::Avionics:
        layers = avionicsFace(R, avionicsGreen(), avionicsOrange());
        break;
    }
    if (std::optional<DialLayer> l = labelLayer(R))
        layers.push_back(std::move(*l));
    return layers;
}

void AnalogClockView::paint(QPainter& p, const QRectF& rect) const
{
    const double R = faceRadius(rect.size());
    // Written as !(R > 0) so that a NaN would be turned away too.
    if (!(R > 0) || !std::isfinite(rect.center().x()) || !std::isfinite(rect.center().y()))
        return;
    paintDialLayers(p, clockFace(R), rect.center());
}

// The validity flag keeps an invalid date apart from the epoch, as both give 0 milliseconds.
paint::LayerKey AnalogClockView::layerKey(double R) const
{
    // "Local", an absent zone and every name that is none show the
    // computer's zone, so it is part of what the picture is drawn from.
    return paint::LayerKey::of(QStringLiteral("clocks.analog"), format, themeColor, label, timezoneId,
                               date.isValid(), date.isValid() ? date.toMSecsSinceEpoch() : 0,
                               QString::fromUtf8(QTimeZone::systemTimeZoneId()), R);
}

void AnalogClockView::paintCached(QPainter& p, const QRectF& rect, paint::LayerCache& cache) const
{
    const double R = faceRadius(rect.size());
    if (!(R > 0) || !std::isfinite(rect.center().x()) || !std::isfinite(rect.center().y()))
        return;
    // At R = 100 the overhang is 17, so the picture is 234 on a side. Its origin is the top left
    // corner, which puts the dial centre at (117, 117). A smaller overhang could cut off glows at
    // the rim.
    const double extent = R + analogDialOverhang(R);
    const QRectF area(rect.center() - QPointF(extent, extent), QSizeF(2 * extent, 2 * extent));
    paint::drawAlignedCachedLayer(p, layerKey(R), area, [&](QPainter& lp) {
        paintDialLayers(lp, clockFace(R), QPointF(extent, extent));
    }, cache);
}

} // namespace kestrune
