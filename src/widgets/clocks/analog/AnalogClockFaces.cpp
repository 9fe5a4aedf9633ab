// The eleven faces as tables of layers, back to front, centred on the dial
// centre. Sizes are multiples of R, most with a floor in points; line
// widths, blurs and shadow offsets in points do not scale.
#include "paint/Gradients.h"
#include "paint/Shapes.h"
#include "widgets/clocks/analog/AnalogClockView.h"
#include "widgets/clocks/analog/DialParts.h"

#include <QLineF>
#include <cmath>
#include <numbers>

namespace kestrune {

using namespace dial;
using paint::FontDesign;
using paint::FontWeight;
namespace palette = paint::palette;

namespace {

// Numbers the parts of a repeated mark, so ("marker", 3) becomes "marker.3".
QString indexed(const char* name, int i) { return QString::fromLatin1(name) + u'.' + QString::number(i); }

// A date window's text: the day or date as given, centred in its box.
DialLayer windowText(const QString& content, FontDesign design, double size, const QColor& color)
{
    return text(QStringLiteral("dateWindow.text"), content, paint::font(design, size, FontWeight::Bold), color);
}

} // namespace

// Standard

DialLayer standardCardinalMarker(int i, double R, const QColor& color)
{
    // Used below R = 30, where only the quarters are marked, so i runs from 0 to 3 in steps of 90
    // degrees. At R = 25 both floors apply: the mark is 2 by 6 and its centre lies 25 - 4 = 21
    // out, so it spans 18 to 24 and ends inside the rim.
    return layer(indexed("marker", i), Shape::Rect, max(0.04 * R, 2.0), max(0.16 * R, 6.0))
        .up(R - max(0.1 * R, 4.0))
        .turned(i * 90.0)
        .filled(color);
}

// The mark is first moved up from the dial centre and then turned about it, which carries it to
// its hour; i = 0 is twelve o'clock. Every third mark is longer and wider. At R = 100 those are 4
// by 16 and span 82 to 98, while the others are 2 by 9 and span 89.5 to 98.5.
DialLayer standardHourMarker(int i, double R, const QColor& color)
{
    if (i % 3 == 0)
        return layer(indexed("marker", i), Shape::Rect, max(0.04 * R, 2.0), max(0.16 * R, 6.0))
            .up(R - max(0.1 * R, 4.0))
            .turned(i * 30.0)
            .filled(color);
    return layer(indexed("marker", i), Shape::Rect, max(0.02 * R, 1.0), max(0.09 * R, 4.0))
        .up(R - max(0.06 * R, 3.0))
        .turned(i * 30.0)
        .filled(color);
}

std::vector<DialLayer> standardDateWindow(double R, const AnalogClockView& clock)
{
    // Box and border share these sizes, so a change here keeps them aligned. At R = 25 the floors
    // decide: 0.32 R is 8 and becomes 14, 0.22 R is 5.5 and becomes 10, and the text size goes
    // from 4.5 to 8.
    const double w = max(0.32 * R, 14.0), h = max(0.22 * R, 10.0), corner = max(0.03 * R, 1.0);
    return {
        layer("dateWindow.box", Shape::RoundedRect, w, h).corner(corner).filled(black(0.4)),
        layer("dateWindow.border", Shape::RoundedRect, w, h).corner(corner).stroked(withOpacity(clock.themeColor, 0.7), 1),
        windowText(clock.dateText(QStringLiteral("d")), FontDesign::Monospaced, max(0.18 * R, 8.0), clock.themeColor),
    };
}

// Builds the face back to front: ring, marks, date, hands, cap. The order matters, since the hands
// must cross over the date window and the cap must cover the point where they meet. Ring, marks,
// date, hour hand and minute hand take themeColor; the second hand and the dot on the cap stay
// red.
std::vector<DialLayer> AnalogClockView::standardFace(double R) const
{
    const ClockTime t = time();
    const QColor theme = themeColor;
    const QColor handShadow = black(0.5);
    std::vector<DialLayer> layers;
    layers.push_back(layer("ring", Shape::Circle, 2 * R, 2 * R).stroked(theme, max(0.04 * R, 1.5)).shadow(black(0.3), 2));
    // Two size steps apply. Below R = 30 there are four marks instead of twelve, and below R = 25
    // there is no date. From 25 up to 30 the face has four marks and a date.
    if (R < 30)
        for (int i = 0; i < 4; ++i)
            layers.push_back(standardCardinalMarker(i, R, theme));
    else
        for (int i = 0; i < 12; ++i)
            layers.push_back(standardHourMarker(i, R, theme));
    if (R >= 25)
        layers.push_back(window("dateWindow", standardDateWindow(R, *this)).at(0.5 * R, 0));
    layers.push_back(hand("hourHand", Shape::RoundedRect, max(0.05 * R, 2.5), 0.52 * R, t.hourAngle())
                         .corner(max(0.02 * R, 1.0))
                         .filled(theme)
                         .shadow(handShadow, 1, {0, 1}));
    layers.push_back(hand("minuteHand", Shape::RoundedRect, max(0.035 * R, 2.0), 0.72 * R, t.minuteAngle())
                         .corner(max(0.02 * R, 1.0))
                         .filled(theme)
                         .shadow(handShadow, 1, {0, 1}));
    // The shift is a little less than half the length, so the hand passes the centre: 0.41 R +
    // 0.43 R = 0.84 R at the tip and 0.02 R behind the pivot, which the cap covers.
    layers.push_back(layer("secondHand", Shape::RoundedRect, max(0.02 * R, 1.2), 0.86 * R)
                         .corner(max(0.01 * R, 0.5))
                         .up(0.41 * R)
                         .turned(t.secondAngle())
                         .filled(palette::red()));
    const double cap = max(0.08 * R, 4.0), dot = max(0.04 * R, 2.0);
    layers.push_back(layer("cap", Shape::Circle, cap, cap).filled(black()));
    layers.push_back(layer("capDot", Shape::Circle, dot, dot).filled(palette::red()));
    return layers;
}

// Swiss Station

DialLayer swissStationTick(int i, double R)
{
    // Both shifts are R less half the tick's length, so long and short ticks end on the rim while
    // the length floors do not apply. At R = 100 a five-minute tick spans 78 to 100 and a minute
    // tick 92 to 100. Changing a length means changing its shift too.
    if (i % 5 == 0)
        return layer(indexed("tick", i), Shape::Rect, max(0.05 * R, 3.0), max(0.22 * R, 8.0))
            .up(0.89 * R)
            .turned(i * 6.0)
            .filled(black());
    return layer(indexed("tick", i), Shape::Rect, max(0.02 * R, 1.0), max(0.08 * R, 4.0))
        .up(0.96 * R)
        .turned(i * 6.0)
        .filled(black());
}

std::vector<DialLayer> swissStationDateWindow(double R, const AnalogClockView& clock)
{
    // Unlike the Standard window this one has no border and ignores themeColor: black text on a
    // white box.
    return {
        layer("dateWindow.box", Shape::RoundedRect, max(0.3 * R, 14.0), max(0.22 * R, 10.0))
            .corner(max(0.02 * R, 1.0))
            .filled(white()),
        windowText(clock.dateText(QStringLiteral("d")), FontDesign::Default, max(0.18 * R, 8.0), black()),
    };
}

DialLayer swissStationSecondsHand(double R)
{
    // The rod runs from the centre to 0.6 R and the disc, 0.2 R across, from 0.55 R to 0.75 R, so
    // they overlap and show no gap. The group is returned pointing at twelve; the caller must set
    // its turn.
    const double disc = max(0.2 * R, 6.0);
    return layer("secondHand", Shape::Group, 0, 0)
        .children({
            layer("secondHand.rod", Shape::Rect, max(0.03 * R, 1.5), 0.6 * R).up(0.3 * R).filled(palette::red()),
            layer("secondHand.disc", Shape::Circle, disc, disc).up(0.65 * R).filled(palette::red()),
        });
}

// Ring, ticks, date and hands have fixed colours here; themeColor reaches this face only through
// the label that clockFace adds. The sixty ticks are drawn at every size, and only the date is
// dropped below R = 25.
std::vector<DialLayer> AnalogClockView::swissStationFace(double R) const
{
    const ClockTime t = time();
    std::vector<DialLayer> layers;
    layers.push_back(layer("ring", Shape::Circle, 2 * R, 2 * R).stroked(white(0.5), 2));
    for (int i = 0; i < 60; ++i)
        layers.push_back(swissStationTick(i, R));
    if (R >= 25)
        layers.push_back(window("dateWindow", swissStationDateWindow(R, *this)).at(0.5 * R, 0));
    layers.push_back(layer("hourHand", Shape::Rect, max(0.08 * R, 4.0), 0.55 * R)
                         .up(0.27 * R)
                         .turned(t.hourAngle())
                         .filled(black()));
    layers.push_back(hand("minuteHand", Shape::Rect, max(0.06 * R, 3.0), 0.8 * R, t.minuteAngle())
                         .filled(black()));
    DialLayer seconds = swissStationSecondsHand(R);
    // Turning the group instead of its children swings rod and disc together about the dial
    // centre, so the disc stays on the end of the rod.
    seconds.turn = t.secondAngle();
    layers.push_back(std::move(seconds));
    return layers;
}

// Dark Minimalist

DialLayer darkMinimalistTick(int i, double R)
{
    // All twelve ticks are alike, with no longer quarters. Each is 0.1 R long and centred at 0.95
    // R, so it runs from 0.9 R to the rim until the floor of 4 takes over below R = 40.
    return layer(indexed("tick", i), Shape::Rect, max(0.01 * R, 1.0), max(0.1 * R, 4.0))
        .up(0.95 * R)
        .turned(i * 30.0)
        .filled(white(0.3));
}

// This face shows no seconds: the two hands and the dot are all that lies over the ticks and the
// date. The minute hand comes after the hour hand and is slightly transparent, so the hour hand
// shows through where they cross.
std::vector<DialLayer> AnalogClockView::darkMinimalistFace(double R) const
{
    const ClockTime t = time();
    std::vector<DialLayer> layers;
    layers.push_back(layer("ring", Shape::Circle, 2 * R, 2 * R).stroked(white(0.3), 2));
    for (int i = 0; i < 12; ++i)
        layers.push_back(darkMinimalistTick(i, R));
    if (R >= 25)
        layers.push_back(text("date", t.upperText(QStringLiteral("MMM d")),
                              paint::font(FontDesign::Default, max(0.12 * R, 7.0), FontWeight::Light), white(0.85))
                             .at(0, 0.42 * R));
    layers.push_back(hand("hourHand", Shape::Capsule, max(0.02 * R, 2.0), 0.5 * R, t.hourAngle())
                         .filled(white()));
    layers.push_back(hand("minuteHand", Shape::Capsule, max(0.015 * R, 1.5), 0.8 * R, t.minuteAngle())
                         .filled(white(0.8)));
    const double dot = max(0.04 * R, 2.0);
    layers.push_back(layer("centerDot", Shape::Circle, dot, dot).filled(white()));
    return layers;
}

// Neon Glow

DialLayer neonGlowDot(int i, double R)
{
    // One dot per quarter, hence the 90 degree step. At R = 100 it is 8 across and spans 86 to 94
    // from the centre. Below R = 50 it stays 4 across.
    const double d = max(0.08 * R, 4.0);
    return layer(indexed("dot", i), Shape::Circle, d, d)
        .up(0.9 * R)
        .turned(i * 90.0)
        .filled(palette::pink())
        .glow(palette::pink(), 4);
}

std::vector<DialLayer> neonGlowDateWindow(double R, const AnalogClockView& clock)
{
    // windowText returns a finished layer, so the text is wrapped in a LayerBuilder again to give
    // it a glow. The box itself has none; border and text each carry their own, in cyan and pink.
    const double w = max(0.32 * R, 14.0), h = max(0.22 * R, 10.0), corner = max(0.03 * R, 1.5);
    return {
        layer("dateWindow.box", Shape::RoundedRect, w, h).corner(corner).filled(black(0.5)),
        layer("dateWindow.border", Shape::RoundedRect, w, h)
            .corner(corner)
            .stroked(palette::cyan(), 1.5)
            .glow(palette::cyan(), 3),
        LayerBuilder(windowText(clock.dateText(QStringLiteral("d")), FontDesign::Monospaced, max(0.16 * R, 8.0),
                                palette::pink()))
            .glow(palette::pink(), 2),
    };
}

// Hour and minute are told apart by colour as well as length, cyan for the hour and pink for the
// minute, and there is no second hand. Ring, dots, hands and centre dot each have their own glow,
// unlike the Hologram face, which clockFace also wraps in one glow as a whole.
std::vector<DialLayer> AnalogClockView::neonGlowFace(double R) const
{
    const ClockTime t = time();
    const QColor cyan = palette::cyan(), pink = palette::pink();
    std::vector<DialLayer> layers;
    layers.push_back(layer("ring", Shape::Circle, 2 * R, 2 * R).stroked(withOpacity(cyan, 0.5), 2).glow(cyan, 5));
    for (int i = 0; i < 4; ++i)
        layers.push_back(neonGlowDot(i, R));
    if (R >= 25)
        layers.push_back(window("dateWindow", neonGlowDateWindow(R, *this)).at(0.5 * R, 0));
    layers.push_back(hand("hourHand", Shape::Capsule, max(0.08 * R, 4.0), 0.5 * R, t.hourAngle())
                         .stroked(cyan, 2)
                         .inside()
                         .glow(cyan, 4));
    // The hands are outlines drawn inside their shape, so the line does not widen them. At R = 100
    // this hand is 4 wide and the two 2-point sides meet, which makes it look solid; the hour
    // hand, 8 wide, keeps a gap of 4.
    layers.push_back(hand("minuteHand", Shape::Capsule, max(0.04 * R, 2.0), 0.8 * R, t.minuteAngle())
                         .stroked(pink, 2)
                         .inside()
                         .glow(pink, 4));
    const double dot = max(0.1 * R, 4.0);
    layers.push_back(layer("centerDot", Shape::Circle, dot, dot).filled(white()).glow(white(), 3));
    return layers;
}

// Vintage

namespace {
// The one ink shared by the numerals and the date, so both change together.
QColor darkBrown() { return paint::rgbF(0.2, 0.1, 0.05); }
} // namespace

DialLayer vintageNumeral(int i, double R)
{
    // i must be a valid index into vintageNumerals; a negative one would become a huge size_t.
    // Since i = 0 is not turned, the first entry belongs at twelve o'clock. Each numeral turns
    // with its place on the dial, so the one at six stands on its head.
    return text(indexed("numeral", i), QString::fromLatin1(vintageNumerals[size_t(i)]),
                paint::font(FontDesign::Serif, max(0.2 * R, 8.0), FontWeight::Bold), darkBrown())
        .up(0.8 * R)
        .turned(i * 30.0);
}

std::vector<DialLayer> AnalogClockView::vintageFace(double R) const
{
    const ClockTime t = time();
    std::vector<DialLayer> layers;
    layers.push_back(layer("ring", Shape::Circle, 2 * R, 2 * R).stroked(palette::brown(), 3));
    for (int i = 0; i < 12; ++i)
        layers.push_back(vintageNumeral(i, R));
    // The date goes 0.38 R above the centre, where it stays clear of the label that labelLayer
    // puts 0.4 R below it.
    if (R >= 25)
        layers.push_back(text("date", t.upperText(QStringLiteral("MMM d")),
                              paint::font(FontDesign::Serif, max(0.12 * R, 7.0), FontWeight::Bold), darkBrown())
                             .up(0.38 * R));
    layers.push_back(hand("hourHand", Shape::Capsule, max(0.08 * R, 3.0), 0.5 * R, t.hourAngle())
                         .filled(black(0.8)));
    layers.push_back(hand("minuteHand", Shape::Capsule, max(0.05 * R, 2.0), 0.7 * R, t.minuteAngle())
                         .filled(black(0.8)));
    return layers;
}

// Radar

QPainterPath radarCrosshair(double R)
{
    // The path is laid out in a box from 0 to 2 R with the centre at (R, R), not around the dial
    // centre, so the caller has to shift it. The second moveTo starts a new line; without it the
    // end of the vertical would be joined to the horizontal.
    QPainterPath path;
    path.moveTo(R, 0);
    path.lineTo(R, 2 * R);
    path.moveTo(0, R);
    path.lineTo(2 * R, R);
    return path;
}

std::vector<DialLayer> AnalogClockView::radarFace(double R) const
{
    const ClockTime t = time();
    const QColor green = palette::green();
    std::vector<DialLayer> layers;
    // The sizes are diameters, so the rings lie at R, 0.75 R, 0.5 R and 0.25 R, evenly spaced. The
    // outer one is stronger and thicker, as it is also the edge of the dial.
    layers.push_back(layer("rangeRing.0", Shape::Circle, 2 * R, 2 * R).stroked(withOpacity(green, 0.5), 2));
    layers.push_back(layer("rangeRing.1", Shape::Circle, 1.5 * R, 1.5 * R).stroked(withOpacity(green, 0.3), 1));
    layers.push_back(layer("rangeRing.2", Shape::Circle, R, R).stroked(withOpacity(green, 0.3), 1));
    layers.push_back(layer("rangeRing.3", Shape::Circle, 0.5 * R, 0.5 * R).stroked(withOpacity(green, 0.3), 1));
    LayerBuilder crosshair = layer("crosshair", Shape::Path, 2 * R, 2 * R).stroked(withOpacity(green, 0.4), 1);
    // A Path layer takes its outline from this field, set here through the builder. The shift by
    // (-R, -R) moves the crossing to the dial centre: at R = 100 the top end goes from (100, 0) to
    // (0, -100).
    crosshair.layer().path = radarCrosshair(R).translated(-R, -R);
    layers.push_back(crosshair);
    if (R >= 25)
        layers.push_back(text("dateReadout", QStringLiteral("D:") + t.upperText(QStringLiteral("MMM d")),
                              paint::font(FontDesign::Monospaced, max(0.1 * R, 6.0), FontWeight::Bold),
                              withOpacity(green, 0.9))
                             .at(0.38 * R, 0.38 * R)
                             .glow(green, 2));
    // The beam's bright edge leads at the seconds and fades to clear half a
    // turn behind it; the half ahead, where it has not swept yet, is clear,
    // so only the half disc behind is filled. Before its turn the edge
    // points at 3 o'clock.
    const QConicalGradient beam = paint::conicalGradient(
        QPointF(0, 0), 0, {{0, withOpacity(green, 0)}, {0.5, withOpacity(green, 0)}, {1, withOpacity(green, 0.8)}});
    // The beam stands in for a second hand. Its edge starts at three o'clock, a quarter turn past
    // twelve, so 90 is taken off: a second angle of 0 turns it by -90 to point at twelve, and an
    // angle of 90 leaves it where it is.
    LayerBuilder sweep = layer("beam", Shape::Path, 2 * R, 2 * R).turned(t.secondAngle() - 90).filled(beam);
    QPainterPath behind(QPointF(0, 0));
    // Qt counts arc angles anticlockwise from three o'clock, so 0 to 180 is the upper half, which
    // lies behind an edge moving clockwise. The path starts at the centre, and closing it leads
    // back there. A sweep of -180 would fill the clear half of the gradient.
    behind.arcTo(QRectF(-R, -R, 2 * R, 2 * R), 0, 180);
    behind.closeSubpath();
    sweep.layer().path = behind;
    layers.push_back(sweep);
    layers.push_back(hand("hourHand", Shape::Capsule, max(0.05 * R, 2.0), 0.5 * R, t.hourAngle())
                         .filled(withOpacity(green, 0.6)));
    layers.push_back(hand("minuteHand", Shape::Capsule, max(0.03 * R, 1.5), 0.8 * R, t.minuteAngle())
                         .filled(withOpacity(green, 0.8)));
    return layers;
}

// Bauhaus

std::vector<DialLayer> bauhausDateStack(double R, const AnalogClockView& clock)
{
    // Returns exactly two lines, month first and day second, both still centred on the same point.
    // bauhausFace reads them by index and places them once their heights are known, so keep the
    // order and the count.
    const ClockTime t = clock.time();
    return {
        text("dateColumn.month", t.upperText(QStringLiteral("MMM")),
             paint::font(FontDesign::Rounded, max(0.09 * R, 6.0), FontWeight::Black), black(0.6)),
        text("dateColumn.day", t.text(QStringLiteral("d")),
             paint::font(FontDesign::Rounded, max(0.15 * R, 8.0), FontWeight::Black), black()),
    };
}

std::vector<DialLayer> AnalogClockView::bauhausFace(double R) const
{
    const ClockTime t = time();
    std::vector<DialLayer> layers;
    layers.push_back(layer("rim", Shape::Circle, 2 * R, 2 * R).stroked(paint::grey(0.8), 2));
    if (R >= 25) {
        // The month over the day, the lines overlapping by 0.01 R.
        std::vector<DialLayer> lines = bauhausDateStack(R, *this);
        const double spacing = -0.01 * R;
        const double hm = lines[0].size.height(), hd = lines[1].size.height();
        const double height = hm + spacing + hd;
        const double width = max(lines[0].size.width(), lines[1].size.width());
        // The month is set against the top of the stack and the day against its bottom. If at R =
        // 100 they measured 12 and 20 high, the stack would be 12 - 1 + 20 = 31: the month's
        // centre goes to -9.5 and the day's to 5.5, so they span -15.5 to -3.5 and -4.5 to 15.5
        // and share 1.
        lines[0].move = QPointF(0, -height / 2 + hm / 2);
        lines[1].move = QPointF(0, height / 2 - hd / 2);
        // Width and height were taken from the lines beforehand because the list is moved into the
        // group here and must not be read afterwards.
        layers.push_back(layer("dateColumn", Shape::Group, width, height).at(0, 0.44 * R).children(std::move(lines)));
    }
    // These two have no floor and shrink with the dial: at R = 10 the disc is 3 across and the cap
    // 1. The disc is the hour hand; centred 0.4 R out, it spans 0.25 R to 0.55 R.
    const double disc = 0.3 * R, cap = 0.1 * R;
    layers.push_back(layer("hourDisc", Shape::Circle, disc, disc)
                         .up(0.4 * R)
                         .turned(t.hourAngle())
                         .filled(palette::blue()));
    layers.push_back(hand("minuteBar", Shape::Rect, max(0.1 * R, 4.0), 0.8 * R, t.minuteAngle())
                         .filled(palette::red()));
    // The bar is R long but moved up only 0.3 R, so it reaches 0.8 R ahead of the centre and 0.2 R
    // behind it. It lies over the minute bar, and the cap goes on last to cover the pivot.
    layers.push_back(layer("secondsBar", Shape::Rect, max(0.02 * R, 1.5), R)
                         .up(0.3 * R)
                         .turned(t.secondAngle())
                         .filled(palette::yellow()));
    layers.push_back(layer("cap", Shape::Circle, cap, cap).filled(black()));
    return layers;
}

// Hologram

DialLayer hologramTick(int i, double R)
{
    // At R = 100 a tick is 2 by 5 and spans 92.5 to 97.5, just short of the rim. Below R = 60 its
    // length stays at 3.
    return layer(indexed("tick", i), Shape::Rect, max(0.02 * R, 1.5), max(0.05 * R, 3.0))
        .up(0.95 * R)
        .turned(i * 30.0)
        .filled(withOpacity(palette::cyan(), 0.4));
}

// Everything returned here becomes the content of one glowing group in clockFace, so the glow on
// the date comes on top of the group's. The rim and the dashed border follow the same circle, but
// the dashes are kept inside its edge. The face has no second hand.
std::vector<DialLayer> AnalogClockView::hologramFace(double R) const
{
    const ClockTime t = time();
    const QColor cyan = palette::cyan();
    std::vector<DialLayer> layers;
    layers.push_back(layer("rim", Shape::Circle, 2 * R, 2 * R).stroked(withOpacity(cyan, 0.3), 1));
    layers.push_back(
        layer("dashedBorder", Shape::Circle, 2 * R, 2 * R).stroked(withOpacity(cyan, 0.3), 1).inside().dashes({4, 4}));
    for (int i = 0; i < 12; ++i)
        layers.push_back(hologramTick(i, R));
    // The date is bare text to the right of the centre, without a window; 5 January reads 01.05.
    if (R >= 25)
        layers.push_back(text("dateReadout", t.text(QStringLiteral("MM.dd")),
                              paint::font(FontDesign::Rounded, max(0.11 * R, 7.0), FontWeight::Medium),
                              withOpacity(cyan, 0.85))
                             .at(0.46 * R, 0)
                             .glow(cyan, 3));
    layers.push_back(hand("hourHand", Shape::Capsule, max(0.05 * R, 2.5), 0.5 * R, t.hourAngle())
                         .filled(withOpacity(cyan, 0.6)));
    layers.push_back(hand("minuteHand", Shape::Capsule, max(0.03 * R, 1.5), 0.8 * R, t.minuteAngle())
                         .filled(withOpacity(cyan, 0.8)));
    const double dot = max(0.06 * R, 3.0);
    layers.push_back(layer("centerDot", Shape::Circle, dot, dot).filled(cyan));
    return layers;
}

// Skeleton

DialLayer skeletonHourMarker(int i, double R)
{
    // Length 0.15 R centred at 0.925 R runs from 0.85 R to R. This face has no ring at the rim, so
    // the outer ends of these marks define the edge of the dial.
    return layer(indexed("marker", i), Shape::Rect, max(0.02 * R, 1.0), max(0.15 * R, 6.0))
        .up(0.925 * R)
        .turned(i * 30.0)
        .filled(palette::gray());
}

std::vector<DialLayer> skeletonDateWindow(double R, const AnalogClockView& clock)
{
    // Box and border use the same size and corner, as in the Standard window, but the colours are
    // fixed greys and white. At R = 100 the window is 30 by 22.
    const double w = max(0.3 * R, 14.0), h = max(0.22 * R, 10.0), corner = max(0.02 * R, 1.0);
    return {
        layer("dateWindow.box", Shape::RoundedRect, w, h).corner(corner).filled(black(0.6)),
        layer("dateWindow.border", Shape::RoundedRect, w, h).corner(corner).stroked(palette::gray(), 1.5),
        windowText(clock.dateText(QStringLiteral("d")), FontDesign::Monospaced, max(0.16 * R, 8.0), white()),
    };
}

std::vector<DialLayer> AnalogClockView::skeletonFace(double R) const
{
    const ClockTime t = time();
    const QColor gray = palette::gray();
    // Both hands share this line width. They are stroked without a fill, so the rings and the date
    // show through them. The line is not kept inside, so it straddles the edge: at R = 100 the
    // hour hand is 8 wide with a line of 3, giving 11 outside and a gap of 5.
    const double outline = max(0.03 * R, 1.5);
    std::vector<DialLayer> layers;
    // The sizes are diameters, so these rings lie at 0.4 R and 0.6 R, well inside the marks. The
    // date window, centred at 0.5 R, is drawn later and covers a part of both.
    layers.push_back(
        layer("innerRing", Shape::Circle, 0.8 * R, 0.8 * R).stroked(withOpacity(gray, 0.3), max(0.02 * R, 1.0)));
    layers.push_back(
        layer("outerRing", Shape::Circle, 1.2 * R, 1.2 * R).stroked(withOpacity(gray, 0.2), max(0.05 * R, 2.0)));
    for (int i = 0; i < 12; ++i)
        layers.push_back(skeletonHourMarker(i, R));
    if (R >= 25)
        layers.push_back(window("dateWindow", skeletonDateWindow(R, *this)).at(0.5 * R, 0));
    layers.push_back(hand("hourHand", Shape::Capsule, max(0.08 * R, 4.0), 0.5 * R, t.hourAngle())
                         .stroked(white(), outline));
    layers.push_back(hand("minuteHand", Shape::Capsule, max(0.06 * R, 3.0), 0.75 * R, t.minuteAngle())
                         .stroked(white(), outline));
    // The tip reaches 0.35 R + 0.425 R = 0.775 R, and a tail of 0.075 R sticks out behind the
    // centre.
    layers.push_back(layer("secondHand", Shape::Rect, max(0.015 * R, 1.0), 0.85 * R)
                         .up(0.35 * R)
                         .turned(t.secondAngle())
                         .filled(palette::red()));
    const double cap = max(0.05 * R, 3.0);
    layers.push_back(layer("cap", Shape::Circle, cap, cap).filled(gray));
    return layers;
}

// Chronograph

DialLayer chronographHourMarker(int i, double R)
{
    // At R = 100 the mark spans 82.5 to 97.5, while the bezel, 4 wide and centred on the rim,
    // begins at 98. Lengthening the mark or widening the bezel makes them touch.
    return layer(indexed("marker", i), Shape::Rect, max(0.03 * R, 2.0), max(0.15 * R, 6.0))
        .up(0.9 * R)
        .turned(i * 30.0)
        .filled(white());
}

std::vector<DialLayer> chronographDateWindow(double R, const AnalogClockView& clock)
{
    // Smaller than the windows of the other faces, because it has to fit between two sub-dials.
    const double w = max(0.26 * R, 12.0), h = max(0.19 * R, 9.0), corner = max(0.02 * R, 1.0);
    return {
        layer("dateWindow.box", Shape::RoundedRect, w, h).corner(corner).filled(paint::grey(0.15)),
        layer("dateWindow.border", Shape::RoundedRect, w, h).corner(corner).stroked(white(0.6), 1),
        windowText(clock.dateText(QStringLiteral("d")), FontDesign::Monospaced, max(0.13 * R, 7.0), white()),
    };
}

std::vector<DialLayer> AnalogClockView::chronographFace(double R) const
{
    const ClockTime t = time();
    std::vector<DialLayer> layers;
    layers.push_back(layer("bezel", Shape::Circle, 2 * R, 2 * R).stroked(paint::grey(0.3), max(0.04 * R, 2.0)));
    for (int i = 0; i < 12; ++i)
        layers.push_back(chronographHourMarker(i, R));
    // A diameter, so each sub-dial has a radius of 0.2 R around a centre 0.4 R out and spans 0.2 R
    // to 0.6 R. The date window at (0.38 R, 0.38 R) starts at 0.25 R across and 0.285 R down,
    // which clears the right and the lower one. Its floors make it relatively larger on small
    // dials.
    const double sub = 0.4 * R;
    layers.push_back(layer("subDial.left", Shape::Circle, sub, sub).at(-0.4 * R, 0).stroked(white(0.5), 1));
    layers.push_back(layer("subDial.right", Shape::Circle, sub, sub).at(0.4 * R, 0).stroked(white(0.5), 1));
    layers.push_back(layer("subDial.lower", Shape::Circle, sub, sub).at(0, 0.4 * R).stroked(white(0.5), 1));
    if (R >= 25)
        layers.push_back(window("dateWindow", chronographDateWindow(R, *this)).at(0.38 * R, 0.38 * R));
    layers.push_back(hand("hourHand", Shape::Capsule, max(0.06 * R, 4.0), 0.5 * R, t.hourAngle())
                         .filled(white()));
    layers.push_back(hand("minuteHand", Shape::Capsule, max(0.04 * R, 3.0), 0.8 * R, t.minuteAngle())
                         .filled(white()));
    layers.push_back(hand("secondHand", Shape::Rect, max(0.015 * R, 1.0), 0.9 * R, t.secondAngle())
                         .filled(palette::red()));
    const double cap = max(0.06 * R, 4.0);
    layers.push_back(layer("cap", Shape::Circle, cap, cap).filled(palette::red()));
    return layers;
}

// Avionics

AvionicsScaleMark avionicsScaleMark(int i, QPointF c, double R, const QColor& primaryColor)
{
    const bool major = i % 5 == 0;
    // With y pointing down, -90 degrees is the top: i = 0 gives twelve o'clock and i = 15 gives
    // angle 0, three o'clock. All marks end at 0.9 R; at R = 100 a major one starts at 75 and a
    // minor one at 83. Line widths are fixed in points.
    const double theta = (6.0 * i - 90) * std::numbers::pi / 180;
    const double ro = 0.9 * R, ri = ro - (major ? 0.15 : 0.07) * R;
    const QPointF dir(std::cos(theta), std::sin(theta));
    return {QLineF(c + ri * dir, c + ro * dir), major ? primaryColor : white(0.35), major ? 2.0 : 0.8, major};
}

void avionicsScaleRenderer(QPainter& surface, double width, double height, double R, const QColor& primaryColor)
{
    // The centre comes from the surface's size because a Surface layer draws from its own top left
    // corner, not from the dial centre. Each mark is stroked by itself, as colour and width differ
    // between major and minor marks.
    const QPointF c(width / 2, height / 2);
    for (int i = 0; i < 60; ++i) {
        const AvionicsScaleMark m = avionicsScaleMark(i, c, R, primaryColor);
        QPainterPath line;
        line.moveTo(m.line.p1());
        line.lineTo(m.line.p2());
        paint::strokePath(surface, line, paint::makePen(m.color, m.width));
    }
}

DialLayer avionicsNumeral(int n, double R, const QColor& primaryColor)
{
    // The numeral is placed by sine and cosine instead of being turned, so it stays upright at
    // every hour, unlike the Vintage numerals. n = 3 gives angle 0 and the point (0.64 R, 0); n =
    // 12 gives 270 degrees, which is the top.
    const double phi = (30.0 * n - 90) * std::numbers::pi / 180;
    return text(indexed("numeral", n), QString::asprintf("%lld", static_cast<long long>(n)),
                paint::font(FontDesign::Monospaced, max(0.22 * R, 8.0), FontWeight::Heavy),
                withOpacity(primaryColor, 0.95))
        .at(0.64 * R * std::cos(phi), 0.64 * R * std::sin(phi))
        .glow(withOpacity(primaryColor, 0.4), 2);
}

// primaryColor is used for major marks, numerals, hour hand and minute hand, secondaryColor for
// the second hand alone. This face shows no date at any size.
std::vector<DialLayer> AnalogClockView::avionicsFace(double R, const QColor& primaryColor,
                                                     const QColor& secondaryColor) const
{
    const ClockTime t = time();
    const QRectF square(-R, -R, 2 * R, 2 * R);
    std::vector<DialLayer> layers;
    // The only face that fills its whole dial; it must come first or it would hide the rest. On
    // the others the background shows between the parts.
    layers.push_back(layer("dial", Shape::Circle, 2 * R, 2 * R).filled(paint::rgbF(0.04, 0.05, 0.06)));
    layers.push_back(layer("bezel", Shape::Circle, 2 * R, 2 * R)
                         .stroked(paint::linearGradient(square, {0, 0}, {1, 1},
                                                        {{0, paint::grey(0.4)}, {0.5, paint::grey(0.18)}, {1, paint::grey(0.1)}}),
                                  max(0.06 * R, 2.0)));
    LayerBuilder scale = layer("scale", Shape::Surface, 2 * R, 2 * R);
    // The function runs when the layers are painted, after this method has returned, so R and the
    // colour must be captured by value.
    scale.layer().draw = [R, primaryColor](QPainter& p, QSizeF size) {
        avionicsScaleRenderer(p, size.width(), size.height(), R, primaryColor);
    };
    layers.push_back(scale);
    for (int n : {12, 3, 6, 9})
        layers.push_back(avionicsNumeral(n, R, primaryColor));
    layers.push_back(hand("hourHand", Shape::RoundedRect, max(0.08 * R, 3.0), 0.52 * R, t.hourAngle())
                         .corner(1.5)
                         .filled(primaryColor)
                         .glow(withOpacity(primaryColor, 0.4), 2));
    layers.push_back(hand("minuteHand", Shape::RoundedRect, max(0.06 * R, 2.5), 0.76 * R, t.minuteAngle())
                         .corner(1.5)
                         .filled(primaryColor)
                         .glow(withOpacity(primaryColor, 0.5), 2));
    // Moved up 0.36 R with a length of 0.88 R, the hand reaches 0.8 R, into the scale, and leaves
    // a tail of 0.08 R behind the centre.
    layers.push_back(layer("secondHand", Shape::Rect, max(0.025 * R, 1.2), 0.88 * R)
                         .up(0.36 * R)
                         .turned(t.secondAngle())
                         .filled(secondaryColor)
                         .glow(withOpacity(secondaryColor, 0.6), 2));
    // Drawn last so that it covers the place where the three hands cross. It is wider than the
    // hour hand, 14 against 8 at R = 100.
    const double hub = max(0.14 * R, 5.0);
    layers.push_back(layer("hub", Shape::Circle, hub, hub).filled(paint::grey(0.15)).stroked(white(0.2), 0.8));
    return layers;
}

} // namespace kestrune
