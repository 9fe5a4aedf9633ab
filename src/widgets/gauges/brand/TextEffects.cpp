/*
 * Draws lettering that looks pressed into a panel, and short legends along the bottom of a dial.
 * The debossed text is the plain content with a shadow layer over it, and the same shadow code
 * serves both the direct and the cached way. In the cached way a key and box are worked out first,
 * then the line is painted in the box's own coordinates, with the shadow as a separate part. The
 * arc text is plain data that is checked only when it is painted.
 */
#include "widgets/gauges/brand/TextEffects.h"

#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "widgets/gauges/brand/PaintInParts.h"

#include <cmath>

namespace kestrune {

using namespace paint;

namespace {

// Glyphs reach a little past their advance box (serifs, overhangs).
constexpr double kGlyphOverhang = 2;

bool isFinitePoint(QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

} // namespace

void SharpDebossedTextModifier::apply(QPainter& p, const Content& content, const QRectF& bounds) const
{
    content(p, textColor);
    applyShadow(p, content, bounds);
}

// Works in a layer in four steps whose order matters: the content in shadowColor, a shifted copy
// cut out of it, the blur, then the mask. The mask comes after the blur because the blur spreads
// colour outside the glyphs again.
void SharpDebossedTextModifier::applyShadow(QPainter& p, const Content& content, const QRectF& bounds) const
{
    // An unshifted copy erases the whole shadow; with antialiasing it would
    // leave a faint fringe on every edge instead.
    if ((xOffset == 0 && yOffset == 0) || shadowColor.alpha() == 0)
        return;
    if (!std::isfinite(xOffset) || !std::isfinite(yOffset))
        return;
    // A negative or non-finite radius counts as 0, which gives a sharp shadow with a margin of 1.
    // A radius of 1.5 gives a margin of 4.
    const double blur = std::isfinite(radius) ? std::max(radius, 0.0) : 0.0;
    Layer layer = Layer::over(p, bounds, 2 * blur + 1);
    if (layer.isEmpty())
        return;
    layer.paint([&](QPainter& q) { content(q, shadowColor); });
    layer.paint([&](QPainter& q) {
        q.translate(xOffset, yOffset);
        // Only the alpha of this copy counts, since DestinationOut removes what lies under it
        // whatever its colour.
        content(q, Qt::black);
    }, QPainter::CompositionMode_DestinationOut);
    layer.blur(blur);
    layer.maskWith([&](QPainter& q) { content(q, Qt::black); });
    layer.drawInto(p);
}

void SharpDebossedTextModifier::drawText(QPainter& p, const QString& text, const QFont& font, QPointF center) const
{
    if (text.isEmpty() || !isFinitePoint(center))
        return;
    const QRectF tight = textBox(font, text, center);
    const QRectF box = tight.adjusted(-kGlyphOverhang, -kGlyphOverhang, kGlyphOverhang, kGlyphOverhang);
    // Where drawTextAt puts it, measured once for the four copies.
    const QPointF origin(tight.left(), tight.top() + ascent(font));
    apply(p, [&](QPainter& q, const QColor& c) { drawTextOnBaseline(q, text, font, origin, c); }, box);
}

SharpDebossedTextModifier::CachedLayer SharpDebossedTextModifier::cachedLayerOf(const QString& text, const QFont& font,
                                                                              QPointF center) const
{
    // The box must hold the glyph overhang as well as the margin applyShadow uses: a radius of 1.5
    // gives 2 + 3 + 1 = 6 on each side.
    const double pad = kGlyphOverhang + 2 * std::max(std::isfinite(radius) ? radius : 0.0, 0.0) + 1;
    const QRectF box = textBox(font, text, center).adjusted(-pad, -pad, pad, pad);
    // All that changes the picture must be in the key, or a stale line would be shown. The box
    // gives only its size, so the line's position does not enter this key.
    return {LayerKey::of(QStringLiteral("brand.debossed"), text, font.key(), fontSize(font), textColor, shadowColor,
                         radius, xOffset, yOffset, box.size()),
            box};
}

void SharpDebossedTextModifier::drawTextCached(QPainter& p, const QString& text, const QFont& font, QPointF center,
                                               LayerCache& cache) const
{
    if (text.isEmpty() || !isFinitePoint(center))
        return;
    drawTextCached(p, text, font, center, cachedLayerOf(text, font, center), cache);
}

void SharpDebossedTextModifier::drawTextCached(QPainter& p, const QString& text, const QFont& font, QPointF center,
                                               const CachedLayer& c, LayerCache& cache) const
{
    if (text.isEmpty() || !isFinitePoint(center))
        return;
    // The layer starts at the box's corner, so the centre moves with it: a 40 by 20 box about
    // (100, 50) starts at (80, 40) and local is (20, 10).
    const QPointF local = center - c.box.topLeft();
    drawAlignedCachedLayer(p, c.key, c.box, [&](QPainter& q) {
        // The shadow is one layer laid over the text: another core paints it meanwhile.
        const QRectF tight = textBox(font, text, local);
        const QRectF box = tight.adjusted(-kGlyphOverhang, -kGlyphOverhang, kGlyphOverhang, kGlyphOverhang);
        const QPointF origin(tight.left(), tight.top() + ascent(font));
        auto content = [&](QPainter& r, const QColor& color) { drawTextOnBaseline(r, text, font, origin, color); };
        paintInParts(q, c.box.size(), cache.paintsDirectly(),
                     {[&](QPainter& r) { content(r, textColor); },
                      [&](QPainter& r) { applyShadow(r, content, box); }});
    }, cache);
}

QFont CurvedTextAlongBottomArc::font() const { return paint::font(FontDesign::Serif, fontSize, FontWeight::Bold); }

std::vector<ArcLetter> CurvedTextAlongBottomArc::letters() const
{
    return bottomArcLetters(text, center, radius, letterSpacingAngle);
}

void CurvedTextAlongBottomArc::paint(QPainter& p) const
{
    // The negated comparison also turns away NaN, while infinity needs the isfinite test.
    if (text.isEmpty() || !(fontSize > 0) || !std::isfinite(fontSize) || !std::isfinite(radius)
        || !std::isfinite(letterSpacingAngle) || !isFinitePoint(center))
        return;
    drawTextAlongBottomArc(p, text, font(), withOpacity(textColor, opacity), center, radius, letterSpacingAngle);
}

CurvedTextAlongBottomArc brennhaltDialLegend(const QString& text, double r, double fontSize,
                                             double letterSpacingAngle, bool isSilver)
{
    // For r = 100 the silver face gets radius 74 and the black one 68, both about (100, 100).
    return {text,         (isSilver ? 0.74 : 0.68) * r, QPointF(r, r), fontSize, grey(isSilver ? 0.15 : 0.3),
            isSilver ? 0.55 : 0.8, letterSpacingAngle};
}

} // namespace kestrune
