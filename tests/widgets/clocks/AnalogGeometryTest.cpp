// The faces' layer tables, read without drawing: sizes, moves, turns, line
// widths, fonts and which optional layers a radius shows.
#include "paint/Fonts.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "widgets/clocks/analog/AnalogClockView.h"

#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace kestrune;

namespace {

// NaN marks a field as not given. Zero or a negative number would not do, since moves such as 0
// and -26 are real expectations.
constexpr double kUnchecked = std::numeric_limits<double>::quiet_NaN();

// The default day has one digit, which makes a date text with a leading zero stand out.
AnalogClockView clockAt(const QString& format, QTime time, QDate day = QDate(2024, 1, 5), QString label = {},
                        QColor theme = Qt::white)
{
    // Time and zone are both UTC, so the hands show exactly the given time on a computer in
    // whatever zone.
    return {QDateTime(day, time, QTimeZone::utc()), theme, format, std::move(label), QString("UTC")};
}

// Gives no label, so the result holds the face's own layers and no label layer.
std::vector<DialLayer> faceOf(const QString& format, double R, QTime time = QTime(10, 8, 30))
{
    return clockAt(format, time).clockFace(R);
}

// One layer as a face's edge cases give it; NaN fields are not checked.
struct Expect {
    // Not explicit on purpose: the tables can write a row as {"cap", 4, 4}. A row with a name
    // alone, like {"dateWindow"}, asks only that the layer exists.
    Expect(const char* name, double width = kUnchecked, double height = kUnchecked, double moveX = kUnchecked,
           double moveY = kUnchecked)
        : layer(name)
        , w(width)
        , h(height)
        , mx(moveX)
        , my(moveY)
    {
    }
    // The setters return the object so that they can be chained, as in
    // Expect("date").x(0).y(10.5).font(7). The result refers to a temporary, which the table
    // copies before it goes.
    Expect& x(double v) { return mx = v, *this; }
    Expect& y(double v) { return my = v, *this; }
    Expect& line(double v) { return lineWidth = v, *this; }
    Expect& font(double v) { return fontSize = v, *this; }
    Expect& corner(double v) { return cornerRadius = v, *this; }

    const char* layer;
    double w, h;    // size (a circle's diameter twice)
    double mx, my;  // move from the dial centre
    // Left at NaN unless a setter is called, so a row checks no more than it states.
    double lineWidth = kUnchecked, fontSize = kUnchecked, cornerRadius = kUnchecked;
};

// One face at one radius. The tables use R = 10, the smallest radius, to catch minimum sizes, 25
// for the date's first appearance and 100 for plain proportions.
struct FaceCase {
    const char* format;
    double R;
    std::vector<Expect> layers;
};

// Compares the rows with a face built once. Layers not listed go unnoticed, so a new layer does
// not break these tables.
void check(const FaceCase& c)
{
    // Kept in a variable for the whole loop, because findDialLayer returns pointers into it.
    const std::vector<DialLayer> face = faceOf(c.format, c.R);
    for (const Expect& e : c.layers) {
        // Names face, radius and layer in each failure below, which would otherwise point only at
        // this shared loop.
        SCOPED_TRACE(std::string(c.format) + " R=" + std::to_string(c.R) + " " + e.layer);
        const DialLayer* l = findDialLayer(face, e.layer);
        // Leaves check() alone on failure: the rest of this case is skipped, and the calling test
        // goes on with its next case.
        ASSERT_NE(l, nullptr);
        auto near = [](double want, double got, const char* what) {
            // Only the wanted value is tested for NaN. A layer that itself yields NaN is compared
            // and fails.
            if (!std::isnan(want)) {
                // The tolerance covers rounding in the last digits, not a change of size.
                EXPECT_NEAR(got, want, 1e-9) << what;
            }
        };
        near(e.w, l->size.width(), "width");
        near(e.h, l->size.height(), "height");
        near(e.mx, l->move.x(), "x");
        near(e.my, l->move.y(), "y");
        near(e.lineWidth, l->lineWidth, "line width");
        near(e.fontSize, paint::fontSize(l->font), "font size");
        near(e.cornerRadius, l->cornerRadius, "corner radius");
    }
}

// A copy, so it outlives the face it came from.
std::optional<DialLayer> layerIn(const std::vector<DialLayer>& face, const QString& name)
{
    // Finds nested layers too: the tables ask for "dateWindow.text" and "secondHand.rod", which
    // are parts of a group.
    const DialLayer* l = findDialLayer(face, name);
    return l ? std::optional(*l) : std::nullopt;
}

// The order counts: OptionalLayersFollowTheRadius looks up its date layers by the same index.
const char* const kFormats[] = {"analog1", "analog2", "analog3", "analog4",  "analog5", "analog6",
                                "analog7", "analog8", "analog9", "analog10", "analog11"};

} // namespace

TEST(AnalogClockFrame, FaceRadiusAndDispatch)
{
    // The radius is half the shorter side, here 200 / 2, but at least 10: 16 by 40 would give 8
    // and is raised.
    EXPECT_EQ(AnalogClockView::faceRadius({300, 200}), 100);
    EXPECT_EQ(AnalogClockView::faceRadius({16, 40}), 10) << "the floor";
    EXPECT_EQ(AnalogClockView::faceRadius({0, 0}), 10);
    // The radius is not rounded to whole points, so a face can sit just below the limit of 30.
    EXPECT_EQ(AnalogClockView::faceRadius({59.8, 80}), 29.9);
    // One endless side does no harm, as the shorter one decides.
    EXPECT_EQ(AnalogClockView::faceRadius({qInf(), 10}), 10);
    // A size that is no number must not be caught by the floor of 10, or a face would be drawn for
    // it.
    EXPECT_EQ(AnalogClockView::faceRadius({std::nan(""), 10}), 0) << "nothing to draw";

    // Names match exactly, with no allowance for case, spaces or a leading zero. What is not
    // recognised becomes the Standard face instead of an empty dial.
    const std::pair<const char*, AnalogFace> names[] = {
        {"analog1", AnalogFace::Standard},     {"analog2", AnalogFace::SwissStation}, {"analog3", AnalogFace::DarkMinimalist},
        {"analog4", AnalogFace::NeonGlow},     {"analog5", AnalogFace::Vintage},      {"analog6", AnalogFace::Radar},
        {"analog7", AnalogFace::Bauhaus},      {"analog8", AnalogFace::Hologram},     {"analog9", AnalogFace::Skeleton},
        {"analog10", AnalogFace::Chronograph}, {"analog11", AnalogFace::Avionics},    {"avionics", AnalogFace::Avionics},
        {"Analog2", AnalogFace::Standard},     {"analog12", AnalogFace::Standard},    {"", AnalogFace::Standard},
        {"analog 2", AnalogFace::Standard},    {"AVIONICS", AnalogFace::Standard},    {"analog02", AnalogFace::Standard},
    };
    for (const auto& [name, face] : names)
        EXPECT_EQ(analogFaceFor(name), face) << name;

    const AnalogClockView standard = clockAt("analog1", QTime(10, 8, 30));
    // Compares complete layer lists, so the fallback is the same face in every detail and not just
    // the same enum value. No label is set, which would add a layer that standardFace lacks.
    for (const char* other : {"Analog2", "analog12", ""})
        EXPECT_EQ(faceOf(other, 100), standard.standardFace(100)) << other;
    EXPECT_EQ(faceOf("avionics", 100), faceOf("analog11", 100));
}

TEST(AnalogClockFrame, LabelFromThirtyPointsUpperCasedAndFitted)
{
    const AnalogClockView bank = clockAt("analog3", QTime(9, 41), QDate(2024, 1, 5), "bank one", QColor(255, 0, 0));
    const auto label = bank.labelLayer(30);
    // 30 is the smallest radius with a label. The next check with 29.5 sits just below it.
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, "BANK ONE");
    // A quarter of the radius: 0.25 * 30.
    EXPECT_DOUBLE_EQ(paint::fontSize(label->font), 7.5);
    EXPECT_TRUE(label->font.bold());
    EXPECT_EQ(label->move, QPointF(0, 12)) << "0.4 R below the centre";
    // The label takes the theme colour, also on a face whose own layers ignore it.
    EXPECT_EQ(label->fill.color(), paint::withOpacity(QColor(255, 0, 0), 0.6));
    // The last layer is painted on top, so the label must be at the end of the list.
    EXPECT_EQ(bank.clockFace(30).back(), *label) << "over the face";

    EXPECT_FALSE(bank.labelLayer(29.5));
    EXPECT_FALSE(clockAt("analog3", QTime(9, 41)).labelLayer(100)) << "an empty label shows none";
    // Upper-casing can lengthen the text, "ß" becoming "SS", so the fitting has to work on the
    // capitals.
    EXPECT_EQ(clockAt("analog1", QTime(9, 41), QDate(2024, 1, 5), "straße").labelLayer(100)->text, "STRASSE");

    // Too wide for the dial: smaller first, then cut with an ellipsis.
    const auto longer = clockAt("analog1", QTime(9, 41), QDate(2024, 1, 5), "Conference room").labelLayer(40);
    ASSERT_TRUE(longer);
    // Unshrunk, the font at this radius would be 0.25 * 40 = 10 points.
    EXPECT_LT(paint::fontSize(longer->font), 10);
    // The label may take 1.6 R, here 64 points. The small allowance is for rounding in the text's
    // measured width.
    EXPECT_LE(longer->size.width(), 1.6 * 40 + 0.01);
    // Eighty wide letters do not fit even at the smallest size, which forces the cut.
    const auto longest =
        clockAt("analog1", QTime(9, 41), QDate(2024, 1, 5), QString(80, u'W')).labelLayer(40);
    EXPECT_TRUE(longest->text.endsWith(QChar(0x2026)));
    EXPECT_LE(longest->size.width(), 1.6 * 40 + 0.01);
    // Shrinking and cutting leave the place alone: still 0.4 * 40 below the centre.
    EXPECT_EQ(longest->move, QPointF(0, 16));
}

TEST(AnalogClockFrame, OptionalLayersFollowTheRadius)
{
    // One name for each entry of kFormats, in its order, with nullptr for the face that has no
    // date. A format added there needs an entry here.
    const char* dateLayer[] = {"dateWindow", "dateWindow", "date",       "dateWindow", "date",      "dateReadout",
                               "dateColumn", "dateReadout", "dateWindow", "dateWindow", nullptr};
    // The radii lie on both sides of the two limits, 25 for dates and 30 for labels, and on the
    // limits themselves, which belong to the larger side.
    for (double R : {10.0, 24.9, 25.0, 29.9, 30.0, 100.0}) {
        for (size_t f = 0; f < std::size(kFormats); ++f) {
            SCOPED_TRACE(std::string(kFormats[f]) + " R=" + std::to_string(R));
            // The label is there at every radius tried, so only the radius can keep its layer
            // away.
            const AnalogClockView v = clockAt(kFormats[f], QTime(10, 8, 30), QDate(2024, 1, 5), "Bank");
            const std::vector<DialLayer> face = v.clockFace(R);
            if (dateLayer[f]) {
                // An equality of two truths, so the layer must be missing below 25 just as it must
                // be present from there on.
                EXPECT_EQ(findDialLayer(face, dateLayer[f]) != nullptr, R >= 25);
            }
            EXPECT_EQ(findDialLayer(face, "label") != nullptr, R >= 30);
            if (QString(kFormats[f]) == "analog1") {
                EXPECT_EQ(findDialLayer(face, "marker.3") != nullptr, true);
                EXPECT_EQ(findDialLayer(face, "marker.4") != nullptr, R >= 30) << "four markers below 30, twelve from it";
            }
        }
    }
    EXPECT_FALSE(layerIn(faceOf("analog11", 100), "dateWindow")) << "the Avionics face has no date";
    // analog6 and analog7 are left out because they show the seconds under other names, "beam" and
    // "secondsBar".
    for (const char* noSeconds : {"analog3", "analog4", "analog5", "analog8"})
        EXPECT_FALSE(layerIn(faceOf(noSeconds, 100), "secondHand")) << noSeconds;
}

TEST(AnalogClockFaces, StandardSizes)
{
    // A marker's move goes to its middle: at R = 10 it is 6 high and moved by -6, so it reaches
    // from 3 to 9 points off the centre. Its number depends on the radius. At 29.9 marker.1 is one
    // of four equal markers, 2 by 6; at 30 it is the first small hour mark, 1 by 4, and marker.3
    // is the next large one.
    const FaceCase cases[] = {
        {"analog1", 29.9, {{"marker.0", 2, 6, 0, -25.9}, {"marker.1", 2, 6, 0, -25.9}, {"dateWindow"}}},
        {"analog1", 30, {{"marker.0", 2, 6, 0, -26}, {"marker.1", 1, 4, 0, -27}, {"marker.3", 2, 6, 0, -26}}},
        {"analog1", 25, {{"dateWindow", 14, 10, 12.5, 0}, Expect("dateWindow.box").corner(1), Expect("dateWindow.text").font(8)}},
        {"analog1",
         10,
         {Expect("ring", 20, 20).line(1.5),
          {"marker.2", 2, 6, 0, -6},
          {"hourHand", 2.5, 5.2, 0, -2.6},
          {"minuteHand", 2, 7.2, 0, -3.6},
          Expect("secondHand", 1.2, 8.6, 0, -4.1).corner(0.5),
          {"cap", 4, 4},
          {"capDot", 2, 2}}},
        {"analog1",
         100,
         {Expect("ring").line(4),
          {"marker.0", 4, 16, 0, -90},
          {"marker.1", 2, 9, 0, -94},
          {"dateWindow", 32, 22, 50, 0},
          Expect("dateWindow.border").line(1),
          Expect("dateWindow.text").font(18),
          {"hourHand", 5, 52},
          {"minuteHand", 3.5, 72},
          {"secondHand", 2, 86},
          {"cap", 8, 8},
          {"capDot", 4, 4}}},
    };
    // The hands in these rows keep their proportions while widths have a minimum. The hour hand is
    // 0.52 R long, 5.2 and 52, but 2.5 wide at R = 10, where a tenth of 5 would be 0.5. Its move
    // of -2.6 is half its length, which puts its lower end on the centre.
    for (const FaceCase& c : cases)
        check(c);
    // Shadows fall 1 point down the screen whatever the hands' turn.
    const std::optional<DialLayer> hour = layerIn(faceOf("analog1", 100), "hourHand");
    // An assertion, since the shadow is read by index next.
    ASSERT_EQ(hour->shadows.size(), 1u);
    // The hour hand is turned by 304 degrees at this time, so an offset that turned with it would
    // point elsewhere.
    EXPECT_EQ(hour->shadows[0].offset, QPointF(0, 1));
    EXPECT_EQ(hour->shadows[0].radius, 1);
}

TEST(AnalogClockFaces, SwissStationMinimalistAndNeonSizes)
{
    // The parts of the Swiss seconds hand have moves of their own within the hand: at R = 10 the
    // rod reaches from the centre to 6, and the disc, 6 across and moved by -6.5, covers 3.5 to
    // 9.5. Ticks 0, 15, 30 and 45 share the large size; tick.59 is a small one.
    const FaceCase cases[] = {
        {"analog2", 25, {{"dateWindow", 14, 10, 12.5, 0}, Expect("dateWindow.box").corner(1), Expect("dateWindow.text").font(8)}},
        {"analog2",
         10,
         {{"tick.0", 3, 8, 0, -8.9},
          {"tick.1", 1, 4, 0, -9.6},
          {"hourHand", 4, 5.5, 0, -2.7},
          {"minuteHand", 3, 8},
          {"secondHand.rod", 1.5, 6, 0, -3},
          {"secondHand.disc", 6, 6, 0, -6.5}}},
        {"analog2",
         100,
         {{"tick.15", 5, 22},
          {"tick.30", 5, 22},
          {"tick.45", 5, 22},
          {"tick.59", 2, 8},
          Expect("ring").line(2),
          {"dateWindow", 30, 22},
          Expect("dateWindow.text").font(18),
          {"hourHand", 8, 55},
          {"minuteHand", 6, 80},
          {"secondHand.rod", 3, 60},
          {"secondHand.disc", 20, 20}}},
        {"analog3", 25, {Expect("date").x(0).y(10.5).font(7)}},
        {"analog3",
         10,
         {{"tick.0", 1, 4, 0, -9.5}, {"hourHand", 2, 5}, {"minuteHand", 1.5, 8}, {"centerDot", 2, 2}, Expect("ring").line(2)}},
        {"analog3", 100, {{"tick.6", 1, 10}, Expect("date").font(12), {"hourHand", 2, 50}, {"minuteHand", 1.5, 80}, {"centerDot", 4, 4}}},
        {"analog4", 25, {{"dateWindow", 14, 10, 12.5, 0}, Expect("dateWindow.box").corner(1.5), Expect("dateWindow.text").font(8)}},
        {"analog4", 10, {{"dot.0", 4, 4, 0, -9}, {"hourHand", 4, 5}, {"minuteHand", 2, 8}, {"centerDot", 4, 4}}},
        {"analog4",
         100,
         {{"dot.3", 8, 8},
          {"dateWindow", 32, 22},
          Expect("dateWindow.border").line(1.5),
          Expect("dateWindow.text").font(16),
          Expect("hourHand", 8, 50).line(2),
          Expect("minuteHand", 4, 80).line(2),
          {"centerDot", 10, 10}}},
    };
    // The date fonts have a minimum as well: 8 points at R = 25 on analog2, where its 18 at R =
    // 100 would shrink to 4.5.
    for (const FaceCase& c : cases)
        check(c);
    const std::vector<DialLayer> neon = faceOf("analog4", 100);
    EXPECT_TRUE(findDialLayer(neon, "hourHand")->strokeInside) << "the outline's outer edge is the capsule's";
    // With no fill, the hand shows only its outline, so the stroke settings checked here are the
    // whole hand.
    EXPECT_EQ(findDialLayer(neon, "hourHand")->fill.style(), Qt::NoBrush);
    EXPECT_EQ(findDialLayer(neon, "ring")->shadows[0].radius, 5);
    // The dots stand a quarter turn apart, so number 2 is at the bottom.
    EXPECT_EQ(findDialLayer(neon, "dot.2")->turn, 180);
}

TEST(AnalogClockFaces, VintageRadarBauhausAndHologramSizes)
{
    // The Vintage numerals have a move straight up, numeral.3 included, since the turn carries
    // them round the dial afterwards. The Radar's rings shrink by a quarter of the dial each:
    // diameters 20, 15, 10 and 5 at R = 10. Its beam is as large as the dial.
    const FaceCase cases[] = {
        {"analog5", 25, {Expect("date").x(0).y(-9.5).font(7), Expect("numeral.0").x(0).y(-20).font(8)}},
        {"analog5", 10, {Expect("numeral.3").x(0).y(-8).font(8), {"hourHand", 3, 5}, {"minuteHand", 2, 7}}},
        {"analog5", 100, {Expect("numeral.6").y(-80).font(20), Expect("date").y(-38).font(12), {"hourHand", 8, 50}, {"minuteHand", 5, 70}, Expect("ring").line(3)}},
        {"analog6",
         10,
         {Expect("rangeRing.0", 20, 20).line(2),
          Expect("rangeRing.1", 15, 15).line(1),
          {"rangeRing.2", 10, 10},
          {"rangeRing.3", 5, 5},
          {"hourHand", 2, 5},
          {"minuteHand", 1.5, 8},
          {"beam", 20, 20}}},
        {"analog6", 25, {Expect("dateReadout").x(9.5).y(9.5).font(6)}},
        {"analog7", 10, {{"hourDisc", 3, 3, 0, -4}, {"minuteBar", 4, 8}, {"secondsBar", 1.5, 10, 0, -3}, {"cap", 1, 1}, Expect("rim").line(2)}},
        {"analog7", 25, {Expect("dateColumn").x(0).y(11), Expect("dateColumn.month").font(6), Expect("dateColumn.day").font(8)}},
        {"analog8", 10, {{"tick.0", 1.5, 3, 0, -9.5}, {"hourHand", 2.5, 5}, {"minuteHand", 1.5, 8}, {"centerDot", 3, 3}}},
        {"analog8", 25, {Expect("dateReadout").x(11.5).y(0).font(7)}},
        {"analog8", 100, {{"tick.0", 2, 5, 0, -95}, Expect("rim").line(1), Expect("dashedBorder").line(1)}},
    };
    for (const FaceCase& c : cases)
        check(c);

    // All twelve numerals, each once, turning with their places.
    const std::vector<DialLayer> vintage = faceOf("analog5", 100);
    // Starts with XII, because index 0 stands at 12 o'clock.
    const QStringList roman {"XII", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI"};
    for (int i = 0; i < 12; ++i) {
        const DialLayer* n = findDialLayer(vintage, QString("numeral.%1").arg(i));
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->text, roman[i]);
        // Numeral 3 is turned by 90 degrees, which brings its upward move to 3 o'clock.
        EXPECT_EQ(n->turn, i * 30);
        EXPECT_EQ(n->font.family(), paint::familyFor(paint::FontDesign::Serif));
    }

    // The crosshair crosses at the dial centre at any size, its arms 2 R long.
    for (double R : {10.0, 100.0}) {
        // Copied out of the face, which is a temporary here and gone after this line.
        const std::optional<DialLayer> cross = layerIn(faceOf("analog6", R), "crosshair");
        ASSERT_TRUE(cross);
        EXPECT_EQ(cross->move, QPointF());
        // The path is laid out around the origin, so the zero move above is what keeps it on the
        // dial centre. With a path starting at a corner the same move would shift it.
        EXPECT_EQ(cross->path.boundingRect(), QRectF(-R, -R, 2 * R, 2 * R));
        // One point at both radii; this line does not grow with the dial.
        EXPECT_EQ(cross->lineWidth, 1);
    }

    // The column: the month over the day, overlapping by 0.01 R, centred 0.44 R down.
    const std::optional<DialLayer> column = layerIn(faceOf("analog7", 100), "dateColumn");
    // Two children are needed by the references below. Their order is month, then day.
    ASSERT_EQ(column->children.size(), 2u);
    const DialLayer& month = column->children[0];
    const DialLayer& day = column->children[1];
    // The day's upper edge minus the month's lower edge. At R = 100 the overlap of 0.01 R is 1
    // point, hence -1.
    EXPECT_NEAR((day.move.y() - day.size.height() / 2) - (month.move.y() + month.size.height() / 2), -1, 1e-9);
    // The month's upper edge lies on the column's own, so the column's height has no empty strip
    // above the text.
    EXPECT_NEAR(month.move.y() - month.size.height() / 2, -column->size.height() / 2, 1e-9);
    EXPECT_EQ(column->move, QPointF(0, 44));

    // The whole Hologram face glows; its readout glows besides, the label not.
    const std::vector<DialLayer> holo = clockAt("analog8", QTime(9, 41), QDate(2024, 1, 5), "Tokyo").clockFace(10);
    // The face is a single group, so that one shadow falls from everything in it together. A label
    // laid inside would glow as well.
    ASSERT_EQ(holo.size(), 1u) << "no label at R = 10";
    EXPECT_EQ(holo[0].name, "face");
    ASSERT_EQ(holo[0].shadows.size(), 1u);
    EXPECT_EQ(holo[0].shadows[0].color, paint::withOpacity(paint::palette::cyan(), 0.5));
    // Three points even at the smallest radius.
    EXPECT_EQ(holo[0].shadows[0].radius, 3);
    const std::vector<DialLayer> holoLabelled = clockAt("analog8", QTime(9, 41), QDate(2024, 1, 5), "Tokyo").clockFace(100);
    // At R = 100 the label joins as a second layer beside the group, out of reach of its glow.
    ASSERT_EQ(holoLabelled.size(), 2u);
    EXPECT_EQ(holoLabelled[1].name, "label");
    EXPECT_TRUE(holoLabelled[1].shadows.empty());
    // Found inside the "face" group, as the list itself holds just the two layers.
    const DialLayer* border = findDialLayer(holoLabelled, "dashedBorder");
    EXPECT_TRUE(border->strokeInside);
    EXPECT_EQ(border->dashes, (std::vector<double> {4, 4}));
}

TEST(AnalogClockFaces, SkeletonChronographAndAvionicsSizes)
{
    // Skeleton and Avionics seconds hands reach past the centre: at R = 10 the Skeleton's is 8.5
    // long and moved by -3.5, so 0.75 lies on the far side. The sub-dials are 0.4 R across and 0.4
    // R off the centre. The Avionics numerals are placed by x and y, numeral.3 at (6.4, 0), where
    // the Vintage ones rely on a turn.
    const FaceCase cases[] = {
        {"analog9", 25, {{"dateWindow", 14, 10, 12.5, 0}, Expect("dateWindow.box").corner(1), Expect("dateWindow.text").font(8)}},
        {"analog9",
         10,
         {Expect("innerRing", 8, 8).line(1),
          Expect("outerRing", 12, 12).line(2),
          {"marker.0", 1, 6, 0, -9.25},
          Expect("hourHand", 4, 5).line(1.5),
          Expect("minuteHand", 3, 7.5).line(1.5),
          {"secondHand", 1, 8.5, 0, -3.5},
          {"cap", 3, 3}}},
        {"analog9",
         100,
         {{"marker.5", 2, 15},
          {"dateWindow", 30, 22},
          Expect("dateWindow.text").font(16),
          {"hourHand", 8, 50},
          Expect("minuteHand", 6, 75).line(3),
          {"secondHand", 1.5, 85},
          {"cap", 5, 5}}},
        {"analog10", 25, {{"dateWindow", 12, 9, 9.5, 9.5}, Expect("dateWindow.box").corner(1), Expect("dateWindow.text").font(7)}},
        {"analog10",
         10,
         {Expect("bezel").line(2),
          {"marker.0", 2, 6, 0, -9},
          {"subDial.left", 4, 4, -4, 0},
          {"subDial.right", 4, 4, 4, 0},
          Expect("subDial.lower", 4, 4, 0, 4).line(1),
          {"hourHand", 4, 5},
          {"minuteHand", 3, 8},
          {"secondHand", 1, 9, 0, -4.5},
          {"cap", 4, 4}}},
        {"analog10",
         100,
         {Expect("bezel").line(4),
          {"marker.0", 3, 15},
          {"subDial.left", 40, 40, -40, 0},
          {"dateWindow", 26, 19},
          Expect("dateWindow.text").font(13),
          {"hourHand", 6, 50},
          {"minuteHand", 4, 80},
          {"secondHand", 1.5, 90},
          {"cap", 6, 6}}},
        {"analog11",
         10,
         {Expect("bezel").line(2),
          Expect("numeral.12").x(0).y(-6.4).font(8),
          Expect("numeral.3").x(6.4).y(0),
          Expect("hourHand", 3, 5.2).corner(1.5),
          {"minuteHand", 2.5, 7.6},
          {"secondHand", 1.2, 8.8, 0, -3.6},
          Expect("hub", 5, 5).line(0.8),
          {"scale", 20, 20}}},
        {"analog11",
         100,
         {Expect("bezel").line(6),
          Expect("numeral.6").x(0).y(64).font(22),
          Expect("numeral.9").x(-64).y(0),
          {"hourHand", 8, 52},
          {"minuteHand", 6, 76},
          {"secondHand", 2.5, 88},
          {"hub", 14, 14}}},
    };
    // Some widths hardly follow the radius: the Chronograph's cap is 4 points at R = 10 and only 6
    // at R = 100.
    for (const FaceCase& c : cases)
        check(c);
    const std::optional<DialLayer> hour = layerIn(faceOf("analog9", 100), "hourHand");
    EXPECT_EQ(hour->fill.style(), Qt::NoBrush) << "an outline only";
    // Unlike the Neon hands, whose stroke is kept within the capsule.
    EXPECT_FALSE(hour->strokeInside);

    // The scale: every fifth mark green and long, the others short and faint.
    const QColor green = AnalogClockView::avionicsGreen();
    // Away from the origin, so that a mark computed without the centre would fail. It stays the
    // same for both radii.
    const QPointF c(100, 100);
    struct Mark {
        int i;
        double R, inner, outer, width;
        bool major;
    };
    // Lengths scale and widths do not. Marks end at 0.9 R and start at 0.75 R when major, 0.83 R
    // when minor: 7.5 to 9 and 8.3 to 9 at R = 10, still 2 and 0.8 wide. Marks 55 and 59 check the
    // last stretch before 12 o'clock.
    const Mark marks[] = {
        {0, 100, 75, 90, 2, true},   {1, 100, 83, 90, 0.8, false}, {5, 100, 75, 90, 2, true},
        {55, 100, 75, 90, 2, true},  {59, 100, 83, 90, 0.8, false}, {0, 10, 7.5, 9, 2, true},
        {1, 10, 8.3, 9, 0.8, false},
    };
    for (const Mark& m : marks) {
        SCOPED_TRACE(m.i);
        const AvionicsScaleMark got = avionicsScaleMark(m.i, c, m.R, green);
        // The line's first point is its inner end. Only the distance is tested here; the direction
        // follows below.
        EXPECT_NEAR(QLineF(c, got.line.p1()).length(), m.inner, 1e-9);
        EXPECT_NEAR(QLineF(c, got.line.p2()).length(), m.outer, 1e-9);
        EXPECT_EQ(got.width, m.width);
        EXPECT_EQ(got.isMajor, m.major);
        // A minor mark is white at 35 percent and takes nothing from the colour passed in.
        EXPECT_EQ(got.color, m.major ? green : paint::rgbF(1, 1, 1, 0.35));
        // Clockwise from 12 o'clock, 6 degrees a mark.
        const double degrees = std::atan2(got.line.p2().x() - c.x(), c.y() - got.line.p2().y()) * 180 / M_PI;
        // Screen y grows downwards, so the vertical difference is taken as centre minus point.
        // Mark 5 at R = 100 ends 45 to the right and 77.9 up, which is 30 degrees. Mark 55 comes
        // out as -30, and adding 360 before the remainder makes it 330.
        EXPECT_NEAR(std::fmod(degrees + 360, 360), 6.0 * m.i, 1e-9);
    }
}

TEST(AnalogClockFaces, HandsTurnWithTheTime)
{
    // A layer and the turn it should have, clockwise from 12 o'clock.
    struct Turn {
        const char* layer;
        double degrees;
    };
    struct Case {
        const char* format;
        QTime time;
        std::vector<Turn> turns;
    };
    // Turns are not brought below 360: 15:30 is 15.5 * 30 = 465, the same direction as 105. At
    // 10:08:30 the hour hand stands at 304, from hours and minutes alone, as the seconds would
    // make it 304.25; the minute hand does count them, 8.5 * 6 = 51. The beam starts from -90 and
    // follows milliseconds: 45.5 * 6 - 90 = 183.
    const Case cases[] = {
        {"analog1", QTime(3, 0, 0), {{"hourHand", 90}, {"minuteHand", 0}, {"secondHand", 0}}},
        {"analog1", QTime(15, 30, 0), {{"hourHand", 465}, {"minuteHand", 180}, {"secondHand", 0}}},
        {"analog2", QTime(10, 8, 30), {{"hourHand", 304}, {"minuteHand", 51}, {"secondHand", 180}}},
        {"analog3", QTime(15, 30, 0), {{"hourHand", 465}, {"minuteHand", 180}}},
        {"analog4", QTime(6, 0, 0), {{"hourHand", 180}, {"minuteHand", 0}}},
        {"analog5", QTime(9, 0, 0), {{"hourHand", 270}, {"minuteHand", 0}}},
        {"analog6", QTime(15, 30, 0), {{"hourHand", 465}, {"minuteHand", 180}, {"beam", -90}}},
        {"analog6", QTime(10, 10, 45, 500), {{"beam", 183}}},
        {"analog7", QTime(15, 30, 0), {{"hourDisc", 465}, {"minuteBar", 180}, {"secondsBar", 0}}},
        {"analog8", QTime(15, 30, 0), {{"hourHand", 465}, {"minuteHand", 180}}},
        {"analog9", QTime(15, 30, 0), {{"hourHand", 465}, {"minuteHand", 180}, {"secondHand", 0}}},
        {"analog10", QTime(9, 0, 30), {{"hourHand", 270}, {"minuteHand", 3}, {"secondHand", 180}}},
        {"analog11", QTime(6, 15, 45), {{"hourHand", 187.5}, {"minuteHand", 94.5}, {"secondHand", 270}}},
    };
    for (const Case& c : cases)
        for (const Turn& t : c.turns) {
            // The radius plays no part in the turns, so one size is enough.
            const std::optional<DialLayer> l = layerIn(faceOf(c.format, 100, c.time), t.layer);
            // Also protects the dereference below, should a layer be renamed.
            ASSERT_TRUE(l) << c.format << " " << t.layer;
            EXPECT_NEAR(l->turn, t.degrees, 1e-9) << c.format << " " << t.layer;
        }
    // The Swiss seconds hand turns as one: rod and disc keep their moves.
    const std::optional<DialLayer> seconds = layerIn(faceOf("analog2", 100, QTime(10, 8, 30)), "secondHand");
    // The turn belongs to the group. If the disc had one of its own as well, it would be turned
    // twice and leave the rod's line.
    EXPECT_EQ(seconds->children[1].turn, 0);
}

TEST(AnalogClockFaces, DateTextsAsEachFaceShowsThem)
{
    // A face, the layer holding its date text, the day and the text expected.
    struct Case {
        const char* format;
        const char* layer;
        QDate day;
        const char* text;
    };
    // Day numbers have no leading zero, and months are three capital letters. The Hologram's
    // readout is the exception, with two digits each, month first: "01.05".
    const Case cases[] = {
        {"analog1", "dateWindow.text", QDate(2024, 1, 5), "5"},
        {"analog2", "dateWindow.text", QDate(2024, 1, 1), "1"},
        {"analog2", "dateWindow.text", QDate(2024, 3, 25), "25"},
        {"analog3", "date", QDate(2024, 1, 5), "JAN 5"},
        {"analog3", "date", QDate(2024, 12, 25), "DEC 25"},
        {"analog4", "dateWindow.text", QDate(2024, 1, 25), "25"},
        {"analog5", "date", QDate(2024, 1, 5), "JAN 5"},
        {"analog6", "dateReadout", QDate(2024, 1, 5), "D:JAN 5"},
        {"analog7", "dateColumn.month", QDate(2024, 1, 5), "JAN"},
        {"analog7", "dateColumn.day", QDate(2024, 1, 5), "5"},
        {"analog8", "dateReadout", QDate(2024, 1, 5), "01.05"},
        {"analog9", "dateWindow.text", QDate(2024, 1, 5), "5"},
        {"analog10", "dateWindow.text", QDate(2024, 1, 5), "5"},
    };
    for (const Case& c : cases) {
        // layerIn copies the layer because the face is a temporary of this very statement; a
        // pointer into it would be left dangling.
        const std::optional<DialLayer> l = layerIn(clockAt(c.format, QTime(9, 41), c.day).clockFace(100), c.layer);
        // The default radius for these checks is 100, well above the 25 a date needs, so a missing
        // layer means a wrong name.
        ASSERT_TRUE(l) << c.format;
        EXPECT_EQ(l->text, c.text) << c.format;
    }
}

TEST(AnalogClockFaces, OnlyTheStandardFaceTakesTheThemeColour)
{
    for (const char* format : kFormats) {
        // The theme colour is white here, the default of clockAt, and serves as the base for both
        // comparisons.
        const auto plain = clockAt(format, QTime(9, 41)).clockFace(100);
        const auto coloured = clockAt(format, QTime(9, 41), QDate(2024, 1, 5), {}, QColor(255, 59, 48)).clockFace(100);
        // Not const, unlike its neighbours, because the label is taken off again below.
        auto labelled = clockAt(format, QTime(9, 41), QDate(2024, 1, 5), "Tokyo").clockFace(100);
        // Makes sure that it is the label which pop_back() removes, and not a layer of the face.
        ASSERT_EQ(labelled.back().name, "label");
        labelled.pop_back();
        EXPECT_EQ(labelled, plain) << format << ": the label is laid over the face, not into it";
        if (QString(format) == "analog1") {
            // Says that the colour has some effect; the lines after it name the layers that take
            // it.
            EXPECT_NE(coloured, plain);
            EXPECT_EQ(findDialLayer(coloured, "ring")->stroke.color(), QColor(255, 59, 48));
            EXPECT_EQ(findDialLayer(coloured, "minuteHand")->fill.color(), QColor(255, 59, 48));
            // The seconds hand keeps the palette's red, whatever the theme.
            EXPECT_EQ(findDialLayer(coloured, "secondHand")->fill.color(), paint::palette::red());
        } else {
            // Compares the full layer lists, so a theme colour in even one layer of another face
            // is caught.
            EXPECT_EQ(coloured, plain) << format;
        }
    }
}
