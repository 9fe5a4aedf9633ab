// The dimmer's Vellmore and Brennhalt looks and their pieces.
#include "widgets/knobs/DisplayDimmerWidgetView.h"

#include "paint/Fonts.h"
#include "paint/Gradients.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "widgets/knobs/BrandKnobDrawing.h"
#include "widgets/knobs/KnobBrandThemes.h"

#include <QtMath>
#include <algorithm>

namespace kestrune {

using namespace paint;

namespace {

// Where the Vellmore looks spell "BLACKOUT" out, and at what sizes.
constexpr DimmerBadgeSizes kVellmoreBlackoutWord {0.075, 0.1};

QColor navyInk() { return rgbF(0.02, 0.06, 0.14); }

// Lays the face back to front: plate, rim ring, value arcs, body, turning grip, cap. Arcs, body
// and cap can be begun before the plate, and each is waited for before it is laid.
void vellmoreFace(QPainter& p, const DimmerFaceInputs& in, FaceContext& ctx, bool blue)
{
    using View = DisplayDimmerWidgetView;
    const KnobFrame& f = in.frame;
    const double s = f.s, R = in.knobRadius();
    const QPointF c = f.centre;

    // One shadow for both body calls below: it is part of the layer's key, as is the 0.45, so the
    // two calls have to agree on them.
    const Shadow bodyShadow {grey(0, 0.9), 6, {0, 4}};
    // The cap and its caption do not turn.
    const LayerKey capKey = LayerKey::of(QStringLiteral("dimmer.vellmore.cap"), blue, in.blackoutShown, in.targetDisplay);
    // Holds in by reference, which works because ahead.wait() comes before this function returns.
    // Sizes come from l, the frame of the layer being painted, not from f.
    const auto cap = [&in, blue](QPainter& lp, const KnobFrame& l) {
        const double capRadius = 0.245 * l.s, spacing = 0.01 * l.s;
        View::vellmoreCenterCap(lp, l.centre, blue, capRadius);
        // Blackout wins over the colour: its red rows replace both the printed label of the blue
        // look and the glowing one of the black look.
        KnobCaption rows = in.blackoutShown ? View::vellmoreBlackoutLabel(l.s, in.targetDisplay)
            : blue                          ? View::vellmorePrintedLabel(navyInk(), l.s, in.targetDisplay)
                                            : View::vellmoreGlowLabel(vellmoreAccent(false), l.s, in.targetDisplay);
        // A point short of the cap's edge: at s = 100 the cap's radius is 24.5 and the rows are
        // fitted within 23.5.
        fitKnobCaptionInCircle(rows, spacing, capRadius - 1);
        drawKnobCaption(lp, rows, l.centre, spacing);
    };
    // The body and the cap wait for nothing: other cores paint them under the arcs.
    VellmoreValueArcs arcs(p, f, in.blackoutShown ? 0.0 : in.faceValue, vellmoreAccent(blue));
    KnobLayersAhead ahead(p, ctx.cache);
    paintVellmoreKnobBodyAhead(ahead, f, 0.45, bodyShadow);
    ahead.add(f, capKey, cap);
    drawVellmorePlate(p, in.space, ctx.cache);
    drawVellmoreRimRing(p, f);
    arcs.draw(p);
    // The next calls ask for these layers by key; without the wait they could come before the
    // other cores had finished them.
    ahead.wait();
    drawVellmoreKnobBody(p, f, ctx.cache, 0.45, bodyShadow);
    // Only the grip turns. Its grooves begin 0.259 s from the centre, outside the cap's 0.245 s,
    // so the cap's disc leaves them uncovered.
    drawKnobTurned(p, c, in.brandTurn(), [&](QPainter& q) { View::vellmoreGripLayer(q, c, in.blackoutShown, R, s); });
    drawKnobLayer(p, ctx.cache, f, capKey, cap);
}

void brennhaltFace(QPainter& p, const DimmerFaceInputs& in, FaceContext& ctx, bool isSilver)
{
    // brennhaltKnobContent takes radians, while brandTurn() gives degrees; the tick ring turns
    // them back.
    const double turn = qDegreesToRadians(in.brandTurn());
    // The container supplies d, the side of its dial face, and the whole content is sized from it.
    drawBrennhaltKnobContainer(p, in.space, isSilver, [&](QPainter& q, double d) {
        DisplayDimmerWidgetView::brennhaltKnobContent(q, isSilver, in.blackoutShown, in.targetDisplay, d, turn,
                                                      ctx.cache);
    }, ctx.cache);
}

} // namespace

void DisplayDimmerWidgetView::vellmoreBlackFace(QPainter& p, const DimmerFaceInputs& in, FaceContext& ctx)
{
    vellmoreFace(p, in, ctx, false);
}

void DisplayDimmerWidgetView::vellmoreBlueFace(QPainter& p, const DimmerFaceInputs& in, FaceContext& ctx)
{
    vellmoreFace(p, in, ctx, true);
}

void DisplayDimmerWidgetView::brennhaltBlackFace(QPainter& p, const DimmerFaceInputs& in, FaceContext& ctx)
{
    brennhaltFace(p, in, ctx, false);
}

void DisplayDimmerWidgetView::brennhaltSilverFace(QPainter& p, const DimmerFaceInputs& in, FaceContext& ctx)
{
    brennhaltFace(p, in, ctx, true);
}

// The floor keeps grooves from thinning out on small knobs: 0.016 x 75 is 1.2, so below a size of
// 75 the width stays at 1.2.
double DisplayDimmerWidgetView::gripGrooveWidth(double size) { return std::max(0.016 * size, 1.2); }
double DisplayDimmerWidgetView::gripDotDiameter(double size) { return std::max(0.032 * size, 2.5); }

void DisplayDimmerWidgetView::drawGripGrooves(QPainter& p, QPointF centre, double knobRadius, double size)
{
    QPainterPath grooves;
    for (int i = 0; i < 24; ++i) {
        // Fifteen degrees times 24 closes the circle. At a knob radius of 35 each groove runs from
        // 25.9 to 33.6 out.
        grooves.moveTo(polarPoint(centre, 0.74 * knobRadius, 15.0 * i));
        grooves.lineTo(polarPoint(centre, 0.96 * knobRadius, 15.0 * i));
    }
    strokeEachPiece(p, grooves, makePen(grey(0, 0.85), gripGrooveWidth(size)));
}

void DisplayDimmerWidgetView::vellmoreGripLayer(QPainter& p, QPointF centre, bool blackoutShown, double knobRadius,
                                                double size)
{
    drawGripGrooves(p, centre, knobRadius, size);
    // Placed straight above the centre, since the caller has already turned the painter. At 0.85
    // of the radius the dot sits halfway along the groove there.
    const QPainterPath dot = circle(centre + QPointF(0, -0.85 * knobRadius), gripDotDiameter(size) / 2);
    const QColor fill = blackoutShown ? rgbF(1.0, 0.3, 0.3) : grey(0.95);
    const QColor glow = withOpacity(blackoutShown ? palette::red() : QColor(Qt::white), 0.8);
    withShadow(p, {glow, 2, {}}, [&](QPainter& q) { q.fillPath(dot, fill); }, dot.boundingRect());
}

void DisplayDimmerWidgetView::vellmoreCenterCap(QPainter& p, QPointF centre, bool blue, double capRadius)
{
    const QPainterPath disc = circle(centre, capRadius);
    const QRectF frame = disc.boundingRect();
    const GradientStops stops = blue ? evenStops({rgbF(0.4, 0.72, 0.95), rgbF(0.16, 0.5, 0.82), rgbF(0.06, 0.28, 0.6)})
                                     : evenStops({grey(0.08), grey(0.03), Qt::black});
    // The gradient starts at the square's top left corner, 1.41 capRadius from the centre, and
    // ends at 1.4 capRadius, so the lower right half is all in the last stop's colour.
    withShadow(p, {grey(0, 0.9), 4, {0, 3}},
               [&](QPainter& q) { q.fillPath(disc, radialGradient(frame, {0, 0}, 0, 1.4 * capRadius, stops)); }, frame);
    strokePath(p, disc, makePen(grey(0, 0.95), 1.2));
}

KnobCaption DisplayDimmerWidgetView::vellmoreBlackoutLabel(double size, int targetDisplay)
{
    // Text and size come from one call, so that the size belongs to the word chosen.
    const DimmerBadgeWord word = dimmerBadgeWord(size, kVellmoreBlackoutWord);
    return {{word.text, font(FontDesign::Monospaced, word.size, FontWeight::Heavy), rgbF(1.0, 0.2, 0.2),
             Shadow {withOpacity(palette::red(), 0.9), 3, {}}},
            {displayName(targetDisplay).toUpper(), font(FontDesign::Monospaced, 0.055 * size, FontWeight::Bold),
             rgbF(1.0, 0.4, 0.4, 0.85), Shadow {withOpacity(palette::red(), 0.5), 1.5, {}}}};
}

KnobCaption DisplayDimmerWidgetView::vellmoreGlowLabel(const QColor& ink, double size, int targetDisplay)
{
    // Both rows and their glows are shades of the one ink, so a look sets its label's colour
    // through a single argument.
    return {{displayName(targetDisplay), font(FontDesign::Monospaced, 0.09 * size, FontWeight::Heavy), ink,
             Shadow {withOpacity(ink, 0.8), 2, {}}},
            {knobText("DIMMER"), font(FontDesign::Monospaced, 0.065 * size, FontWeight::Bold), withOpacity(ink, 0.85),
             Shadow {withOpacity(ink, 0.6), 1.5, {}}}};
}

KnobCaption DisplayDimmerWidgetView::vellmorePrintedLabel(const QColor& ink, double size, int targetDisplay)
{
    // Takes the glowing label's texts, fonts and colours and swaps only the shadows, so the order
    // of its rows matters here: 0 is the display's name, 1 the word under it.
    KnobCaption rows = vellmoreGlowLabel(ink, size, targetDisplay);
    rows[0].shadow = Shadow {grey(0, 0.25), 0.8, {0, 0.5}};
    rows[1].shadow = Shadow {grey(0, 0.2), 0.5, {0, 0.5}};
    return rows;
}

QPainterPath DisplayDimmerWidgetView::brennhaltTick(int i, double d) { return brennhaltKnobTick(i, d); }

KnobCaption DisplayDimmerWidgetView::brennhaltLabel(int targetDisplay, bool isSilver, double d)
{
    const BrennhaltKnobFinish finish = BrennhaltKnobFinish::of(isSilver);
    return {{displayName(targetDisplay), font(FontDesign::Serif, 0.2 * d, FontWeight::Bold), finish.ink,
             finish.inkShadow},
            {knobText("DIMMER"), withTracking(font(FontDesign::Serif, 0.1 * d, FontWeight::Bold), 1.2),
             grey(isSilver ? 0.32 : 0.65), Shadow {grey(0, finish.captionShadowOpacity), 0.6, {0, 0.8}}}};
}

KnobCaption DisplayDimmerWidgetView::brennhaltBlackoutLabel(bool isSilver, int targetDisplay, double d)
{
    // From 90 up the full word is set at 0.14 d, 12.6 at the threshold; below it the short form
    // takes the larger 0.18 d, or 14.4 at d = 80.
    const bool spelledOut = d >= 90;
    return {{spelledOut ? knobText("BLACKOUT") : knobText("B/O"),
             font(FontDesign::Serif, (spelledOut ? 0.14 : 0.18) * d, FontWeight::Bold),
             isSilver ? rgbF(0.85, 0.15, 0.15) : rgbF(1.0, 0.35, 0.25),
             Shadow {withOpacity(palette::red(), 0.6), 1, {0, 1}}},
            {displayName(targetDisplay).toUpper(), withTracking(font(FontDesign::Serif, 0.08 * d, FontWeight::Bold), 1.2),
             grey(isSilver ? 0.45 : 0.65), std::nullopt}};
}

void DisplayDimmerWidgetView::brennhaltKnobContent(QPainter& p, bool isSilver, bool blackoutShown, int targetDisplay,
                                                   double d, double brennhaltTurn, LayerCache& cache)
{
    // The ticks are filled afresh on each call because they turn; the label stays upright and goes
    // through the cache, its key leaving the turn out.
    drawBrennhaltTickRing(p, d, isSilver, qRadiansToDegrees(brennhaltTurn));
    const LayerKey key = LayerKey::of(QStringLiteral("dimmer.brennhalt.label"), isSilver, blackoutShown, targetDisplay);
    // The frame has side d and its centre at (d / 2, d / 2), so the layer lies on the dial face's
    // own square.
    drawKnobLayer(p, cache, KnobFrame {{d / 2, d / 2}, d}, key, [&](QPainter& lp, const KnobFrame& l) {
        const double spacing = 0.02 * d;
        KnobCaption rows = blackoutShown ? brennhaltBlackoutLabel(isSilver, targetDisplay, d)
                                         : brennhaltLabel(targetDisplay, isSilver, d);
        // Inside the ring of ticks, which begins 0.395 d out.
        fitKnobCaptionInCircle(rows, spacing, 0.39 * d);
        drawKnobCaption(lp, rows, l.centre, spacing);
    });
}

void registerDimmerBrandFaces(FaceRegistry& registry)
{
    using View = DisplayDimmerWidgetView;
    // Ties each skin to its look; the two looks of a brand differ only in the flag they pass on.
    addDimmerSkinFace(registry, KnobSkin::VellmoreBlack, dimmerLookFace(View::vellmoreBlackFace));
    addDimmerSkinFace(registry, KnobSkin::VellmoreBlue, dimmerLookFace(View::vellmoreBlueFace));
    addDimmerSkinFace(registry, KnobSkin::BrennhaltBlack, dimmerLookFace(View::brennhaltBlackFace));
    addDimmerSkinFace(registry, KnobSkin::BrennhaltSilver, dimmerLookFace(View::brennhaltSilverFace));
}

} // namespace kestrune
