// The scroll knob's Vellmore and Brennhalt faces.
#include "widgets/knobs/ScrollEncoderFaces.h"

#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "widgets/knobs/BrandKnobDrawing.h"

#include <algorithm>

namespace kestrune {

using namespace paint;

namespace {

// A face whose skin is fixed when it is made: paint goes by skin_ and does not read the style in
// its inputs. It holds no drawing of its own but hands over to the static functions below.
class ScrollEncoderBrandFace : public InputsFace {
public:
    ScrollEncoderBrandFace(FaceInputs inputs, KnobSkin skin)
        : InputsFace(std::move(inputs))
        , skin_(skin)
    {
    }

    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override
    {
        if (!KnobFrame::of(rect).valid())
            return;
        using View = ScrollEncoderWidgetView;
        switch (skin_) {
        case KnobSkin::VellmoreBlack:
        case KnobSkin::VellmoreBlue:
            // No value is passed: the Vellmore face shows the axis label and nothing that turns.
            // The Brennhalt call below passes the value as the pose of its ring.
            View::vellmoreFace(p, rect, VellmoreScrollPalette::of(skin_ == KnobSkin::VellmoreBlue), in_.axis, ctx);
            break;
        // Stands for both Brennhalt skins, as registerScrollBrandFaces passes the four brand skins
        // and no others. A further skin needs its own case, or it would be drawn as black
        // Brennhalt.
        default:
            View::brennhaltFace(p, rect, skin_ == KnobSkin::BrennhaltSilver, in_.value, in_.axis, ctx);
            break;
        }
    }

private:
    KnobSkin skin_;
};

} // namespace

// The lower limit takes over under a side of 75; a side of 120 gives 4.8.
double ScrollEncoderWidgetView::vellmoreRingWidth(double side) { return std::max(0.04 * side, 3.0); }

void ScrollEncoderWidgetView::vellmoreFace(QPainter& p, const QRectF& rect, const VellmoreScrollPalette& palette,
                                           const QString& axis, FaceContext& ctx)
{
    const KnobFrame f = KnobFrame::of(rect);
    if (!f.valid())
        return;
    const double r = 0.35 * f.s;
    const Shadow bodyShadow {grey(0, 0.9), 6, {0, 4}};
    KnobLayersAhead ahead(p, ctx.cache);
    // The body is queued before the plate and ring are drawn, so its painting can overlap with
    // theirs. The 0 and the shadow must match the drawing call after the wait.
    paintVellmoreKnobBodyAhead(ahead, f, 0, bodyShadow);
    drawVellmorePlate(p, rect, ctx.cache);
    // The accent is the one palette colour the ring uses, so it is what the key carries.
    drawKnobLayer(p, ctx.cache, f, LayerKey::of(QStringLiteral("knobs.scroll.vellmore.ring"), palette.accent),
                  [&](QPainter& lp, const KnobFrame& l) {
                      // At a side of 120 r is 42 and the ring's radius 43.26; with its width of
                      // 4.8 it runs from 40.86 to 45.66, on both sides of r.
                      const QPainterPath ring = circle(l.centre, 1.03 * 0.35 * l.s);
                      const QPen pen = makePen(withOpacity(palette.accent, 0.6), vellmoreRingWidth(l.s), Qt::RoundCap);
                      withSoftShadows(lp, {{palette.accent, 6, {}}}, [&](QPainter& q) { strokePath(q, ring, pen); },
                                 l.square());
                  });
    ahead.wait();
    drawVellmoreKnobBody(p, f, ctx.cache, 0, bodyShadow);
    // The cap covers the middle of the body, so it must follow the body and come before the label
    // that stands on it.
    p.fillPath(circle(f.centre, 0.7 * r), palette.cap);
    drawScrollLabelBlock(p, ctx.cache, f, axis, palette.label);
}

void ScrollEncoderWidgetView::brennhaltFace(QPainter& p, const QRectF& rect, bool isSilver, double pose,
                                            const QString& axis, FaceContext& ctx)
{
    drawBrennhaltKnobContainer(p, rect, isSilver, [&](QPainter& q, double L) {
        brennhaltKnobContent(q, isSilver, pose, axis, L, ctx.cache);
    }, ctx.cache);
}

void ScrollEncoderWidgetView::brennhaltKnobContent(QPainter& p, bool isSilver, double pose, const QString& axis,
                                                   double L, LayerCache& cache)
{
    // The centre of the L x L square makes the shift in brennhaltKnobLayers zero.
    brennhaltKnobLayers(p, isSilver, pose, axis, L, {0.5 * L, 0.5 * L}, cache);
}

void ScrollEncoderWidgetView::brennhaltKnobLayers(QPainter& p, bool isSilver, double pose, const QString& axis,
                                                  double L, QPointF centre, LayerCache& cache)
{
    p.save();
    // The ring is drawn from the corner of its square, while the label block is given its centre.
    // The shift is therefore undone before the label, which would otherwise be moved twice.
    p.translate(centre - QPointF(0.5 * L, 0.5 * L));
    // Drawn anew at each paint because it turns with the pose.
    drawBrennhaltTickRing(p, L, isSilver, scrollPoseTurn(pose));
    p.restore();
    drawScrollLabelBlock(p, cache, KnobFrame {centre, L}, axis, BrennhaltKnobFinish::of(isSilver).ink);
}

QPainterPath ScrollEncoderWidgetView::brennhaltTick(int i, double L) { return brennhaltKnobTick(i, L); }

void registerScrollBrandFaces(FaceRegistry& registry)
{
    for (const KnobSkin skin : {KnobSkin::VellmoreBlack, KnobSkin::VellmoreBlue, KnobSkin::BrennhaltBlack,
                                KnobSkin::BrennhaltSilver})
        addScrollSkinFace(registry, skin, [skin](const FaceInputs& in) -> std::unique_ptr<WidgetFace> {
            return std::make_unique<ScrollEncoderBrandFace>(in, skin);
        }, {QSizeF(120, 120), QSizeF(300, 100), QSizeF(40, 40)});
}

} // namespace kestrune
