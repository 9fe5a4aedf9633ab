/*
 * Draws the master volume knob in two looks and builds the live widget for it.
 * MachinedMasterKnobView::paint chooses by theme: the machined face works in the caller's
 * coordinates, the Brennhalt one from (0, 0) under a moved painter. In both, what turns with the
 * value is drawn directly, while fixed parts and text go through layers whose keys must name
 * whatever changes their picture. The machined face also queues its fixed layers ahead and waits
 * for them before it draws them.
 */
#include "widgets/knobs/MachinedMasterKnobView.h"

#include "paint/Fonts.h"
#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "widgets/PreviewViews.h"
#include "widgets/knobs/BrandKnobDrawing.h"
#include "widgets/meters/vellmore/VellmoreBacklights.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;

namespace {

// The cap's backlight, shade, vignette and bevel: nothing in it moves.
void paintMachinedCap(QPainter& p, QPointF centre, double c, bool blue)
{
    const QRectF cap(centre.x() - c, centre.y() - c, 2 * c, 2 * c);
    const QPainterPath disc = circle(centre, c);
    withMask(p, disc, [&](QPainter& q) {
        q.save();
        // The backlight views take a size and no position, so the painter moves to the cap's
        // corner. The pivot then lies 0.4 c below the cap's centre, which is at (c, c).
        q.translate(cap.topLeft());
        const QSizeF size(2 * c, 2 * c);
        const QPointF pivot(c, 1.4 * c);
        if (blue) {
            VellmoreVividBlueBacklightView {size, pivot, 1.2 * c}.paint(q);
        } else {
            BlackAluminumPanelBacklightView {size, pivot, 1.2 * c}.paint(q);
            // Only the stroke's inner half lies on the cap: a soft blue glow along its edge.
            withBlur(q, std::max(0.2 * c, 3.0), [&](QPainter& b) {
                // For a knob of 120 points c is 29.4, so the stroke is 8.2 wide and the blur 5.9;
                // the lower limits of 4 and 3 keep the glow visible on small knobs.
                strokePath(b, circle({c, c}, c), makePen(rgbF(0, 0.32, 1.0, 0.85), std::max(0.28 * c, 4.0)));
            }, QRectF(QPointF(), size));
        }
        // The shades below use cap in the outer coordinates; without this restore they would be
        // moved by its corner a second time.
        q.restore();
        q.fillRect(cap, linearGradient(cap, {0.5, 0}, {0.5, 1},
                                       {{0, grey(0, 0.95)}, {0.15, grey(0, 0.65)}, {0.4, grey(0, 0.25)},
                                        {0.7, Qt::transparent}}));
        q.fillRect(cap, radialGradient(cap, {0.5, 0.5}, 0.45 * c, c,
                                       evenStops({Qt::transparent, grey(0, 0.2), grey(0, 0.75)})));
    }, cap);
    const double lit = blue ? 0.4 : 0.2, edge = blue ? 0.8 : 0.45;
    // Stroked outside the mask, so both halves of the 1.8 line show; within it the outer half
    // would be cut off.
    strokePath(p, disc, makePen(linearGradient(cap, {0, 0}, {1, 1},
                                               {{0, grey(0, 0.98)}, {0.45, grey(0, 0.5)}, {0.85, grey(1, lit)},
                                                {1, grey(1, edge)}}),
                                1.8));
}

} // namespace

void MachinedMasterKnobView::paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const
{
    if (!KnobFrame::of(rect).valid())
        return;
    const double v = in_.value;
    if (masterKnobFace(in_.theme) == MasterKnobFace::Machined) {
        machinedFace(p, rect, v, MachinedKnobPalette::of(isMachinedBlueTheme(in_.theme)), in_.label, ctx);
        return;
    }
    // An empty label is replaced by "VOL" here, because the view itself takes an empty label to
    // mean no caption.
    const BrennhaltMasterEncoderView face {v,     knobTurn(v), isSilverTheme(in_.theme),
                                           in_.label.isEmpty() ? QStringLiteral("VOL") : in_.label,
                                           false, false,       rect.size()};
    p.save();
    p.translate(rect.topLeft());
    face.paint(p, ctx.cache);
    p.restore();
}

// The lower limit takes over when s is under about 77: a knob of 120 gets 15.6, one of 40 gets 10.
double MachinedMasterKnobView::valueTextSize(double s) { return std::max(0.13 * s, 10.0); }
// The lower limit of 6 takes over when s is under about 109; a knob of 120 gets 6.6.
double MachinedMasterKnobView::captionTextSize(double s) { return std::max(0.055 * s, 6.0); }

KnobCaption MachinedMasterKnobView::machinedText(double value, const QString& label, const MachinedKnobPalette& palette,
                                                 double s)
{
    const bool blue = palette.blue;
    // The order matters: machinedFace reads row 0 as the value and row 1 as the caption when it
    // builds the layer key. Blue text gets a faint dark shadow half a point below it, the other
    // palette a glow around it.
    KnobCaption rows {
        {knobWholeNumber(value), font(FontDesign::Monospaced, valueTextSize(s), FontWeight::Heavy), palette.text,
         blue ? Shadow {grey(0, 0.25), 0.8, {0, 0.5}} : Shadow {withOpacity(palette.textGlow, 0.8), 2, {}}},
        {masterKnobCaption(label), font(FontDesign::Monospaced, captionTextSize(s), FontWeight::Bold),
         withOpacity(palette.text, 0.85),
         blue ? Shadow {grey(0, 0.2), 0.5, {0, 0.5}} : Shadow {withOpacity(palette.textGlow, 0.6), 1.5, {}}}};
    // The radius is the one the cap is painted with in machinedFace; change both together, or the
    // text may run over the cap's edge.
    fitKnobCaptionInCircle(rows, 0, 0.245 * s);
    return rows;
}

void MachinedMasterKnobView::machinedFace(QPainter& p, const QRectF& rect, double value,
                                          const MachinedKnobPalette& palette, const QString& label, FaceContext& ctx)
{
    const KnobFrame f = KnobFrame::of(rect);
    // Checked here as well as in paint, since this static function can be called directly.
    if (!f.valid())
        return;
    const double s = f.s, R = 0.35 * s;
    const QPointF c = f.centre;

    // The same shadow and the same 0.3 go to the call that paints the body ahead and to the one
    // that draws it, so that both describe one body.
    const Shadow bodyShadow {grey(0, 0.95), 7, {0, 4}};
    const LayerKey gripKey(QStringLiteral("knobs.machined.grip"));
    // Sizes come from the layer's own frame l and not from f, so the painter depends on nothing
    // local to this call.
    const auto grip = [](QPainter& lp, const KnobFrame& l) {
        const double lR = 0.35 * l.s;
        QPainterPath lines;
        for (int i = 0; i < 24; ++i) {
            lines.moveTo(polarPoint(l.centre, 0.8 * lR, 15.0 * i));
            lines.lineTo(polarPoint(l.centre, 0.98 * lR, 15.0 * i));
        }
        strokeEachPiece(lp, lines, makePen(grey(0.25), std::max(0.012 * l.s, 1.5)));
    };
    // The colour is in the key because the cap differs by it; without it a black and a blue knob
    // of one size could share a picture. The grip looks the same in both and needs no such part.
    const LayerKey capKey = LayerKey::of(QStringLiteral("knobs.machined.cap"), palette.blue);
    // Captures the flag by value rather than the palette by reference, so work done on another
    // core does not reach into the caller's argument.
    const auto cap = [blue = palette.blue](QPainter& lp, const KnobFrame& l) {
        paintMachinedCap(lp, l.centre, 0.245 * l.s, blue);
    };
    // The knob's static layers wait for nothing: other cores paint them
    // while this one paints the plate and the arcs.
    VellmoreValueArcs arcs(p, f, value, palette.accent);
    KnobLayersAhead ahead(p, ctx.cache);
    paintVellmoreKnobBodyAhead(ahead, f, 0.3, bodyShadow);
    ahead.add(f, capKey, cap);
    ahead.add(f, gripKey, grip);

    drawVellmorePlate(p, rect, ctx.cache);
    drawVellmoreRimRing(p, f);
    arcs.draw(p);
    // The body, grip and cap are needed from here on, so their painting must be finished first.
    ahead.wait();
    drawVellmoreKnobBody(p, f, ctx.cache, 0.3, bodyShadow);
    drawKnobLayer(p, ctx.cache, f, gripKey, grip);

    const double w = std::max(0.12 * R, 2.5);
    // Reaches from 0.93 R down to 0.69 R above the centre. The cap's radius is 0.245 s, or 0.7 R,
    // so the pointer's inner end lies just under the cap drawn after it.
    const QRectF pointer(c.x() - w / 2, c.y() - 0.93 * R, w, 0.24 * R);
    // A value of 70 is 70 / 15 = 4.67 turns, so the pointer stands at 240 degrees. It comes after
    // the grip to lie over the fixed lines.
    drawKnobTurned(p, c, knobTurn(value), [&](QPainter& q) {
        withShadow(q, {palette.accent, 2, {}}, [&](QPainter& g) { g.fillPath(continuousRoundedRect(pointer, 1), palette.accent); },
                   pointer);
    });

    drawKnobLayer(p, ctx.cache, f, capKey, cap);

    // The text changes with the whole number only.
    const KnobCaption rows = machinedText(value, label, palette, s);
    // The caption's size is in the key as it stands after fitting, since fitting can change it.
    // 70.2 and 70.9 both read "70" and so share a layer.
    drawKnobLayer(p, ctx.cache, f, LayerKey::of(QStringLiteral("knobs.machined.text"), rows[0].text, rows[1].text,
                                                fontSize(rows[1].font), palette.blue),
                  [&](QPainter& lp, const KnobFrame& l) { drawKnobCaption(lp, rows, l.centre, 0); });
}

std::optional<double> BrennhaltMasterEncoderView::captionSize(double d)
{
    const double r = d / 2;
    // Written as a negation so that NaN gives no caption either. A dial of 40 gets 4.5, one of 120
    // gets 0.115 x 60 = 6.9.
    if (!(r >= 20))
        return std::nullopt;
    return std::max(0.115 * r, 4.5);
}

// Rounds, where the machined face truncates: 49.6 reads "50" here and "49" there.
QString BrennhaltMasterEncoderView::valueText() const { return knobRoundedNumber(value); }

void BrennhaltMasterEncoderView::paintContent(QPainter& p, double d, LayerCache& cache) const
{
    const double r = d / 2;
    const BrennhaltKnobFinish finish = BrennhaltKnobFinish::of(isSilver);
    // Drawn outside the text layer because it turns: the layer's key holds no angle.
    drawBrennhaltTickRing(p, d, isSilver, rotationAngle);

    const std::optional<double> caption = label.isEmpty() ? std::nullopt : captionSize(d);
    const QString number = valueText(), captionText = caption ? label.toUpper() : QString();
    // The caption is upper-cased before it enters the key, so "Volume" and "VOLUME" share a layer.
    // It is empty on a dial too small for one.
    const LayerKey key = LayerKey::of(QStringLiteral("knobs.brennhalt.master.text"), number, captionText, isSilver);
    drawKnobLayer(p, cache, KnobFrame {{r, r}, d}, key, [&](QPainter& lp, const KnobFrame& l) {
        drawKnobFigure(lp, number, font(FontDesign::Serif, 0.28 * d, FontWeight::Bold), l.centre, 0.7 * d, finish.ink,
                       finish.inkShadow);
        if (!caption)
            return;
        // Kept within the dial's chord 0.65 r below its centre.
        KnobCaption row {{captionText, withTracking(font(FontDesign::Serif, *caption, FontWeight::Bold), 1.2),
                          grey(0.32), Shadow {grey(0, finish.captionShadowOpacity), 0.6, {0, 0.8}}}};
        // The half chord at 0.65 r is r x sqrt(1 - 0.65 x 0.65), about 0.76 r. A dial of 120 has a
        // chord of 91.2, and the 4 taken off leaves 87.2 for the text.
        fitKnobCaption(row, 2 * r * std::sqrt(1 - 0.65 * 0.65) - 4);
        drawKnobCaption(lp, row, l.centre + QPointF(0, 0.65 * r), 0);
    });
}

void BrennhaltMasterEncoderView::paint(QPainter& p, LayerCache& cache) const
{
    drawBrennhaltKnobContainer(p, QRectF(QPointF(), size), isSilver,
                               [&](QPainter& q, double d) { paintContent(q, d, cache); }, cache);
}

std::unique_ptr<KnobHost> makeMachinedMasterKnob(KnobBinding value, QString theme, QString label,
                                                 std::function<void(double)> onChange, QWidget* parent)
{
    // The value is left unset, since the host puts the drag's value in at every paint.
    FaceInputs inputs;
    inputs.theme = std::move(theme);
    inputs.label = std::move(label);
    auto host = std::make_unique<KnobHost>(views::MachinedMasterKnob, std::move(inputs),
                                           std::make_unique<KnobTrackingDrag>(std::move(value), std::move(onChange)),
                                           parent);
    // A double tap on the knob does nothing.
    host->setDoubleTapHandler([] {});
    return host;
}

void registerMachinedMasterKnobFaces(FaceRegistry& registry)
{
    // Four themes at three values give twelve samples, covering both faces, each in its two
    // colours, at both ends of 0 to 100.
    std::vector<FaceInputs> samples;
    for (const char* theme : {"vl_black", "vl_blue", "bh_black", "bh_silver"})
        for (const double v : {0.0, 70.0, 100.0}) {
            FaceInputs in;
            in.value = v;
            in.theme = QLatin1String(theme);
            in.label = QStringLiteral("Volume");
            samples.push_back(std::move(in));
        }
    registry.add({views::MachinedMasterKnob, QStringLiteral("knobs"), faceFactory<MachinedMasterKnobView>(),
                  {QSizeF(120, 120), QSizeF(300, 100), QSizeF(40, 40)}, std::move(samples), 3});
}

} // namespace kestrune
