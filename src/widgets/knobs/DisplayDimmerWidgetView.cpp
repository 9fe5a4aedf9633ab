/*
 * Draws the display dimmer's built-in looks, builds the live knob and registers the faces. A face
 * picks its look at construction; paint then derives fresh DimmerFaceInputs from the widget's
 * fields and hands them to that look. Each built-in look passes its moving knob to
 * drawCaptionLayer as a callback, which draws the knob first and lays the cached label, with the
 * badge under blackout, over it. Layers that do not depend on the value are prepared while other
 * parts are painted, so each must be waited for before it is drawn. The label functions return
 * rows already fitted to their badge, except illuminatedLabel, whose rows drawCaptionLayer fits.
 */
#include "widgets/knobs/DisplayDimmerWidgetView.h"

#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Gradients.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "widgets/PreviewViews.h"
#include "widgets/knobs/VolumeKnobFaces.h"

#include <functional>
#include <optional>
#include <tuple>

namespace kestrune {

using namespace paint;

namespace {

QColor aqua(double opacity = 1.0) { return rgbF(0.2, 1.0, 0.9, opacity); }
QColor red(double opacity = 1.0) { return withOpacity(palette::red(), opacity); }

// The outline every badge disc has, and what the words keep clear of.
constexpr double kBadgeOutline = 1.5;

// The caption colours of a look, normal and under blackout.
struct LabelInk {
    QColor title, subtitle;
    // The reds below serve the looks that name only two inks; minimalFace gives all four.
    QColor blackoutTitle = rgbF(1.0, 0.25, 0.25);
    QColor blackoutSubtitle = rgbF(1.0, 0.4, 0.4, 0.85);
};

using BadgePainter = void (*)(QPainter& p, QPointF centre, double s, int targetDisplay);

// The label and, under blackout, the badge over it, over what knob draws:
// neither moves with the value, so one static layer keeps both. labelRadius
// (of s) is the knob the label is fitted into.
void drawCaptionLayer(QPainter& p, const DimmerFaceInputs& in, FaceContext& ctx, const QString& look,
                      const LabelInk& ink, double labelRadius, BadgePainter badge, const std::function<void()>& knob)
{
    // The key holds look, blackout and target, but not ink, labelRadius or badge, so a look name
    // must always come with the same three. Going from 40 to 60 keeps the key; going from 40 to 1
    // changes it, because blackoutShown flips.
    const LayerKey key = LayerKey::of(QStringLiteral("dimmer.caption"), look, in.blackoutShown, in.targetDisplay);
    const auto caption = [&](QPainter& lp, const KnobFrame& l) {
        const bool off = in.blackoutShown;
        KnobCaption rows = DisplayDimmerWidgetView::illuminatedLabel(
            off, l.s, in.targetDisplay, off ? ink.blackoutTitle : ink.title, off ? ink.blackoutSubtitle : ink.subtitle);
        const double spacing = 0.02 * l.s;
        // Fitting works on rows in place and must come before drawing, with the same spacing for
        // both.
        fitKnobCaptionInCircle(rows, spacing, labelRadius * l.s);
        drawKnobCaption(lp, rows, l.centre, spacing);
        if (off)
            badge(lp, l.centre, l.s, in.targetDisplay);
    };
    // Painted on another core while the knob under it is drawn.
    KnobLayersAhead ahead(p, ctx.cache);
    // The caption reads in, ink and the other arguments by reference while knob runs, so nothing
    // may change them before wait returns.
    ahead.add(in.frame, key, caption);
    knob();
    ahead.wait();
    // Drawn after the knob so that label and badge lie on top. Frame, key and painter function
    // have to match those given to add, or the work done ahead is not the layer asked for here.
    drawKnobLayer(p, ctx.cache, in.frame, key, caption);
}

KnobCaptionRow symbolRow(double s, const QColor& colour)
{
    return {QStringLiteral("display.slash"), font(FontDesign::Default, 0.11 * s), colour, std::nullopt, true};
}

KnobCaptionRow wordRow(double s, DimmerBadgeSizes sizes, FontDesign design, FontWeight weight, const QColor& colour,
                       double tracking = 0, std::optional<Shadow> shadow = std::nullopt)
{
    const DimmerBadgeWord word = dimmerBadgeWord(s, sizes);
    return {word.text, withTracking(font(design, word.size, weight), tracking), colour, shadow};
}

// A badge label fitted inside its disc's outline.
KnobCaption fittedInDisc(KnobCaption rows, double s, double discFraction, double spacing)
{
    // The full outline width comes off the radius: at s = 100 a disc of 0.46 has radius 23, which
    // leaves 21.5 for the words.
    fitKnobCaptionInCircle(rows, spacing, discFraction * s / 2 - kBadgeOutline);
    return rows;
}

void rotaryBlackoutBadge(QPainter& p, QPointF c, double s, int)
{
    const QPainterPath disc = circle(c, DisplayDimmerWidgetView::kRotaryBadgeDisc * s / 2);
    // The words are drawn inside the shadow's callback here, together with disc and outline; the
    // other badges draw theirs afterwards, straight on p.
    withShadow(p, {red(0.6), 8, {}}, [&](QPainter& q) {
        q.fillPath(disc, grey(0, 0.88));
        strokePath(q, disc, makePen(red(0.85), kBadgeOutline));
        // The last argument is the row spacing. In each disc badge it equals the spacing its label
        // function fitted the rows with, so change the two together, or the rows may no longer
        // keep inside the outline.
        drawKnobCaption(q, DisplayDimmerWidgetView::rotaryBlackoutLabel(s), c, 1);
    }, disc.boundingRect());
}

void illuminatedBlackoutBadge(QPainter& p, QPointF c, double s, int)
{
    const QPainterPath disc = circle(c, DisplayDimmerWidgetView::kIlluminatedBadgeDisc * s / 2);
    withShadow(p, {red(0.8), 6, {}}, [&](QPainter& q) {
        q.fillPath(disc, rgbF(0.12, 0.02, 0.03, 0.92));
        strokePath(q, disc, makePen(rgbF(1.0, 0.2, 0.3), kBadgeOutline));
    }, disc.boundingRect());
    drawKnobCaption(p, DisplayDimmerWidgetView::illuminatedBlackoutLabel(s), c, 1);
}

void classicBlackoutBadge(QPainter& p, QPointF c, double s, int)
{
    const double radius = DisplayDimmerWidgetView::kClassicBadgeDisc * s / 2;
    const QPainterPath disc = circle(c, radius);
    const QRectF frame = disc.boundingRect();
    withShadow(p, {grey(0, 0.6), 4, {0, 2}}, [&](QPainter& q) {
        q.fillPath(disc, radialGradient(frame, {0.5, 0.5}, 0, radius,
                                        evenStops({rgbF(0.45, 0.05, 0.05), rgbF(0.18, 0.02, 0.02)})));
        // The rim runs from light at the top left to dark at the bottom right, which makes the
        // disc look raised.
        const QLinearGradient rim = linearGradient(frame, {0, 0}, {1, 1}, evenStops({grey(1, 0.6), grey(0, 0.4)}));
        strokePath(q, disc, makePen(rim, kBadgeOutline));
    }, frame);
    drawKnobCaption(p, DisplayDimmerWidgetView::classicBlackoutLabel(s), c, 2);
}

void minimalBlackoutBadge(QPainter& p, QPointF c, double s, int)
{
    const QPainterPath disc = circle(c, DisplayDimmerWidgetView::kMinimalBadgeDisc * s / 2);
    withShadow(p, {red(0.8), 8, {}}, [&](QPainter& q) {
        q.fillPath(disc, rgbF(0.95, 0.1, 0.3));
        strokePath(q, disc, makePen(grey(1, 0.35), kBadgeOutline));
    }, disc.boundingRect());
    drawKnobCaption(p, DisplayDimmerWidgetView::minimalBlackoutLabel(s), c, 2);
}

// The one badge that uses targetDisplay; the others leave the parameter unnamed and take it only
// to match BadgePainter. At s = 100 the plate is 44 wide and 25 high.
void djBlackoutBadge(QPainter& p, QPointF c, double s, int targetDisplay)
{
    const double w = DisplayDimmerWidgetView::kDJPlateWidth * s, h = DisplayDimmerWidgetView::kDJPlateHeight * s;
    const QRectF frame(c.x() - w / 2, c.y() - h / 2, w, h);
    const QPainterPath plate = continuousRoundedRect(frame, 4);
    withShadow(p, {red(0.85), 8, {}}, [&](QPainter& q) {
        q.fillPath(plate, linearGradient(frame, {0.5, 0}, {0.5, 1},
                                         evenStops({rgbF(0.95, 0.08, 0.15), rgbF(0.55, 0.0, 0.05)})));
        strokePath(q, plate, makePen(grey(1, 0.35), 1));
    }, frame);
    drawKnobCaption(p, DisplayDimmerWidgetView::djBlackoutLabel(s, targetDisplay), c, 1);
}

// The illuminated look's capsule, 0.18 s above the centre before its turn.
void drawIlluminatedPointer(QPainter& p, const KnobFrame& f, double turnDegrees)
{
    // The capsule is built upright above the centre and its path is then turned, so the bounds
    // given to the shadow are those of the turned shape. At s = 100 it is 4 by 12, and a corner
    // radius of half the width rounds its ends.
    const double w = 0.04 * f.s, h = 0.12 * f.s;
    const QPointF at = f.centre + QPointF(0, -0.18 * f.s);
    const QPainterPath pointer =
        turnAbout(f.centre, turnDegrees).map(continuousRoundedRect(QRectF(at.x() - w / 2, at.y() - h / 2, w, h), w / 2));
    withShadow(p, {aqua(), 4, {}}, [&](QPainter& q) { q.fillPath(pointer, aqua()); }, pointer.boundingRect());
}

} // namespace

// Reads the style from in_, since inputs has been moved from by then; the base is initialised
// before look_, so in_ is ready. The look is chosen here once and not again in paint.
DisplayDimmerWidgetView::DisplayDimmerWidgetView(FaceInputs inputs)
    : InputsFace(std::move(inputs))
    , look_(skinView(knobSkin(in_.style)))
{
}

// Ignores the style in inputs. A null look becomes rotaryFace, so paint can call look_ unchecked.
DisplayDimmerWidgetView::DisplayDimmerWidgetView(FaceInputs inputs, DimmerLook look)
    : InputsFace(std::move(inputs))
    , look_(look ? look : rotaryFace)
{
}

void DisplayDimmerWidgetView::paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const
{
    const DimmerFaceInputs in = dimmerFaceInputs(in_.value, in_.isBlackout, in_.targetDisplay, rect);
    // An invalid frame draws nothing, so the looks need no such check of their own.
    if (in.frame.valid())
        look_(p, in, ctx);
}

DimmerLook DisplayDimmerWidgetView::skinView(KnobSkin skin)
{
    // There is no default label, so a compiler that checks switches over enums can point out a
    // skin added later. Whatever leaves the switch gets rotaryFace, and the result is never null.
    switch (skin) {
    case KnobSkin::Illuminated:
        return illuminatedFace;
    case KnobSkin::Classic:
        return classicFace;
    case KnobSkin::Minimal:
        return minimalFace;
    case KnobSkin::DJ:
        return djFace;
    // The brand looks come from the registry (makeDimmerFace).
    case KnobSkin::VellmoreBlack:
    case KnobSkin::VellmoreBlue:
    case KnobSkin::BrennhaltBlack:
    case KnobSkin::BrennhaltSilver:
    case KnobSkin::Rotary:
        break;
    }
    return rotaryFace;
}

void DisplayDimmerWidgetView::rotaryFace(QPainter& p, const DimmerFaceInputs& in, FaceContext& ctx)
{
    drawCaptionLayer(p, in, ctx, QStringLiteral("rotary"), {Qt::white, grey(1, 0.75)}, 0.325, rotaryBlackoutBadge,
                     [&] { RotaryEncoderWidgetView::drawKnob(p, in.frame, in.faceValue, ctx); });
}

void DisplayDimmerWidgetView::illuminatedFace(QPainter& p, const DimmerFaceInputs& in, FaceContext& ctx)
{
    const KnobFrame& f = in.frame;
    // The key carries no value, because the knob body looks the same at every brightness; only the
    // track and the pointer are drawn anew.
    const LayerKey knobKey(QStringLiteral("dimmer.illuminated.knob"));
    // Captures nothing and measures from the frame it is handed, so it can be painted ahead
    // without sharing state with the track being drawn meanwhile.
    const auto knob = [](QPainter& lp, const KnobFrame& l) {
        const QPainterPath knob = circle(l.centre, 0.275 * l.s);
        const QRectF frame = knob.boundingRect();
        const auto fill = [&](const QColor& from, const QColor& to) {
            // The gradient reaches 0.3 s while the knob ends at 0.275 s, so the edge stops about
            // 92 percent of the way to the outer colour.
            return radialGradient(frame, {0.5, 0.5}, 0, 0.3 * l.s, evenStops({from, to}));
        };
        lp.fillPath(knob, fill(aqua(0.6), aqua(0.2)));
        withShadow(lp, {grey(0, 0.8), 6, {0, 4}}, [&](QPainter& q) { q.fillPath(knob, fill(grey(0.2), grey(0.05))); },
                   frame);
        strokePath(lp, knob, makePen(aqua(0.5), 1.5));
    };
    drawCaptionLayer(p, in, ctx, QStringLiteral("illuminated"), {aqua(), aqua(0.85)}, 0.275, illuminatedBlackoutBadge,
                     [&] {
                         KnobLayersAhead ahead(p, ctx.cache);
                         ahead.add(f, knobKey, knob);
                         IlluminatedEncoderWidgetView::drawTrack(p, f, in.faceValue, ctx);
                         ahead.wait();
                         drawKnobLayer(p, ctx.cache, f, knobKey, knob);
                         // Spreads 0 to 100 over 270 degrees: 0 points to -135, 50 straight up and
                         // 100 to 135. Under blackout faceValue is 0, so the pointer rests at
                         // -135. It is drawn last, or the knob layer would cover it.
                         drawIlluminatedPointer(p, f, 270 * in.faceValue / 100 - 135);
                     });
}

void DisplayDimmerWidgetView::classicFace(QPainter& p, const DimmerFaceInputs& in, FaceContext& ctx)
{
    const KnobFrame& f = in.frame;
    const double r = in.knobRadius();
    const LayerKey knobKey(QStringLiteral("dimmer.classic.knob"));
    const auto knob = [](QPainter& lp, const KnobFrame& l) {
        ClassicAudioEncoderWidgetView::drawBody(lp, l);
        // Worked out again from the layer's own frame, since r belongs to the frame on the target
        // painter.
        const double lr = 0.35 * l.s;
        // First and last stop are the same colour, so the sweep closes without a visible seam.
        strokeInside(lp, circle(l.centre, lr),
                     makePen(conicalGradient(l.centre, 0, evenStops({grey(1, 0.1), grey(0, 0.1), grey(1, 0.1)})), 1));
        const QPainterPath cap = circle(l.centre, 0.8 * lr);
        lp.fillPath(cap, grey(0.2));
        strokePath(lp, cap, makePen(Qt::black, 2));
    };
    drawCaptionLayer(p, in, ctx, QStringLiteral("classic"), {rgbF(0.0, 0.85, 1.0), grey(1, 0.75)}, 0.28,
                     classicBlackoutBadge, [&] {
                         KnobLayersAhead ahead(p, ctx.cache);
                         ahead.add(f, knobKey, knob);
                         ClassicAudioEncoderWidgetView::drawRingAndLevel(p, f, in.faceValue, ctx);
                         ahead.wait();
                         drawKnobLayer(p, ctx.cache, f, knobKey, knob);
                         // The dot goes round once for every 15 of faceValue, so its place shows
                         // movement and not the level, which the ring shows. At s = 100 its centre
                         // runs 26.25 from the middle with radius 2.5, just across the edge of the
                         // cap at 28.
                         const QPainterPath dot = turnAbout(f.centre, in.pointerAngle())
                                                      .map(circle(f.centre + QPointF(0, -0.75 * r), 0.025 * f.s));
                         withShadow(p, {palette::cyan(), 3, {}}, [&](QPainter& q) { q.fillPath(dot, palette::cyan()); },
                                    dot.boundingRect());
                     });
}

void DisplayDimmerWidgetView::minimalFace(QPainter& p, const DimmerFaceInputs& in, FaceContext& ctx)
{
    // This knob is light, so the normal inks are dark, and the blackout reds are deeper than
    // LabelInk's own.
    drawCaptionLayer(p, in, ctx, QStringLiteral("minimal"),
                     {grey(0.1), grey(0.35), rgbF(0.95, 0.15, 0.15), rgbF(0.8, 0.2, 0.2)}, 0.35, minimalBlackoutBadge,
                     [&] { MinimalEncoderWidgetView::drawKnob(p, in.frame, in.faceValue, ctx); });
}

void DisplayDimmerWidgetView::djFace(QPainter& p, const DimmerFaceInputs& in, FaceContext& ctx)
{
    // The last argument to drawKnob is false under blackout, which leaves the remaining lit
    // segment without its glow.
    drawCaptionLayer(p, in, ctx, QStringLiteral("dj"), {Qt::white, grey(1, 0.75)}, 0.35, djBlackoutBadge,
                     [&] { DJMixerEncoderWidgetView::drawKnob(p, in.frame, in.faceValue, ctx, !in.blackoutShown); });
}

KnobCaption DisplayDimmerWidgetView::illuminatedLabel(bool blackoutShown, double s, int targetDisplay,
                                                      const QColor& titleColour, const QColor& subtitleColour)
{
    // At s = 100 the title is 12 points over a subtitle of 8; under blackout the spelled-out title
    // drops to 9.5. These are sizes before fitting, which is left to the caller.
    const DimmerLabel label = dimmerLabel(blackoutShown, s, targetDisplay);
    const Shadow titleShadow = blackoutShown ? Shadow {red(0.8), 3, {0, 1}} : Shadow {grey(0, 0.8), 2, {0, 1}};
    return {{label.title, font(FontDesign::Rounded, label.titleSize, FontWeight::Black), titleColour, titleShadow},
            {label.subtitle, font(FontDesign::Rounded, label.subtitleSize, FontWeight::Bold), subtitleColour,
             Shadow {grey(0, 0.8), 2, {0, 1}}}};
}

KnobCaption DisplayDimmerWidgetView::rotaryBlackoutLabel(double s)
{
    // At s = 100 this is an 11 point symbol over "BLACKOUT" at 8 points; at s = 80 the word is
    // "B/O" at 8.8. Fitting may change either.
    return fittedInDisc({symbolRow(s, palette::red()),
                         wordRow(s, kRotaryBadgeWord, FontDesign::Monospaced, FontWeight::Black, palette::red(), 1)},
                        s, kRotaryBadgeDisc, 1);
}

KnobCaption DisplayDimmerWidgetView::illuminatedBlackoutLabel(double s)
{
    const QColor ink = rgbF(1.0, 0.3, 0.4);
    return fittedInDisc(
        {symbolRow(s, ink), wordRow(s, kIlluminatedBadgeWord, FontDesign::Rounded, FontWeight::Heavy, ink)}, s,
        kIlluminatedBadgeDisc, 1);
}

KnobCaption DisplayDimmerWidgetView::classicBlackoutLabel(double s)
{
    const QColor ink = rgbF(1.0, 0.35, 0.3);
    return fittedInDisc({symbolRow(s, ink), wordRow(s, kClassicBadgeWord, FontDesign::Serif, FontWeight::Bold, ink, 1,
                                                     Shadow {red(0.8), 3, {}})},
                        s, kClassicBadgeDisc, 2);
}

KnobCaption DisplayDimmerWidgetView::minimalBlackoutLabel(double s)
{
    return fittedInDisc({symbolRow(s, Qt::white),
                         wordRow(s, kMinimalBadgeWord, FontDesign::Rounded, FontWeight::Heavy, Qt::white, 1)},
                        s, kMinimalBadgeDisc, 2);
}

KnobCaption DisplayDimmerWidgetView::djBlackoutLabel(double s, int targetDisplay)
{
    // The target stands in the badge as well, because the plate lies over the middle of the knob,
    // where the label is.
    KnobCaption rows {{displayName(targetDisplay).toUpper(), font(FontDesign::Default, 0.055 * s, FontWeight::Bold),
                       grey(1, 0.8), std::nullopt},
                      wordRow(s, kDJBadgeWord, FontDesign::Default, FontWeight::Heavy, Qt::white, 0,
                              Shadow {grey(0, 0.5), 1, {}})};
    // Clear of the plate's rounded ends.
    fitKnobCaption(rows, kDJPlateWidth * s - 8);
    return rows;
}

FaceInputs dimmerInputs(bool isBlackout, int targetDisplay, QString style)
{
    // The value keeps its default; a caller that wants a fixed one sets it afterwards, as
    // addDimmerSkinFace does for its samples.
    FaceInputs in;
    in.isBlackout = isBlackout;
    in.targetDisplay = targetDisplay;
    in.style = std::move(style);
    return in;
}

std::unique_ptr<KnobHost> makeDisplayDimmer(KnobBinding value, bool isBlackout, int targetDisplay, QString style,
                                            std::function<void(double)> onChange, std::function<void()> onDoubleTap,
                                            QWidget* parent)
{
    // The callbacks and the binding are moved on, so they must not be used below this call.
    // onChange goes to the drag, while onDoubleTap goes to the host itself.
    auto host = std::make_unique<KnobHost>(views::DisplayDimmerWidget,
                                           dimmerInputs(isBlackout, targetDisplay, std::move(style)),
                                           std::make_unique<KnobTrackingDrag>(std::move(value), std::move(onChange)),
                                           parent);
    host->setMinimumDragDistance(3);
    host->setDoubleTapHandler(std::move(onDoubleTap));
    return host;
}

QString dimmerSkinFaceName(KnobSkin skin) { return knobSkinFaceName(views::DisplayDimmerWidget, skin); }

bool addDimmerSkinFace(FaceRegistry& registry, KnobSkin skin, FaceFactory make)
{
    // The editor's full brightness, a dimmed display and a blacked-out one.
    std::vector<FaceInputs> samples;
    // Only the first entry names std::tuple and the others take their type from it, so its value
    // has to stay a double.
    for (const auto& [value, blackout, target] : {std::tuple {100.0, false, 0}, {40.0, false, 2}, {100.0, true, 3}}) {
        FaceInputs in = dimmerInputs(blackout, target, knobSkinName(skin));
        in.value = value;
        samples.push_back(std::move(in));
    }
    // The sizes cover both wordings: 120 x 120 and 300 x 100 give s = 120 and 100, which spell the
    // words out, while 60 x 60 is under 90 and shows "B/O". The wide one also shows the look
    // centred in spare space.
    return registry.add({dimmerSkinFaceName(skin), QStringLiteral("knobs"), std::move(make),
                         {QSizeF(120, 120), QSizeF(300, 100), QSizeF(60, 60)}, std::move(samples)});
}

FaceFactory dimmerLookFace(DimmerLook look)
{
    // Only the function pointer is captured, so the factory can outlive the call and make any
    // number of faces.
    return [look](const FaceInputs& in) { return std::make_unique<DisplayDimmerWidgetView>(in, look); };
}

std::unique_ptr<WidgetFace> makeDimmerFace(const FaceRegistry& registry, const FaceInputs& inputs)
{
    // A null result means there is no brand face to show, and the style then decides. For a brand
    // style without a registered face that ends in rotaryFace, by way of skinView.
    if (auto brand = makeBrandKnobFace(registry, views::DisplayDimmerWidget, inputs))
        return brand;
    return std::make_unique<DisplayDimmerWidgetView>(inputs);
}

void registerDimmerFaces(FaceRegistry& registry)
{
    // The registry outlives its entries, and so this factory.
    const FaceRegistry* faces = &registry;
    // The default entry goes through makeDimmerFace and so honours the style in its inputs. The
    // brand lookup happens when a face is made, not here, so brand faces may be registered after
    // this call.
    addDimmerSkinFace(registry, KnobSkin::Rotary, [faces](const FaceInputs& in) { return makeDimmerFace(*faces, in); });
    // These entries are bound to one look each and draw it whatever style their inputs name.
    for (const KnobSkin skin : {KnobSkin::Illuminated, KnobSkin::Classic, KnobSkin::Minimal, KnobSkin::DJ})
        addDimmerSkinFace(registry, skin, dimmerLookFace(DisplayDimmerWidgetView::skinView(skin)));
}

} // namespace kestrune
