/*
 * Paints the scroll knob in its five built-in looks, registers those looks with the gallery and
 * builds the live knob. A pose becomes an angle and the axis an accent colour; the skin then picks
 * one face routine, which lays down its parts from back to front and finishes with the shared
 * label block. Parts that stand still are drawn through the layer cache, while the indicator is
 * drawn afresh under the current turn. The rotary and illuminated faces first queue their glow,
 * cap and label on a KnobLayersAhead and wait for it before drawing those parts. A layer's key has
 * to carry whatever colour, text or radius its painter takes from outside the frame.
 */
#include "widgets/knobs/ScrollEncoderFaces.h"

#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Gradients.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/Symbols.h"
#include "paint/TextLayout.h"
#include "widgets/PreviewViews.h"
#include "widgets/knobs/ScrollEncoderDrag.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace kestrune {

using namespace paint;

namespace {

void paintLabelBlock(QPainter& p, const ScrollLabelLayout& l, const QColor& colour)
{
    // The three boxes joined bound the whole row, so the symbols share one glow; the caption lies
    // outside them and casts its own shadow.
    const QRectF row = l.firstBox.united(l.letterBox).united(l.lastBox);
    withShadow(p, {withOpacity(colour, 0.6), 3, {0, 1}}, [&](QPainter& q) {
        drawSymbol(q, l.symbols.first, l.firstBox.center(), l.arrowSize, colour, FontWeight::Bold);
        drawTextAt(q, l.symbols.letter, l.letterFont, l.letterBox.center(), colour);
        drawSymbol(q, l.symbols.last, l.lastBox.center(), l.arrowSize, colour, FontWeight::Bold);
    }, row);
    drawKnobText(p, l.caption, l.captionFont, l.captionBox.center(), withOpacity(colour, 0.85),
                 Shadow {grey(0, 0.8), 2, {0, 1}});
}

// The glow of a ring that turns: blurred once, unturned, from cache, and
// turned with the painter as an image, which a soft glow shows no sign of.
using RingPainter = std::function<void(QPainter&, const KnobFrame&)>;

// What the glow layer of a ring paints. A solid ring's glow is cast as a
// soft halo (withSoftShadows); the dashed ring's keeps every pixel, where
// a halo cast coarser would show between the dashes.
enum class GlowCast { Soft, Exact };
RingPainter turnedGlow(const Shadow& glow, const RingPainter& ring, GlowCast cast)
{
    // glow, ring and cast are copied because the returned painter outlives this call. The copy of
    // ring does not prolong what ring itself captured by reference: the faces pass lambdas that
    // refer to their own locals, so the work has to be finished before the face returns.
    return [glow, ring, cast](QPainter& lp, const KnobFrame& l) {
        const auto paint = [&](QPainter& q) { ring(q, l); };
        if (cast == GlowCast::Soft)
            drawSoftShadowsOf(lp, {glow}, paint, l.square());
        else
            drawShadowOf(lp, glow, paint, l.square());
    };
}

void drawTurnedGlow(QPainter& p, LayerCache& cache, const KnobFrame& f, const LayerKey& key, const Shadow& glow,
                    const RingPainter& ring, GlowCast cast)
{
    // The glow is an image drawn under a rotation, so without smooth sampling its edge would turn
    // jagged. Saving and restoring keeps the hint from reaching whatever the face draws next.
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    drawKnobLayer(p, cache, f, key, turnedGlow(glow, ring, cast));
    p.restore();
}

// A turning ring's glow painted on another core: into the cache, or,
// under a half turn (which the cache cannot hold), through a group of its
// own. draw() lays it on under the ring's turn.
struct TurnedGlow {
    // cache and f are references to the face's arguments, so a TurnedGlow is good only within that
    // one drawing call.
    LayerCache& cache;
    const KnobFrame& f;
    LayerKey key;
    Shadow glow;
    RingPainter ring;
    GlowCast cast;
    // Stays empty when the cache takes the glow. Whether it is filled is what tells draw() which
    // of the two routes paintAhead chose.
    std::optional<KnobGroupAhead> group {};

    void paintAhead(QPainter& p, KnobLayersAhead& ahead, double turn)
    {
        // The same turn about the same centre that the face later gives drawKnobTurned; the two
        // have to agree for the prepared glow to lie under its ring.
        const QTransform turning = turnAbout(f.centre, turn);
        if (ahead.add(f, key, turnedGlow(glow, ring, cast), turning))
            return;
        // The group is made under the turn, combined with the transform p already has, because
        // draw() will run under that turn too. The restore matters: the face goes on to draw its
        // unturned layers with p.
        p.save();
        p.setTransform(turning, true);
        // The lambda holds this, so the object must stay where it is, neither copied nor moved,
        // from here until the group has been drawn.
        group.emplace(p, [this](QPainter& q) { drawTurnedGlow(q, cache, f, key, glow, ring, cast); });
        p.restore();
    }
    // Call it inside drawKnobTurned and after ahead.wait(): it sets no turn itself, and the group
    // may still be being painted before then.
    void draw(QPainter& q)
    {
        if (group)
            group->draw(q);
        else
            drawTurnedGlow(q, cache, f, key, glow, ring, cast);
    }
};

} // namespace

bool isScrollAxisX(const QString& axis) { return axis.toLower() == QLatin1String("x"); }

ScrollAxisSymbols axisSymbols(const QString& axis)
{
    if (isScrollAxisX(axis))
        return {QStringLiteral("arrow.left"), knobText("X"), QStringLiteral("arrow.right")};
    return {QStringLiteral("arrow.up"), knobText("Y"), QStringLiteral("arrow.down")};
}

QColor scrollSkinAccent(KnobSkin skin, const QString& axis)
{
    const bool x = isScrollAxisX(axis);
    // The default branch serves the rotary and classic skins and also brand skins, which draw()
    // paints with the rotary face when they get this far.
    switch (skin) {
    case KnobSkin::Illuminated: return illuminatedScrollAccent(axis);
    case KnobSkin::Minimal: return x ? palette::purple() : palette::pink();
    case KnobSkin::DJ: return x ? palette::red() : palette::yellow();
    default: return x ? palette::cyan() : palette::orange();
    }
}

QColor illuminatedScrollAccent(const QString& axis)
{
    return isScrollAxisX(axis) ? rgbF(0.2, 1.0, 0.9) : rgbF(1.0, 0.5, 0.2);
}

double scrollPoseTurn(double pose)
{
    // One unit is 3.6 degrees: pose 50 gives 180, so a resting knob points straight down, and pose
    // 250 gives 900, reduced to 180. fmod keeps the sign, so -25 gives -90, which is the same
    // position as 270. An infinite or NaN pose makes fmod return NaN, which the next line turns
    // into 0.
    const double turn = std::fmod(pose / 100 * 360, 360.0);
    return std::isfinite(turn) ? turn : 0.0;
}

ScrollLabelLayout scrollLabelLayout(const QString& axis, double s, QPointF centre)
{
    ScrollLabelLayout l;
    l.symbols = axisSymbols(axis);
    l.arrowSize = 0.08 * s;
    l.letterFont = font(FontDesign::Rounded, 0.22 * s, FontWeight::Black);
    l.captionFont = font(FontDesign::Monospaced, 0.075 * s, FontWeight::Bold);
    l.caption = knobText("SCROLL");

    const double gap = 0.03 * s, arrow = l.arrowSize;
    const double letterW = textWidth(l.letterFont, l.symbols.letter), letterH = lineHeight(l.letterFont);
    // The row is as tall as the taller of arrow and letter, and both are centred on rowMid. At s =
    // 100 the arrows and gaps take 2 x 8 + 2 x 3 = 22 points of its width, plus the letter.
    const double rowW = 2 * arrow + 2 * gap + letterW, rowH = std::max(arrow, letterH);
    const double captionW = textWidth(l.captionFont, l.caption), captionH = lineHeight(l.captionFont);
    const double blockH = rowH + 0.01 * s + captionH;
    // Half the block up from the centre, then half the row down. With a row 26 high, a caption 9
    // high and s = 100, the block is 36 high: the row's middle is 5 above the centre and its
    // bottom 8 below it, and the caption starts at 9 below, leaving the 1 point gap.
    const double rowMid = centre.y() - blockH / 2 + rowH / 2;

    // x walks along the row from its left edge, passing each box and the gap after it, so the
    // boxes depend on the order of these steps.
    double x = centre.x() - rowW / 2;
    l.firstBox = QRectF(x, rowMid - arrow / 2, arrow, arrow);
    x += arrow + gap;
    l.letterBox = QRectF(x, rowMid - letterH / 2, letterW, letterH);
    x += letterW + gap;
    l.lastBox = QRectF(x, rowMid - arrow / 2, arrow, arrow);
    l.captionBox = QRectF(centre.x() - captionW / 2, centre.y() + blockH / 2 - captionH, captionW, captionH);
    return l;
}

namespace {

LayerKey labelBlockKey(const QString& axis, const QColor& colour)
{
    const ScrollAxisSymbols symbols = axisSymbols(axis);
    // Keyed by the resolved texts rather than by axis: "x" and "X" share a layer, and so do all
    // spellings of the vertical axis, while a change of translation gives a new one.
    return LayerKey::of(QStringLiteral("knobs.scroll.label"), symbols.first, symbols.letter, knobText("SCROLL"),
                        colour);
}

RingPainter labelBlockPainter(const QString& axis, const QColor& colour)
{
    // Captured by value, since the painter is handed back to the caller and may run later on
    // another core. It lays out from l, the frame it is given at that time, so that the layer can
    // have a centre of its own.
    return [axis, colour](QPainter& lp, const KnobFrame& l) {
        paintLabelBlock(lp, scrollLabelLayout(axis, l.s, l.centre), colour);
    };
}

} // namespace

void drawScrollLabelBlock(QPainter& p, LayerCache& cache, const KnobFrame& frame, const QString& axis,
                          const QColor& colour)
{
    // Key and painter come from the same two helpers that paintScrollLabelBlockAhead uses. If the
    // two calls differed in axis or colour, the layer painted ahead would not be the one looked up
    // here.
    drawKnobLayer(p, cache, frame, labelBlockKey(axis, colour), labelBlockPainter(axis, colour));
}

void paintScrollLabelBlockAhead(KnobLayersAhead& ahead, const KnobFrame& frame, const QString& axis,
                                const QColor& colour)
{
    // The result of add is of no concern here: a layer that was not painted ahead is painted by
    // drawKnobLayer when the label is drawn.
    ahead.add(frame, labelBlockKey(axis, colour), labelBlockPainter(axis, colour));
}

// The skin is read from in_ and not from inputs, because the base class is initialised first and
// inputs has been moved from by then.
ScrollEncoderWidgetView::ScrollEncoderWidgetView(FaceInputs inputs)
    : KnobFace(std::move(inputs))
    , skin_(knobSkin(in_.style))
{
}

// The given skin wins: draw() switches on skin_, so whatever in_.style says has no effect on which
// face is painted.
ScrollEncoderWidgetView::ScrollEncoderWidgetView(FaceInputs inputs, KnobSkin skin)
    : KnobFace(std::move(inputs))
    , skin_(skin)
{
}

void ScrollEncoderWidgetView::draw(QPainter& p, const KnobFrame& f, double pose, FaceContext& ctx) const
{
    // knobRadius serves the classic, minimal and DJ faces; the rotary and illuminated ones size
    // their caps themselves, at 0.325 s and 0.275 s.
    const double turn = scrollPoseTurn(pose), knobRadius = 0.35 * f.s;
    const QColor accent = scrollSkinAccent(skin_, in_.axis);
    switch (skin_) {
    case KnobSkin::Illuminated: illuminatedFace(p, f, turn, ctx); break;
    case KnobSkin::Classic: classicFace(p, f, turn, knobRadius, accent, ctx); break;
    case KnobSkin::Minimal: minimalFace(p, f, knobRadius, accent, ctx); break;
    case KnobSkin::DJ: djFace(p, f, turn, knobRadius, accent, ctx); break;
    default: rotaryFace(p, f, turn, accent, ctx); break;
    }
}

void ScrollEncoderWidgetView::rotaryFace(QPainter& p, const KnobFrame& f, double turn, const QColor& accent,
                                         FaceContext& ctx) const
{
    const QPointF c = f.centre;

    // One hard seam, where the sweep ends at 0.3 and starts again at 0.8.
    const auto valueRing = [&](QPainter& q, const KnobFrame& l) {
        strokePath(q, circle(l.centre, 0.4 * l.s),
                   makePen(conicalGradient(l.centre, 0, evenStops({withOpacity(accent, 0.8), accent,
                                                                   withOpacity(accent, 0.3)})),
                           0.08 * l.s));
    };
    // The cap is plain grey whatever the axis, so a fixed key does and both axes share the layer.
    // A cap that took the accent would need it in the key.
    const LayerKey capKey(QStringLiteral("knobs.scroll.rotary.cap"));
    const auto cap = [](QPainter& lp, const KnobFrame& l) {
        drawShadedKnobDisc(lp, l.centre, 0.325 * l.s, {0.5, 0.5}, 0.35 * l.s, grey(0.25), grey(0.1),
                           {grey(0, 0.7), 5, {0, 5}});
    };
    // The key holds the accent but not the turn, so a knob being turned keeps using one glow
    // image. The ring is solid, hence the soft cast.
    TurnedGlow glow {ctx.cache, f, LayerKey::of(QStringLiteral("knobs.scroll.rotary.glow"), accent),
                     {withOpacity(accent, 0.7), 6, {}}, valueRing, GlowCast::Soft};
    KnobLayersAhead ahead(p, ctx.cache);
    glow.paintAhead(p, ahead, turn);
    ahead.add(f, capKey, cap);
    paintScrollLabelBlockAhead(ahead, f, in_.axis, accent);

    // Needs nothing that was queued, so it is painted here while the other layers are being
    // prepared.
    drawKnobLayer(p, ctx.cache, f, LayerKey(QStringLiteral("knobs.scroll.rotary.track")),
                  [](QPainter& lp, const KnobFrame& l) {
                      strokePath(lp, circle(l.centre, 0.4 * l.s), makePen(grey(0.15), 0.08 * l.s));
                  });
    // Everything queued above is used below, so the wait has to come before the first of those
    // draws.
    ahead.wait();
    drawKnobTurned(p, c, turn, [&](QPainter& q) {
        glow.draw(q);
        valueRing(q, f);
    });

    // Drawn after the ring so that its shadow can fall on it: at s = 120 the cap ends 39 points
    // from the centre, the ring begins at 43.2, and the shadow is shifted 5 down. It is not
    // turned, so the light on it stays put.
    drawKnobLayer(p, ctx.cache, f, capKey, cap);

    drawKnobTurned(p, c, turn, [&](QPainter& q) { rotaryGripRing(q, f, accent); });
    drawScrollLabelBlock(p, ctx.cache, f, in_.axis, accent);
}

void ScrollEncoderWidgetView::rotaryGripRing(QPainter& p, const KnobFrame& f, const QColor& accent) const
{
    knobGripDashes(p, f.centre, f.s);
    // Negative y is up, so the dot sits at 12 o'clock for a turn of 0. Its outer edge is at 0.28
    // s, inside the cap's 0.325 s.
    p.fillPath(circle(f.centre + QPointF(0, -0.25 * f.s), 0.03 * f.s), accent);
}

void ScrollEncoderWidgetView::illuminatedFace(QPainter& p, const KnobFrame& f, double turn, FaceContext& ctx) const
{
    illuminatedLayers(p, f, turn, illuminatedScrollAccent(in_.axis), ctx);
}

void ScrollEncoderWidgetView::illuminatedLayers(QPainter& p, const KnobFrame& f, double turn, const QColor& accent,
                                                FaceContext& ctx) const
{
    const double s = f.s;
    const QPointF c = f.centre;
    // Laid along the circle as they come: the last gap before 3 o'clock is
    // short, and on the lit ring that seam shows the pose. Both rings are
    // the same dashes, outlined once.
    const QPainterPath ring
        = strokeOutline(circle(c, 0.4 * s), dashed(makePen(accent, 0.1 * s), {0.04 * s, 0.03 * s}));
    // The outline is built about c and only shifted to the layer's centre, never scaled, which
    // holds as long as l.s equals f.s. At s = 100 the circle is about 251.3 long and a dash with
    // its gap 7, so 35 pairs take 245 and the remaining 6.3 hold one dash of 4 and a gap of only
    // 2.3.
    const auto dashes = [&](QPainter& q, const KnobFrame& l, const QColor& colour) {
        fillEachOutline(q, ring.translated(l.centre - c), colour);
    };
    const auto litRing = [&](QPainter& q, const KnobFrame& l) { dashes(q, l, accent); };
    const LayerKey knobKey = LayerKey::of(QStringLiteral("knobs.scroll.illuminated.knob"), accent);
    const auto knob = [&](QPainter& lp, const KnobFrame& l) {
        // The rim casts no shadow.
        drawShadedKnobDisc(lp, l.centre, 0.275 * l.s, {0.5, 0.5}, 0.3 * l.s, grey(0.2), grey(0.05),
                           {grey(0, 0.8), 6, {0, 4}});
        strokePath(lp, circle(l.centre, 0.275 * l.s), makePen(withOpacity(accent, 0.6), 1.5));
    };
    TurnedGlow glow {ctx.cache, f, LayerKey::of(QStringLiteral("knobs.scroll.illuminated.glow"), accent),
                     {withOpacity(accent, 0.8), 6, {}}, litRing, GlowCast::Exact};
    KnobLayersAhead ahead(p, ctx.cache);
    glow.paintAhead(p, ahead, turn);
    ahead.add(f, knobKey, knob);
    paintScrollLabelBlockAhead(ahead, f, in_.axis, accent);

    // The dim copy is never turned; the lit dashes move over it, which is what makes their short
    // gap stand out.
    drawKnobLayer(p, ctx.cache, f, LayerKey::of(QStringLiteral("knobs.scroll.illuminated.dim"), accent),
                  [&](QPainter& lp, const KnobFrame& l) { dashes(lp, l, withOpacity(accent, 0.3)); });

    ahead.wait();
    drawKnobTurned(p, c, turn, [&](QPainter& q) {
        glow.draw(q);
        litRing(q, f);
    });

    drawKnobLayer(p, ctx.cache, f, knobKey, knob);

    drawScrollLabelBlock(p, ctx.cache, f, in_.axis, accent);
}

void ScrollEncoderWidgetView::classicFace(QPainter& p, const KnobFrame& f, double turn, double knobRadius,
                                          const QColor& accent, FaceContext& ctx) const
{
    const double s = f.s, r = knobRadius;
    const QPointF c = f.centre;

    // Ring, cap and centre disc do not depend on the pose and share one layer. r is in the key
    // because the painter takes it from outside instead of working it out from l.s.
    drawKnobLayer(p, ctx.cache, f, LayerKey::of(QStringLiteral("knobs.scroll.classic.body"), r),
                  [r](QPainter& lp, const KnobFrame& l) {
                      strokeInside(lp, circle(l.centre, 0.4 * l.s), makePen(grey(0.2), 0.02 * l.s));
                      // Lit from the corner of its square, outside the cap.
                      drawShadedKnobDisc(lp, l.centre, r, {0, 0}, 2 * r, grey(0.8), grey(0.4),
                                         {grey(0, 0.8), 5, {0, 5}});
                      lp.fillPath(circle(l.centre, 0.8 * r), grey(0.2));
                  });

    // Only the dot moves. It comes after the body because it lies on it: its centre is 0.75 r out,
    // just inside the dark disc's edge at 0.8 r.
    drawKnobTurned(p, c, turn, [&](QPainter& q) {
        const QPainterPath dot = circle(c + QPointF(0, -0.75 * r), 0.025 * s);
        withGlow(q, accent, 3, [&](QPainter& g) { g.fillPath(dot, accent); }, dot.boundingRect());
    });
    drawScrollLabelBlock(p, ctx.cache, f, in_.axis, accent);
}

void ScrollEncoderWidgetView::minimalFace(QPainter& p, const KnobFrame& f, double knobRadius, const QColor& accent,
                                          FaceContext& ctx) const
{
    // With no mark of the pose, the ring and cap fit in a single layer that stays valid while the
    // knob turns. The cap goes on last and covers the glow that spreads inwards.
    drawKnobLayer(p, ctx.cache, f, LayerKey::of(QStringLiteral("knobs.scroll.minimal"), accent, knobRadius),
                  [&](QPainter& lp, const KnobFrame& l) {
                      withSoftShadows(lp, {{accent, 8, {}}}, [&](QPainter& q) {
                          strokePath(q, circle(l.centre, 0.4 * l.s), makePen(accent, 0.04 * l.s, Qt::RoundCap));
                      }, l.square());
                      lp.fillPath(circle(l.centre, knobRadius), grey(0.95));
                  });
    drawScrollLabelBlock(p, ctx.cache, f, in_.axis, Qt::black);
}

QPainterPath djTick(int i, int n, const KnobFrame& f)
{
    const double w = 0.04 * f.s, h = 0.08 * f.s;
    QPainterPath tick;
    tick.addRect(QRectF(f.centre.x() - w / 2, f.centre.y() - 0.42 * f.s - h / 2, w, h));
    // Tick 6 of 24 is turned 90 degrees, to 3 o'clock. An n of 0 or less would make the division
    // meaningless, so the tick then stays at 12 o'clock.
    return turnAbout(f.centre, n > 0 ? i * 360.0 / n : 0).map(tick);
}

void ScrollEncoderWidgetView::djFace(QPainter& p, const KnobFrame& f, double turn, double knobRadius,
                                     const QColor& accent, FaceContext& ctx) const
{
    const double s = f.s, r = knobRadius;
    const QPointF c = f.centre;

    // The ticks span 0.38 s to 0.46 s and the body ends at 0.35 s, so they never overlap; only the
    // body's shadow, painted after them, can reach the lower ticks.
    drawKnobLayer(p, ctx.cache, f, LayerKey::of(QStringLiteral("knobs.scroll.dj"), accent, r),
                  [&](QPainter& lp, const KnobFrame& l) {
                      QPainterPath ticks;
                      for (int i = 0; i < djTickCount; ++i)
                          ticks.addPath(djTick(i, djTickCount, l));
                      fillEachOutline(lp, ticks, withOpacity(accent, 0.8));
                      const QPainterPath body = circle(l.centre, r);
                      withShadow(lp, {Qt::black, 4, {0, 4}}, [&](QPainter& q) { q.fillPath(body, grey(0.15)); },
                                 body.boundingRect());
                  });

    // The path is turned instead of the painter, which is enough for a plain round dot without a
    // glow. Pose 75 turns it 270 degrees, to 9 o'clock.
    p.fillPath(turnAbout(c, turn).map(circle(c + QPointF(0, -0.7 * r), 0.025 * s)), accent);
    drawScrollLabelBlock(p, ctx.cache, f, in_.axis, Qt::white);
}

QString scrollSkinFaceName(KnobSkin skin) { return knobSkinFaceName(views::ScrollEncoderWidget, skin); }

bool addScrollSkinFace(FaceRegistry& registry, KnobSkin skin, FaceFactory make, std::vector<QSizeF> sizes)
{
    // An empty list means the usual sizes: a square, a wide rectangle in which the shorter side
    // governs, and a small one.
    if (sizes.empty())
        sizes = {QSizeF(120, 120), QSizeF(200, 100), QSizeF(40, 40)};
    std::vector<FaceInputs> samples;
    // Two axes by three poses give six samples. Each carries the skin's own style name, because a
    // factory such as makeScrollEncoderFace chooses the face from the style.
    for (const char* axis : {"x", "y"})
        for (const double pose : {0.0, 50.0, 99.0}) {
            FaceInputs in;
            in.value = pose;
            in.axis = QLatin1String(axis);
            in.direction = QStringLiteral("cw_plus");
            in.dpi = 1.0;
            in.style = knobSkinName(skin);
            samples.push_back(std::move(in));
        }
    return registry.add(
        {scrollSkinFaceName(skin), QStringLiteral("knobs"), std::move(make), std::move(sizes), std::move(samples)});
}

std::unique_ptr<WidgetFace> makeScrollEncoderFace(const FaceRegistry& registry, const FaceInputs& inputs)
{
    // The registry is asked each time a face is made, so brand faces may be registered after
    // registerScrollFaces. A null answer falls through to the built-in view, which draws an
    // unregistered brand skin as rotary.
    if (auto brand = makeBrandKnobFace(registry, views::ScrollEncoderWidget, inputs))
        return brand;
    return std::make_unique<ScrollEncoderWidgetView>(inputs);
}

void registerScrollFaces(FaceRegistry& registry)
{
    // The registry outlives its entries, and so this factory.
    const FaceRegistry* faces = &registry;
    // This entry takes the plain view name, the one makeScrollEncoder gives its host, so its
    // factory has to honour any style and not just rotary.
    addScrollSkinFace(registry, KnobSkin::Rotary,
                      [faces](const FaceInputs& in) { return makeScrollEncoderFace(*faces, in); });
    // These entries pin their skin. It is captured by value because the loop variable is gone by
    // the time the factory runs.
    for (const KnobSkin skin : {KnobSkin::Illuminated, KnobSkin::Classic, KnobSkin::Minimal, KnobSkin::DJ})
        addScrollSkinFace(registry, skin, [skin](const FaceInputs& in) -> std::unique_ptr<WidgetFace> {
            return std::make_unique<ScrollEncoderWidgetView>(in, skin);
        });
}

std::unique_ptr<KnobHost> makeScrollEncoder(KnobBinding value, QString axis, QString direction, double dpi,
                                            QString style, QString label, std::function<void(double)> onScrollDelta,
                                            QWidget* parent)
{
    FaceInputs inputs;
    // The same 50 that a new ScrollEncoderDrag starts from, so the inputs and the drag agree on
    // the pose before the first turn.
    inputs.value = ScrollEncoderDrag::startValue;
    inputs.axis = std::move(axis);
    inputs.direction = std::move(direction);
    inputs.dpi = dpi;
    inputs.style = std::move(style);
    inputs.label = std::move(label);
    auto host = std::make_unique<KnobHost>(views::ScrollEncoderWidget, std::move(inputs),
                                           std::make_unique<ScrollEncoderDrag>(std::move(value),
                                                                               std::move(onScrollDelta)),
                                           parent);
    // One point is little enough for fine turns: 40 points from the centre it is about 1.4
    // degrees, or 0.24 of a step, above the 0.1 below which the drag drops a change.
    host->setMinimumDragDistance(1);
    return host;
}

} // namespace kestrune
