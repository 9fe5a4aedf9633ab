// The scroll knob: its drag arithmetic and skin switch without a window,
// its faces drawn with real fonts and probed where their geometry puts
// something, and the live knob fed Qt's mouse events offscreen. The point
// at angle a clockwise from 12 o'clock and radius r of a face centred on
// (cx, cy) is (cx + r sin a, cy - r cos a).
#include "KnobProbe.h"
#include "model/PadActionParser.h"
#include "paint/Fonts.h"
#include "paint/MonotonicClock.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "paint/Symbols.h"
#include "support/ViewProbe.h"
#include "widgets/FaceGallery.h"
#include "widgets/FaceRegistry.h"
#include "widgets/PreviewViews.h"
#include "widgets/knobs/ScrollEncoderDrag.h"
#include "widgets/knobs/ScrollEncoderFaces.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

using namespace kestrune;

namespace {

// A drag over a 200 x 200 space that records what it sent and the pose the
// receiver saw then.
struct Recorded {
    std::vector<double> steps;
    // Read from inside the receiver, so these are the poses before the step being reported was
    // added.
    std::vector<double> posesSeen;
    ScrollEncoderDrag drag;

    // The receiver captures this, so a Recorded has to stay where it was built; a copy's drag
    // would go on writing into the first one. The two vectors are declared before the drag and so
    // exist before it can call back.
    Recorded()
        : drag({}, [this](double step) {
            steps.push_back(step);
            posesSeen.push_back(drag.localValue());
        })
    {
    }
    double sum() const
    {
        double total = 0;
        for (const double s : steps)
            total += s;
        return total;
    }
};

// Its centre is (100, 100), the point fromThree circles about; with another space the angles would
// no longer be the ones asked for.
const QSizeF kSpace(200, 200);

// Degrees clockwise from 3 o'clock, 60 points from the centre (100, 100);
// exact on the axes.
QPointF fromThree(double degrees)
{
    // These two points are written out because sin(pi) is not quite zero in a double. A point a
    // hair off the axis could make a half turn slightly more or less than 180 degrees, and the
    // rows for exactly +180 and -180 depend on its sign.
    if (degrees == 0)
        return {160, 100};
    if (degrees == 180)
        return {40, 100};
    const double a = degrees * std::numbers::pi / 180;
    return {100 + 60 * std::cos(a), 100 + 60 * std::sin(a)};
}

// The y term is negative because y grows downwards: radius 25 at 90 degrees from (50, 50) gives
// (75, 50), and at 180 degrees (50, 75).
QPointF clock(QPointF centre, double r, double degrees)
{
    const double a = degrees * std::numbers::pi / 180;
    return centre + QPointF(r * std::sin(a), -r * std::cos(a));
}

// The pose travels in the value field. A pose p turns the face p x 3.6 degrees, so 25 is a quarter
// turn and 50 a half.
FaceInputs scrollInputs(const QString& style, double pose, const QString& axis = QStringLiteral("y"))
{
    FaceInputs in;
    in.value = pose;
    in.axis = axis;
    in.direction = QStringLiteral("cw_plus");
    in.dpi = 1.0;
    in.style = style;
    return in;
}

// The face over black, at ratio dpr.
QImage draw(const FaceInputs& in, QSizeF size = {100, 100}, double dpr = 1.0,
            const FaceRegistry& registry = FaceRegistry::shared())
{
    return test::drawKnobFace(views::ScrollEncoderWidget, in, size, {}, dpr, registry);
}

// The pixel a point (in points) falls in.
QColor at(const QImage& img, QPointF p)
{
    // Unlike the helper of the same name in the test namespace, this one scales by the image's
    // ratio: at ratio 4 the point (50, 50) is read from pixel (200, 200). Without that, the probes
    // at ratio 4 would look in the wrong place.
    const double dpr = img.devicePixelRatio();
    return img.pixelColor(int(std::floor(p.x() * dpr)), int(std::floor(p.y() * dpr)));
}

int luma(QColor c) { return (c.red() * 3 + c.green() * 6 + c.blue()) / 10; }
bool isBlack(QColor c) { return c.red() < 8 && c.green() < 8 && c.blue() < 8; }

struct Probe {
    // Just a pointer, so the text must outlive the probe; string literals do, a temporary string
    // would not.
    const char* what;
    QPointF where;  // on a face of s = 100 centred on (50, 50)
    std::function<bool(QColor)> holds;
};

// The probes on a 100 x 100 face and on a 200 x 100 one, which draws the
// same face at s = 100 centred on (100, 50).
void expectProbes(const FaceInputs& in, const std::vector<Probe>& probes)
{
    // A 200-wide image has its centre at x = 100, which is 50 further right than in the square
    // one. Probes written for (50, 50) therefore hold in both after adding the offset.
    for (const QPointF offset : {QPointF(0, 0), QPointF(50, 0)}) {
        const QImage img = draw(in, offset.isNull() ? QSizeF(100, 100) : QSizeF(200, 100));
        // A failed ASSERT returns from this helper alone; the test that called it carries on.
        ASSERT_FALSE(img.isNull());
        for (const Probe& probe : probes) {
            const QColor c = at(img, probe.where + offset);
            EXPECT_TRUE(probe.holds(c)) << in.style.toStdString() << " pose " << in.value << " in " << img.width()
                                        << " x " << img.height() << ": " << probe.what << " is "
                                        << c.name().toStdString();
        }
    }
}

bool near(QColor c, QColor want, int tolerance = 24) { return test::near(c, want, tolerance); }

const QPointF kC(50, 50);

} // namespace

TEST(ScrollEncoderDrag, StepsOfSixDegreesSentBeforeThePoseMoves)
{
    struct Row {
        const char* what;
        std::vector<QPointF> changes;
        std::vector<double> steps;
        double pose;
        QSizeF space = kSpace;
    };
    // A step is the turn in degrees divided by 6, with the turn taken the short way round. From
    // 359 to 1 the plain difference is -358, which counts as +2 and gives 1/3. The full turn sends
    // four steps of 15, and 50 + 60 = 110 wraps to 10. In the wide frame the centre is (100, 50),
    // so the two points lie at 0 and 180 degrees.
    const std::vector<Row> rows = {
        {"the first change alone", {fromThree(90)}, {}, 50},
        {"359 to 1 degrees", {fromThree(359), fromThree(1)}, {1.0 / 3}, 50 + 1.0 / 3},
        {"1 to 359 degrees", {fromThree(1), fromThree(359)}, {-1.0 / 3}, 50 - 1.0 / 3},
        {"exactly +180", {fromThree(0), fromThree(180)}, {30}, 80},
        {"exactly -180", {fromThree(180), fromThree(0)}, {-30}, 20},
        {"a full turn clockwise", {fromThree(0), fromThree(90), fromThree(180), fromThree(270), fromThree(0)},
         {15, 15, 15, 15}, 10},
        {"a wide frame turns about its own centre", {{150, 50}, {0, 50}}, {30}, 80, {200, 100}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Recorded r;
        for (const QPointF at : row.changes)
            r.drag.handleDragChanged(at, row.space);
        // Has to stop the test on a mismatch, since the loop below indexes both lists by the
        // expected length.
        ASSERT_EQ(r.steps.size(), row.steps.size());
        for (size_t i = 0; i < row.steps.size(); ++i)
            EXPECT_NEAR(r.steps[i], row.steps[i], 1e-9);
        EXPECT_NEAR(r.drag.localValue(), row.pose, 1e-9);
        EXPECT_TRUE(r.drag.isDragging());
        ASSERT_TRUE(r.drag.previousAngle().has_value());
    }

    // The receiver hears the step while the knob still stands where it was.
    Recorded r;
    // Two steps of 15 follow from the three changes. Had the pose moved before the call, the
    // receiver would have seen 65 and 80 instead of 50 and 65.
    for (const double a : {0.0, 90.0, 180.0})
        r.drag.handleDragChanged(fromThree(a), kSpace);
    EXPECT_EQ(r.posesSeen, (std::vector<double> {50, 65}));
    EXPECT_EQ(r.drag.shownValue(), 80);
    EXPECT_EQ(r.drag.previousAngle(), 180.0) << "taken at the last change";
}

TEST(ScrollEncoderDrag, SlowTurnsAreDroppedAndEachDragStartsAfresh)
{
    // 200 changes 0.3 degrees apart: 60 degrees in all, each step 0.05.
    Recorded slow;
    // The first of the 201 calls just records the angle of 10 degrees; the last one is at 70.
    for (int i = 0; i <= 200; ++i)
        slow.drag.handleDragChanged(fromThree(10 + 0.3 * i), kSpace);
    EXPECT_TRUE(slow.steps.empty());
    EXPECT_EQ(slow.drag.localValue(), 50);
    // A degree more is a step sent.
    slow.drag.handleDragChanged(fromThree(71), kSpace);
    // The step is 1/6, from 70 to 71 degrees, and not 61/6 from the start at 10. So the remembered
    // angle follows the pointer even when a step is dropped, and dropped steps do not add up.
    ASSERT_EQ(slow.steps.size(), 1u);
    EXPECT_NEAR(slow.steps[0], 1.0 / 6, 1e-9);

    // No receiver: the knob still turns.
    ScrollEncoderDrag bare;
    // The pose starts at 50 without being given a value, and a quarter turn adds 15.
    bare.handleDragChanged(fromThree(0), kSpace);
    bare.handleDragChanged(fromThree(90), kSpace);
    EXPECT_NEAR(bare.localValue(), 65, 1e-9);
    EXPECT_EQ(bare.value().read(), 0) << "the bound value is carried, not read";

    // The end forgets the angle and keeps the pose; the next drag's first
    // change sends nothing, wherever it lies.
    Recorded r;
    r.drag.handleDragChanged(fromThree(0), kSpace);
    r.drag.handleDragChanged(fromThree(90), kSpace);
    r.drag.handleDragEnded();
    EXPECT_FALSE(r.drag.isDragging());
    EXPECT_FALSE(r.drag.previousAngle().has_value());
    EXPECT_NEAR(r.drag.localValue(), 65, 1e-9);
    r.drag.handleDragChanged(fromThree(270), kSpace);
    // The jump from 90 to 270 degrees would have been worth 30 steps had the old angle survived.
    // The count stays at one, and the move on to 300 is measured from 270: 30 / 6 = 5.
    EXPECT_EQ(r.steps.size(), 1u);
    EXPECT_NEAR(r.drag.localValue(), 65, 1e-9);
    r.drag.handleDragChanged(fromThree(300), kSpace);
    EXPECT_NEAR(r.steps.back(), 5, 1e-9);

    // A receiver that ends the drag (it hid the knob, say) leaves it ended.
    ScrollEncoderDrag* self = nullptr;
    // The receiver needs the address of the drag it is being handed to, so it captures the pointer
    // by reference, and the pointer is set before the first change can call it.
    ScrollEncoderDrag ending({}, [&](double) { self->handleDragEnded(); });
    self = &ending;
    ending.handleDragChanged(fromThree(0), kSpace);
    ending.handleDragChanged(fromThree(90), kSpace);
    // The end comes from within handleDragChanged. What that call does afterwards must not bring
    // back the angle or the dragging state, though it still adds the step: 50 + 15 = 65.
    EXPECT_FALSE(ending.isDragging());
    EXPECT_FALSE(ending.previousAngle().has_value());
    EXPECT_NEAR(ending.localValue(), 65, 1e-9);
}

TEST(ScrollEncoderDrag, ThePoseWrapsWithinZeroToOneHundred)
{
    struct Row {
        double pose, step, after;
    };
    // The range is 0 up to but not including 100, so 99.9 + 0.1 must give 0. Overshoot carries
    // over at both ends: 90 + 30 gives 20, and 10 - 30 gives 80.
    for (const Row& r : {Row {99.5, 1, 0.5}, Row {0.2, -0.5, 99.7}, Row {50, 30, 80}, Row {90, 30, 20},
                         Row {10, -30, 80}, Row {99.9, 0.1, 0}}) {
        EXPECT_NEAR(scrollPoseAfterStep(r.pose, r.step), r.after, 1e-9) << r.pose << " + " << r.step;
    }
    // 0.1 and a step a hair below -0.1 leave a remainder of about -1e-17,
    // which plus 100 is 100.0 exactly: that pose is 0.
    const double step = std::nextafter(-0.1, -1.0);
    // Checks the premise before the result. If this sum did not round up to 100, the next line
    // would pass without ever meeting the case it is there for.
    ASSERT_EQ(std::fmod(0.1 + step, 100.0) + 100, 100.0) << "the case is real";
    EXPECT_EQ(scrollPoseAfterStep(0.1, step), 0.0);
    // Each step is the next double below -pose, so the sum lands at or just under zero, where
    // adding 100 can round to 100 itself. At pose 0 the step is the smallest negative double there
    // is.
    for (double pose = 0; pose < 100; pose += 0.7) {
        const double after = scrollPoseAfterStep(pose, std::nextafter(-pose, -1.0));
        EXPECT_GE(after, 0);
        EXPECT_LT(after, 100);
    }
}

TEST(ScrollEncoderSwitch, StyleChoosesTheSkinAndAxisTheAccent)
{
    struct Row {
        const char* style;
        KnobSkin skin;
    };
    // Case does not matter, and a type= in front is passed over even when doubled. The same text
    // behind the name, a leading space or an unlisted name gives Rotary. A name that holds
    // vl_black further in, such as rotary_vl_black, still finds its skin.
    for (const Row& r : {Row {"TYPE=ROTARY_DJ", KnobSkin::DJ}, Row {"type=type=dj", KnobSkin::DJ},
                         Row {"djtype=", KnobSkin::Rotary}, Row {" dj", KnobSkin::Rotary},
                         Row {"rotary-dj", KnobSkin::Rotary}, Row {"rotary", KnobSkin::Rotary},
                         Row {"", KnobSkin::Rotary}, Row {"vl_black", KnobSkin::VellmoreBlack},
                         Row {"rotary_vl_black", KnobSkin::VellmoreBlack}, Row {"Illuminated", KnobSkin::Illuminated},
                         Row {"rotary_classic", KnobSkin::Classic}, Row {"minimal", KnobSkin::Minimal}}) {
        // The built-in switch alone: the shared registry hooks the brand skins' own faces in.
        FaceRegistry builtIn;
        registerScrollFaces(builtIn);
        const auto face = makeScrollEncoderFace(builtIn, scrollInputs(r.style, 50));
        // The cast is null for a face of another class, so this also shows that VellmoreBlack,
        // with nothing hooked in, is drawn by the built-in view while still reporting its own
        // skin.
        const auto* view = dynamic_cast<const ScrollEncoderWidgetView*>(face.get());
        ASSERT_NE(view, nullptr) << r.style;
        EXPECT_EQ(view->skin(), r.skin) << r.style;
    }

    // The first colour is for the x axis, the second for whatever else the axis says.
    struct Pair {
        KnobSkin skin;
        QColor first, second;
    };
    using namespace paint;
    for (const Pair& p : {Pair {KnobSkin::Rotary, palette::cyan(), palette::orange()},
                          Pair {KnobSkin::Classic, palette::cyan(), palette::orange()},
                          Pair {KnobSkin::Minimal, palette::purple(), palette::pink()},
                          Pair {KnobSkin::DJ, palette::red(), palette::yellow()},
                          Pair {KnobSkin::Illuminated, rgbF(0.2, 1.0, 0.9), rgbF(1.0, 0.5, 0.2)}}) {
        for (const char* x : {"x", "X"})
            EXPECT_EQ(scrollSkinAccent(p.skin, x), p.first) << x;
        // The axis is compared whole and without trimming, ignoring case: "x " with its space
        // counts as not x, just like an empty axis.
        for (const char* other : {"x ", " x", "", "y", "Y", "z"}) {
            EXPECT_EQ(scrollSkinAccent(p.skin, other), p.second) << '"' << other << '"';
        }
    }
    EXPECT_EQ(illuminatedScrollAccent("X"), rgbF(0.2, 1.0, 0.9));

    // The symbols follow the same test.
    const ScrollAxisSymbols x = axisSymbols("X");
    EXPECT_EQ(QStringList({x.first, x.letter, x.last}), QStringList({"arrow.left", "X", "arrow.right"}));
    for (const char* other : {"y", "Y", "", "x ", "z"}) {
        const ScrollAxisSymbols y = axisSymbols(other);
        EXPECT_EQ(QStringList({y.first, y.letter, y.last}), QStringList({"arrow.up", "Y", "arrow.down"})) << other;
    }
}

TEST(ScrollEncoderSwitch, ABrandSkinHooksInByRegisteringItsFace)
{
    // The checks know it by its type, through dynamic_cast. Its paint is not reached in this test,
    // as both draws happen before it is hooked in.
    struct Marker : InputsFace {
        using InputsFace::InputsFace;
        void paint(QPainter& p, const QRectF& rect, FaceContext&) const override { p.fillRect(rect, Qt::magenta); }
    };
    FaceRegistry registry;
    registerScrollFaces(registry);

    // Not hooked yet: the default face, in the default accent.
    const auto before = makeScrollEncoderFace(registry, scrollInputs("type=vl_black", 50, "x"));
    ASSERT_NE(dynamic_cast<const ScrollEncoderWidgetView*>(before.get()), nullptr);
    // The local registry has to be passed on here. By default draw uses the shared one, where the
    // brand skins have faces of their own and the two images need not match.
    EXPECT_EQ(draw(scrollInputs("vl_black", 50, "x"), {100, 100}, 1, registry),
              draw(scrollInputs("rotary", 50, "x"), {100, 100}, 1, registry));

    ASSERT_TRUE(addScrollSkinFace(registry, KnobSkin::VellmoreBlack, faceFactory<Marker>()));
    EXPECT_EQ(scrollSkinFaceName(KnobSkin::VellmoreBlack), "ScrollEncoderWidgetView.vl_black");
    for (const char* style : {"vl_black", "rotary_vl_black", "TYPE=VL_BLACK"})
        EXPECT_NE(dynamic_cast<const Marker*>(registry.make(views::ScrollEncoderWidget, scrollInputs(style, 50)).get()),
                  nullptr)
            << style;
    // Hooking one brand skin must leave the others alone, so bh_silver still gets some other face.
    EXPECT_EQ(dynamic_cast<const Marker*>(registry.make(views::ScrollEncoderWidget, scrollInputs("bh_silver", 50)).get()),
              nullptr);
    const FaceEntry* hooked = registry.find(scrollSkinFaceName(KnobSkin::VellmoreBlack));
    ASSERT_NE(hooked, nullptr);
    EXPECT_EQ(hooked->family, "knobs");
    EXPECT_EQ(hooked->samples.size(), 6u) << "both axes at poses 0, 50 and 99";
    EXPECT_FALSE(addScrollSkinFace(registry, KnobSkin::VellmoreBlack, faceFactory<Marker>())) << "once";
}

TEST(ScrollEncoderFaces, RegisteredForTheGridAndTheGallery)
{
    // What the grid's scroll preview hands the registry for three PADs.
    struct Pad {
        // The style comes out of the address through the parser and goes into the face inputs as
        // it is. An address without a type still has to end in a usable skin, Rotary.
        const char* url;
        KnobSkin skin;
    };
    for (const Pad& pad : {Pad {"sys://scroll?axis=y&type=dj", KnobSkin::DJ},
                           Pad {"sys://knob/scroll?type=rotary2", KnobSkin::Illuminated},
                           Pad {"sys://scroll", KnobSkin::Rotary}}) {
        const FaceInputs in = scrollInputs(PadActionParser::knobStyle(pad.url), 50);
        const auto face = FaceRegistry::shared().make(views::ScrollEncoderWidget, in);
        const auto* view = dynamic_cast<const ScrollEncoderWidgetView*>(face.get());
        ASSERT_NE(view, nullptr) << pad.url;
        EXPECT_EQ(view->skin(), pad.skin) << pad.url;
    }

    for (const KnobSkin skin : {KnobSkin::Rotary, KnobSkin::Illuminated, KnobSkin::Classic, KnobSkin::Minimal,
                                KnobSkin::DJ}) {
        const FaceEntry* e = FaceRegistry::shared().find(scrollSkinFaceName(skin));
        ASSERT_NE(e, nullptr) << scrollSkinFaceName(skin).toStdString();
        EXPECT_EQ(e->family, "knobs");
        QStringList poses;
        // Axis and pose run together, as in "x50", so that one comparison covers the number of
        // samples, their values and their order.
        for (const FaceInputs& in : e->samples)
            poses << in.axis + QString::number(in.value);
        EXPECT_EQ(poses, QStringList({"x0", "x50", "x99", "y0", "y50", "y99"}));
        const auto face = e->make(e->samples[0]);
        const auto* view = dynamic_cast<const ScrollEncoderWidgetView*>(face.get());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->skin(), skin);
    }
}

TEST(ScrollEncoderFaces, LabelBlockSizesFollowTheSide)
{
    // With a side of 100 the sizes read as hundredths of it: arrows 0.08, letter 0.22, caption
    // 0.075 and gaps of 0.03 in the row.
    const ScrollLabelLayout l = scrollLabelLayout("x", 100, kC);
    EXPECT_DOUBLE_EQ(l.arrowSize, 8);
    EXPECT_DOUBLE_EQ(paint::fontSize(l.letterFont), 22);
    EXPECT_DOUBLE_EQ(paint::fontSize(l.captionFont), 7.5);
    EXPECT_EQ(l.caption, "SCROLL");
    EXPECT_NEAR(l.letterBox.left() - l.firstBox.right(), 3, 1e-9);
    EXPECT_NEAR(l.lastBox.left() - l.letterBox.right(), 3, 1e-9);
    EXPECT_NEAR((l.firstBox.left() + l.lastBox.right()) / 2, 50, 1e-9) << "the row centred";
    EXPECT_NEAR(l.captionBox.center().x(), 50, 1e-9);
    // The letter and the arrows may differ in height, so the row's edges are the outermost of the
    // two, at the bottom here and at the top below.
    const double rowBottom = std::max(l.letterBox.bottom(), l.firstBox.bottom());
    EXPECT_NEAR(l.captionBox.top() - rowBottom, 1, 1e-9) << "0.01 s between the rows";
    const double rowTop = std::min(l.letterBox.top(), l.firstBox.top());
    EXPECT_NEAR((rowTop + l.captionBox.bottom()) / 2, 50, 1e-9) << "the block centred";
    EXPECT_NEAR(l.firstBox.center().y(), l.letterBox.center().y(), 1e-9);

    // Side and centre are doubled together, so that the layout should scale as a whole. The
    // caption's width gets a wider tolerance because it depends on measured text, which need not
    // double exactly.
    const ScrollLabelLayout twice = scrollLabelLayout("x", 200, kC * 2);
    EXPECT_DOUBLE_EQ(twice.arrowSize, 16);
    EXPECT_NEAR(twice.captionBox.width(), 2 * l.captionBox.width(), 0.05);

    // Drawn: the arrows and the letter in the accent, the caption fainter.
    ASSERT_TRUE(paint::symbolFontLoaded());
    // The cap of this skin is light, about 242 in each channel, so pixels near black inside a box
    // stand for ink of the label.
    const QImage img = draw(scrollInputs("minimal", 50, "x"));
    const QColor black(0, 0, 0);
    for (const QRectF& box : {l.firstBox, l.lastBox, l.letterBox, l.captionBox})
        EXPECT_TRUE(test::anyPixelNear(img, box, black, 40)) << "ink in the box at " << box.x();
    // A strip from 10 to 7 points left of the arrow, free of dark pixels. It shows that the checks
    // above find ink and not a dark background.
    EXPECT_FALSE(test::anyPixelNear(img, QRectF(l.firstBox.left() - 10, 40, 3, 20), black, 60))
        << "nothing left of the first arrow";
}

TEST(ScrollEncoderFaces, RotaryDotAndSeamTurnWithThePose)
{
    const auto orange = [](QColor c) { return near(c, paint::palette::orange(), 40); };
    // The dot sits 0.25 s from the centre and turns 3.6 degrees per pose from noon: pose 50 gives
    // 180 degrees and the point (50, 75), pose 25 gives 90 degrees and (75, 50).
    expectProbes(scrollInputs("rotary", 50),
                 {{"the accent dot below the centre", {50, 75}, orange},
                  {"the grip ring opposite, no dot", {50, 25}, [](QColor c) { return luma(c) < 60; }}});
    expectProbes(scrollInputs("rotary", 25), {{"the dot at 3 o'clock", {75, 50}, orange}});
    expectProbes(scrollInputs("", 0, "X"),
                 {{"a cyan dot at noon", {50, 25}, [](QColor c) { return near(c, paint::palette::cyan(), 40); }},
                  {"nothing in the corner", {2, 2}, isBlack}});

    // The value ring's one seam, at the pose's turn from 3 o'clock: the
    // sweep starts at 0.8 just clockwise of it and ends at 0.3 just before.
    for (const auto& [pose, seam] : {std::pair {50.0, 270.0}, std::pair {25.0, 180.0}, std::pair {0.0, 90.0}}) {
        // The seam in degrees from 12 o'clock is 90 + 3.6 x pose, so pose 25 puts it at 180. Red
        // is compared because the orange accent is strong in it, and the samples lie 5 degrees to
        // either side, clear of the blended edge.
        const QImage img = draw(scrollInputs("rotary", pose));
        const int after = at(img, clock(kC, 40, seam + 5)).red(), before = at(img, clock(kC, 40, seam - 5)).red();
        EXPECT_GT(after, 190) << "pose " << pose;
        EXPECT_GT(after - before, 70) << "pose " << pose;
        const int across = at(img, clock(kC, 40, seam + 180)).red();
        EXPECT_GT(across, 230) << "the full accent opposite the seam, pose " << pose;
    }
}

TEST(ScrollEncoderFaces, IlluminatedLitDashesTurnOverTheDimOnes)
{
    const double perPoint = 180 / (40 * std::numbers::pi);  // degrees per point along the ring
    // Lengths along the ring are counted clockwise from 3 o'clock, where the dashes begin at pose
    // 0; hence the 90.
    const auto alongRing = [&](double arc) { return clock(kC, 40, 90 + arc * perPoint); };
    // At 0 the lit dashes cover the dim ones: the middle of a gap shows
    // neither, only the glow. Turned half a period (3.5 points), the dim
    // dash shows in the lit ring's gap, between the same glows.
    const QImage still = draw(scrollInputs("illuminated", 0));
    // The pattern is a dash of 4 points and a gap of 3. Half a period is 3.5 x 1.432 = 5.01
    // degrees, and dividing by 3.6 turns that into a pose of about 1.39.
    const QImage half = draw(scrollInputs("illuminated", 3.5 * perPoint / 3.6));
    // Arc 2 is the middle of the first dash and 5.5 the middle of the gap after it. After the
    // half-period turn the lit ring's short gap covers about 1.17 to 3.5, so arc 2 then looks
    // through it at the dim dash.
    const QColor dash = at(still, alongRing(2)), gap = at(still, alongRing(5.5)), dim = at(half, alongRing(2));
    EXPECT_TRUE(near(dash, paint::rgbF(1.0, 0.5, 0.2), 12)) << dash.name().toStdString();
    EXPECT_GT(dim.red(), gap.red() + 25) << dim.name().toStdString() << " over " << gap.name().toStdString();
    EXPECT_LT(dim.red(), dash.red() - 40);

    // The short last gap of the lit ring, 2.33 points where the others are
    // 3, ends where its first dash starts: at 9 o'clock at pose 50, at 3
    // o'clock at 0. Measured along the ring at ratio 4.
    const auto litGapEndingAt = [&](double pose, double degrees) {
        const QImage img = draw(scrollInputs("illuminated", pose), {100, 100}, 4);
        const auto lit = [&](double d) { return at(img, clock(kC, 40, 90 + d)).red() > 215; };
        double end = degrees - 2;
        // The limits keep both scans finite when no lit pixel turns up; the end then stands about
        // 2 degrees too far, which the check on it catches.
        while (end < degrees + 2 && !lit(end))
            end += 0.05;
        double start = end - 0.05;
        while (start > end - 8 && !lit(start))
            start -= 0.05;
        return std::pair {end, (end - start) / perPoint};
    };
    // The ring is 80 pi = 251.33 points round, which holds 35 periods of 7 and leaves 6.33: a full
    // dash of 4 and a gap of 2.33.
    for (const auto& [pose, degrees] : {std::pair {50.0, 180.0}, std::pair {0.0, 0.0}}) {
        const auto [end, width] = litGapEndingAt(pose, degrees);
        EXPECT_NEAR(end, degrees, 0.4) << "pose " << pose;
        EXPECT_NEAR(width, 2.33, 0.35) << "pose " << pose;
    }
    // The nineteenth dash starts at 18 x 7 = 126 points, which is 180.48 degrees, so the gap
    // before it is an ordinary one close to 9 o'clock.
    const auto [end, width] = litGapEndingAt(0, 180.5);
    EXPECT_NEAR(width, 3, 0.35) << "an ordinary gap at 9 o'clock at pose 0, ending at " << end;
}

TEST(ScrollEncoderFaces, ClassicDJAndMinimal)
{
    const auto orange = [](QColor c) { return near(c, paint::palette::orange(), 40); };
    // With r = 35 the dot lies 26.25 from the centre. The second probe has the same radius but
    // stands 30 degrees to the side, so it finds the disc and shows that the dot is a dot and not
    // a ring.
    expectProbes(scrollInputs("classic", 50),
                 {{"the dot 0.75 r below the centre", {50, 76.25}, orange},
                  {"the centre disc beside it", clock(kC, 26.25, 150), [](QColor c) { return near(c, QColor(51, 51, 51), 10); }},
                  {"the lit cap at the upper left", clock(kC, 31.5, 315), [](QColor c) { return luma(c) > 160; }},
                  {"the outer ring", clock(kC, 39, 45), [](QColor c) { return near(c, QColor(51, 51, 51), 12); }}});

    const QColor yellow = paint::palette::yellow();
    std::vector<Probe> dj = {{"the dot 0.7 r below the centre", {50, 74.5}, [&](QColor c) { return near(c, yellow, 30); }},
                             {"the dark body", {50, 70}, [](QColor c) { return near(c, QColor(38, 38, 38), 10); }}};
    // Probe keeps bare pointers, so the texts live in named strings that outlast the list.
    static const std::string tick = "a tick", between = "no tick between two";
    for (int i = 0; i < ScrollEncoderWidgetView::djTickCount; ++i) {
        // The ticks are the accent at 0.8 over black. The probe 7.5 degrees on lies midway between
        // two of them and must be dark, or a solid ring would pass as well.
        dj.push_back({tick.c_str(), clock(kC, 42, i * 15.0),
                      [yellow](QColor c) { return near(c, test::blend(Qt::black, yellow, 0.8), 24); }});
        dj.push_back({between.c_str(), clock(kC, 42, i * 15.0 + 7.5), [](QColor c) { return luma(c) < 30; }});
    }
    expectProbes(scrollInputs("rotary_dj", 50), dj);
    // A quarter turn moves the dot from (50, 74.5) to (74.5, 50), and the x axis changes the
    // accent to red.
    const QImage turned = draw(scrollInputs("dj", 25, "x"));
    EXPECT_TRUE(near(at(turned, {74.5, 50}), paint::palette::red(), 30)) << "the dot at 3 o'clock";
    EXPECT_TRUE(near(at(turned, clock(kC, 42, 0)), test::blend(Qt::black, paint::palette::red(), 0.8), 24))
        << "the ticks stay";

    // No mark of the pose.
    EXPECT_EQ(draw(scrollInputs("minimal", 0)), draw(scrollInputs("minimal", 50)));
    expectProbes(scrollInputs("minimal", 50, "x"),
                 {{"the purple ring", clock(kC, 40, 30), [](QColor c) { return near(c, paint::palette::purple(), 20); }},
                  {"the light cap", clock(kC, 30, 200), [](QColor c) { return near(c, QColor(242, 242, 242), 6); }}});
}

TEST(ScrollEncoderFaces, NoSizeDrawsNothingAndNoPoseBreaksThem)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const char* style : {"rotary", "illuminated", "classic", "minimal", "dj", "bh_silver"}) {
        SCOPED_TRACE(style);
        QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        // QImage copies share their pixels until one of them is written to, so this one stays
        // black while the other is painted on.
        const QImage blank = img;
        {
            // The inner scope ends the painter before the image is compared.
            paint::SteppedClock steps;
            FaceState state(steps);
            FaceContext ctx(state);
            QPainter p(&img);
            const auto face = FaceRegistry::shared().make(views::ScrollEncoderWidget, scrollInputs(style, 50));
            // An empty, a negative and a NaN rectangle in turn, all on one image: a single stray
            // pixel from any of them fails the comparison.
            for (const QRectF r : {QRectF(10, 10, 0, 0), QRectF(10, 10, -20, 30), QRectF(10, 10, nan, nan)})
                face->paint(p, r, ctx);
        }
        EXPECT_EQ(img, blank);
        // A pose that is not finite has to draw exactly what pose 0 does. For the huge finite pose
        // below, just getting through the paint and returning an image is asked.
        const QImage rest = draw(scrollInputs(style, 0));
        for (const double pose : {nan, inf, -inf})
            EXPECT_EQ(draw(scrollInputs(style, pose)), rest) << pose;
        EXPECT_FALSE(draw(scrollInputs(style, -1e300)).isNull());
        EXPECT_FALSE(draw(scrollInputs(style, 50), {2, 2}).isNull()) << "a 2-point knob";
    }
}

namespace {

// A live scroll knob, 200 x 200, and the steps it sent.
struct LiveScroll {
    // The callback captures this, so a LiveScroll has to stay in place. The host is declared after
    // the steps and therefore destroyed before the list its callback writes to.
    explicit LiveScroll(QString style = QStringLiteral("rotary"))
        : host(makeScrollEncoder(KnobBinding::constant(50), "y", "cw_plus", 1.0, std::move(style), {},
                                 [this](double step) { steps.push_back(step); }))
    {
        host->resize(200, 200);
    }
    // The cast is unchecked; the first live test confirms the type with a dynamic_cast.
    ScrollEncoderDrag& drag() { return static_cast<ScrollEncoderDrag&>(host->drag()); }
    std::vector<double> steps;
    std::unique_ptr<KnobHost> host;
};

void send(QWidget& w, QEvent::Type type, QPointF at)
{
    // Qt's buttons() is the state after the event, so the released button is no longer in it.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, w.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

// Renders without the widget being on screen. The black fill stands in for whatever the face
// leaves uncovered.
QImage shot(QWidget& w)
{
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    w.render(&img);
    return img;
}

} // namespace

TEST(ScrollEncoderKnob, ADragBeginsOnePointFromThePressAndShowsThePose)
{
    LiveScroll knob;
    EXPECT_EQ(knob.host->faceName(), views::ScrollEncoderWidget);
    EXPECT_NE(dynamic_cast<ScrollEncoderDrag*>(&knob.host->drag()), nullptr);
    const auto orange = [](QColor c) { return near(c, paint::palette::orange(), 40); };
    // With a side of 200 the dot lies 50 points from the centre (100, 100), so pose 50 puts it at
    // (100, 150).
    EXPECT_TRUE(orange(shot(*knob.host).pixelColor(100, 150))) << "at rest the dot stands below the centre";

    // A press in the corner, far off the face, and half a point of wobble.
    send(*knob.host, QEvent::MouseButtonPress, {2, 2});
    send(*knob.host, QEvent::MouseMove, {2.5, 2});
    EXPECT_FALSE(knob.host->drag().isDragging()) << "half a point starts no drag";
    send(*knob.host, QEvent::MouseMove, {3, 2});
    EXPECT_TRUE(knob.host->drag().isDragging()) << "one point does, there";
    EXPECT_TRUE(knob.steps.empty());
    // From 225 degrees a quarter turn and a half: 25 steps to pose 75.
    send(*knob.host, QEvent::MouseMove, fromThree(315));
    // The angles count from the move that began the drag, at (3, 2) and so 225.29 degrees. To 315
    // is 89.71 degrees or 14.95 steps; on to 15 is 60 degrees across zero, or 10 steps. The sum of
    // 24.95 is why the tolerance is 0.05.
    send(*knob.host, QEvent::MouseMove, fromThree(15));
    ASSERT_EQ(knob.steps.size(), 2u);
    EXPECT_NEAR(knob.steps[0] + knob.steps[1], 25, 0.05);
    EXPECT_NEAR(knob.drag().localValue(), 75, 0.05);
    const QImage turned = shot(*knob.host);
    // Pose 75 is 270 degrees from noon, 50 points to the left of the centre.
    EXPECT_TRUE(orange(turned.pixelColor(50, 100))) << "the dot at 9 o'clock";
    EXPECT_FALSE(orange(turned.pixelColor(100, 150)));
    send(*knob.host, QEvent::MouseButtonRelease, fromThree(15));
    EXPECT_FALSE(knob.host->drag().isDragging());
    EXPECT_NEAR(knob.drag().localValue(), 75, 0.05) << "the pose stays";
}

TEST(ScrollEncoderKnob, ALostReleaseEndsTheDragAndTheNextStartsAfresh)
{
    LiveScroll knob;
    knob.host->show();
    send(*knob.host, QEvent::MouseButtonPress, fromThree(0));
    // Two degrees at radius 60 are about 2.1 points, enough to begin the drag. The angle is taken
    // here, so the move to 92 is worth exactly a quarter turn, 15 steps.
    send(*knob.host, QEvent::MouseMove, fromThree(2));
    send(*knob.host, QEvent::MouseMove, fromThree(92));
    ASSERT_EQ(knob.steps.size(), 1u);
    // Qt sends this event to a widget that loses the mouse grab; here it takes the place of the
    // release.
    QEvent ungrab(QEvent::UngrabMouse);
    QCoreApplication::sendEvent(knob.host.get(), &ungrab);
    EXPECT_FALSE(knob.host->drag().isDragging());
    EXPECT_FALSE(knob.drag().previousAngle().has_value());

    // Far round the dial, the next drag's first change sends nothing.
    send(*knob.host, QEvent::MouseButtonPress, fromThree(270));
    send(*knob.host, QEvent::MouseMove, fromThree(272));
    send(*knob.host, QEvent::MouseButtonRelease, fromThree(272));
    // Measured from the old 92 degrees, the move to 272 would have been a half turn worth 30
    // steps. The pose stays at 50 + 15 = 65.
    EXPECT_EQ(knob.steps.size(), 1u);
    EXPECT_NEAR(knob.drag().localValue(), 65, 1e-6);
}
