/*
 * Lays out and draws the parts that knob faces share. A face's rectangle becomes a KnobFrame, from
 * which the drawing takes its centre and scale. Still parts go through a layer cache, and two
 * helper classes can paint content on another core for a later call to pick up, which has to wait
 * for them first. The text functions format values, shrink them to the room they have and stack
 * caption rows, where fitting changes the rows and so must come before drawing.
 */
#include "widgets/knobs/KnobDrawing.h"

#include "core/CFormat.h"
#include "paint/Gradients.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/Symbols.h"
#include "paint/TextLayout.h"
#include "widgets/knobs/KnobDrag.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;

namespace {
constexpr const char* kContext = "KnobFace";
} // namespace

KnobFrame KnobFrame::of(const QRectF& rect)
{
    return {rect.center(), std::min(rect.width(), rect.height())};
}

QPointF KnobFrame::at(double r, double degrees) const { return polarPoint(centre, r, degrees - 90); }

QRectF KnobFrame::square(double margin) const
{
    const double half = s / 2 + margin;
    return QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half);
}

void KnobFace::paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const
{
    const KnobFrame frame = KnobFrame::of(rect);
    if (frame.valid())
        draw(p, frame, in_.value, ctx);
}

void drawKnobLayer(QPainter& p, LayerCache& cache, const KnobFrame& frame, LayerKey key,
                   const std::function<void(QPainter&, const KnobFrame&)>& paint)
{
    const QRectF r = frame.square(kKnobLayerMargin);
    // The content scales with s, so the size joins the key; otherwise a layer made for one size
    // would be found for another.
    key.add(frame.s);
    // paint gets a frame in the layer's own coordinates and must draw from that one: for s = 100
    // the layer is 132 points wide and its centre lies at (66, 66).
    drawCachedLayer(p, key, r, [&](QPainter& lp) { paint(lp, KnobFrame {QPointF(r.width() / 2, r.height() / 2), frame.s}); },
                    cache);
}

KnobLayersAhead::KnobLayersAhead(const QPainter& p, LayerCache& cache)
    : cache_(cache)
    , world_(p.worldTransform())
    , dpr_(painterPixelRatio(p))
{
}

bool KnobLayersAhead::add(const KnobFrame& frame, const LayerKey& key,
                          std::function<void(QPainter&, const KnobFrame&)> paint, const QTransform& turn)
{
    // A layer painted ahead is handed over through the cache, so with a cache that is bypassed or
    // has no room there is nothing to gain.
    if (!frame.valid() || !LayersAhead::isEnabled() || cache_.paintsDirectly() || cache_.byteLimit() <= 0)
        return false;
    // Qt applies the left factor first: the turn, then the painter's transform, the same order as
    // in drawKnobTurned.
    const QTransform world = turn * world_;
    const QRectF r = frame.square(kKnobLayerMargin);
    const QPointF device = world.map(r.topLeft()) * dpr_;
    // Built up as drawKnobLayer builds its key; the two must stay in step, or the lookup below
    // would miss the layer the face asks for.
    LayerKey full = key;
    full.add(frame.s);
    QSizeF size = r.size();
    // Scaled or off the pixel grid, drawCachedLayer makes the layer at the
    // painter's whole scale from the device pixel it starts on
    // (drawAlignedCachedLayer), keyed by that scale and the fraction of a
    // pixel too; under a half turn or an uneven scale it paints directly,
    // and that is done in turn.
    if (world.type() <= QTransform::TxScale
        && (world.type() > QTransform::TxTranslate || std::abs(device.x() - std::round(device.x())) >= 1e-6
            || std::abs(device.y() - std::round(device.y())) >= 1e-6)) {
        const std::optional<AlignedSpot> spot = alignedSpot(world, dpr_, full, r);
        if (!spot || !spot->fits(cache_, dpr_))
            return false;
        size = spot->size;
        full = spot->key;
    }
    if (cache_.find(full, size, dpr_))
        return true;
    // Made for the first missing layer, so a face whose layers are all cached sets up no work.
    if (!ahead_)
        ahead_.emplace(dpr_);
    // The task captures the plain key, not full, as drawKnobLayer adds the size itself. It reaches
    // the cache through this, so the object must stay in place until the work is done.
    ahead_->add([this, world, frame, key, paint = std::move(paint)](QPainter& q) {
        q.setWorldTransform(world);
        drawKnobLayer(q, cache_, frame, key, paint);
    });
    return true;
}

void KnobLayersAhead::wait()
{
    if (ahead_)
        ahead_->wait();
}

KnobGroupAhead::KnobGroupAhead(const QPainter& p, DrawFn fn)
    : fn_(std::move(fn))
{
    const QPaintDevice* device = p.device();
    // The device type test is what makes the cast to QImage below valid. Leaving early keeps
    // ahead_ empty and onGrid_ false, so draw() runs fn_ itself.
    if (!LayersAhead::isEnabled() || !device || device->devType() != QInternal::Image || p.opacity() != 1.0
        || p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return;
    const auto* target = static_cast<const QImage*>(device);
    image_ = QImage(target->size(), QImage::Format_ARGB32_Premultiplied);
    if (image_.isNull())
        return;
    image_.setDevicePixelRatio(target->devicePixelRatioF());
    // A new QImage holds undefined pixels, which would show wherever the group paints nothing.
    image_.fill(Qt::transparent);
    // Transform, hints and clip are copied now, since the face goes on using p while the task
    // runs.
    const QTransform world = p.worldTransform();
    const QPainter::RenderHints hints = p.renderHints();
    const std::optional<QRectF> clip = p.hasClipping() ? std::optional(p.clipBoundingRect()) : std::nullopt;
    ahead_.emplace(painterPixelRatio(p));
    ahead_->add([this, world, hints, clip](QPainter&) {
        QPainter q(&image_);
        q.setRenderHints(hints);
        q.setWorldTransform(world);
        // Set after the transform, because the clip was read in p's logical coordinates.
        if (clip)
            q.setClipRect(*clip);
        // The group's layers cover what the painter shows: only the same
        // clip, to the bit, makes them the same layers.
        if (clip && world.mapRect(q.clipBoundingRect()) != world.mapRect(*clip))
            return;
        fn_(q);
        // Set last, so the return above leaves draw() to its fallback. draw() reads it only after
        // waiting for the task.
        onGrid_ = true;
    });
}

KnobGroupAhead::~KnobGroupAhead()
{
    // The task uses fn_, image_ and onGrid_, so it must finish before they are destroyed, also
    // when draw() was never called.
    if (ahead_)
        ahead_->wait();
}

void KnobGroupAhead::draw(QPainter& p)
{
    if (ahead_)
        ahead_->wait();
    if (!onGrid_) {
        p.save();
        fn_(p);
        p.restore();
        return;
    }
    p.save();
    // The image already has the transform painted in, so it goes on at the device's origin; under
    // p's transform it would be moved twice.
    p.resetTransform();
    drawImageAsIs(p, {}, image_);
    p.restore();
}

double knobTurn(double value, double offsetDegrees)
{
    // 3.75 gives 90 degrees; 20 gives 480, reduced to 120. A negative value keeps its sign and
    // turns the other way.
    const double turn = std::fmod(value / KnobDrag::sensitivityPerRotation * 360 + offsetDegrees, 360.0);
    return std::isfinite(turn) ? turn : 0.0;
}

void knobGrooveShading(QPainter& p, QPointF centre, double s)
{
    // One shadow for both outlines: where one's shadow would fall on the
    // other it falls on black, so the two blur as one.
    const QPen outline = makePen(Qt::black, 2);
    const QPainterPath outer = circle(centre, 0.44 * s), inner = circle(centre, 0.36 * s);
    // The bounds are the outer outline grown by 1, half the pen's width; the inner outline lies
    // within them.
    withSoftShadows(p, {{withOpacity(Qt::black, 0.9), 5, {4, 4}}}, [&](QPainter& q) {
        strokePath(q, outer, outline);
        strokePath(q, inner, outline);
    }, outer.boundingRect().adjusted(-1, -1, 1, 1));
}

void knobGripRing(QPainter& p, QPointF centre, double s)
{
    knobGripDashes(p, centre, s);
    drawKnobPointerDot(p, centre + QPointF(0, -0.25 * s), 0.06 * s);
}

void knobGripDashes(QPainter& p, QPointF centre, double s)
{
    // The circumference is about 1.73 s, or 17.3 pairs of dash and gap, so the pattern does not
    // close evenly where it began.
    strokeEachPiece(p, circle(centre, 0.275 * s), dashed(makePen(grey(0.15), 0.05 * s), {0.05 * s, 0.05 * s}));
}

void drawKnobTurned(QPainter& p, QPointF centre, double degrees, const std::function<void(QPainter&)>& draw)
{
    p.save();
    // The true combines the turn with the transform already set; replacing that would lose the
    // face's own placement.
    p.setTransform(turnAbout(centre, degrees), true);
    draw(p);
    p.restore();
}

void drawShadedKnobDisc(QPainter& p, QPointF centre, double r, QPointF gradientCentre, double gradientRadius,
                        const QColor& from, const QColor& to, const Shadow& shadow)
{
    const QPainterPath disc = circle(centre, r);
    const QRectF frame = disc.boundingRect();
    withShadow(p, shadow, [&](QPainter& q) {
        q.fillPath(disc, radialGradient(frame, gradientCentre, 0, gradientRadius, evenStops({from, to})));
    }, frame);
}

void drawKnobPointerDot(QPainter& p, QPointF centre, double diameter)
{
    const QPainterPath dot = circle(centre, diameter / 2);
    p.fillPath(dot, grey(0, 0.8));
    strokePath(p, dot, makePen(withOpacity(palette::gray(), 0.5), 1));
}

QPainterPath knobGripRidge(int k, double s, double r, QPointF centre, double turnDegrees)
{
    const double w = 0.03 * s, h = 0.08 * s;
    // For s = 100 and r = 40 the ridge is 3 by 8 points with its centre 36 above the knob's, so it
    // reaches from 32 out to 40.
    const QPointF at = centre + QPointF(0, 0.04 * s - r);
    const QPainterPath ridge = continuousRoundedRect(QRectF(at.x() - w / 2, at.y() - h / 2, w, h), w / 2);
    return turnAbout(centre, 18.0 * k + turnDegrees).map(ridge);
}

QColor knobGripRidgeColor() { return grey(0.1); }

void drawKnobGripRidges(QPainter& p, double s, double r, QPointF centre, double turnDegrees)
{
    QPainterPath ridges;
    // Twenty ridges 18 degrees apart make up the full turn.
    for (int k = 0; k < 20; ++k)
        ridges.addPath(knobGripRidge(k, s, r, centre, turnDegrees));
    // Where ridges overlap on a small radius, the default odd-even rule would leave holes.
    ridges.setFillRule(Qt::WindingFill);
    fillEachOutline(p, ridges, knobGripRidgeColor());
}

QString knobText(const char* source) { return QCoreApplication::translate(kContext, source); }

QString knobWholeNumber(double value)
{
    const QString number = cFormat("%lld", truncatedInt64(value));
    // A translation only places the number; it is never a format of its own.
    QString format = knobText("%lld");
    // "Vol %lld" passes and gives "Vol 70" for 70. "%d", or a text with a second percent sign,
    // fails and the bare number is shown.
    if (format.count(QLatin1Char('%')) != 1 || format.count(QLatin1String("%lld")) != 1)
        return number;
    return format.replace(QLatin1String("%lld"), number);
}

QString knobRoundedNumber(double value) { return cFormat("%.0f", value); }

void drawKnobText(QPainter& p, const QString& text, const QFont& font, QPointF centre, const QColor& color,
                  const std::optional<Shadow>& shadow)
{
    if (!shadow) {
        drawTextAt(p, text, font, centre, color);
        return;
    }
    withShadow(p, *shadow, [&](QPainter& q) { drawTextAt(q, text, font, centre, color); },
               textBox(font, text, centre));
}

std::pair<QString, QFont> fittedKnobFigure(const QString& text, const QFont& font, double room)
{
    constexpr double kSmallest = 0.5;
    // Written as a negation, so a NaN width or room also keeps the text and font as they are.
    if (!(textWidth(font, text) > room))
        return {text, font};
    const QFont smaller = fittedFont(font, text, std::max(0.0, room), kSmallest);
    // The 0.01 lets a font fitted exactly to the room pass despite rounding.
    if (!(textWidth(smaller, text) > room + 0.01))
        return {text, smaller};
    const QString none = QStringLiteral("--");
    // Fitted from the original font, not the shrunken one, so the short "--" stays as large as the
    // room allows.
    return {none, fittedFont(font, none, std::max(0.0, room), kSmallest)};
}

void drawKnobFigure(QPainter& p, const QString& text, const QFont& font, QPointF centre, double room,
                    const QColor& color, const std::optional<Shadow>& shadow)
{
    const auto [shown, f] = fittedKnobFigure(text, font, room);
    drawKnobText(p, shown, f, centre, color, shadow);
}

double KnobCaptionRow::height() const { return symbol ? fontSize(font) : lineHeight(font); }

std::vector<QPointF> knobCaptionCentres(const KnobCaption& rows, QPointF centre, double spacing)
{
    double total = 0;
    for (const KnobCaptionRow& row : rows)
        total += row.height();
    // One gap fewer than rows. The signed cast matters for an empty caption, where an unsigned 0 -
    // 1 would wrap to a huge count.
    total += spacing * double(std::max<qsizetype>(0, qsizetype(rows.size()) - 1));
    std::vector<QPointF> centres;
    // Rows 10 and 20 high with spacing 4 make 34: about y = 0 the top is -17 and the centres fall
    // at -12 and 7.
    double top = centre.y() - total / 2;
    for (const KnobCaptionRow& row : rows) {
        const double h = row.height();
        centres.emplace_back(centre.x(), top + h / 2);
        top += h + spacing;
    }
    return centres;
}

namespace {

void fitRow(KnobCaptionRow& row, double width)
{
    // A symbol keeps its size, and its name must not be elided, as drawSymbol is given it.
    if (row.symbol)
        return;
    width = std::max(0.0, width);
    // Shrinking comes first, so the text is cut only for what half size still cannot hold,
    // measured in the font it is drawn with.
    row.font = fittedFont(row.font, row.text, width, 0.5);
    row.text = elided(row.font, row.text, width);
}

} // namespace

void fitKnobCaption(KnobCaption& rows, double width)
{
    for (KnobCaptionRow& row : rows)
        fitRow(row, width);
}

void fitKnobCaptionInCircle(KnobCaption& rows, double spacing, double radius)
{
    // Taken before any row shrinks, relative to a stack centre at the origin, so y is the row's
    // distance from the middle line. drawKnobCaption works the centres out afresh from the fitted
    // fonts.
    const std::vector<QPointF> centres = knobCaptionCentres(rows, {}, spacing);
    for (size_t i = 0; i < rows.size(); ++i) {
        const double dy = centres[i].y();
        // The chord by Pythagoras: radius 50 and a row 30 off the middle leave 2 x sqrt(2500 -
        // 900) = 80. A row centred outside the circle gets width 0 instead of a NaN.
        fitRow(rows[i], 2 * std::sqrt(std::max(0.0, radius * radius - dy * dy)));
    }
}

void drawKnobCaption(QPainter& p, const KnobCaption& rows, QPointF centre, double spacing)
{
    // The rows are drawn as they stand, so one that was not fitted beforehand can run past the
    // knob. Spacing should be the value used for fitting, or the chords belong to other heights.
    const std::vector<QPointF> centres = knobCaptionCentres(rows, centre, spacing);
    for (size_t i = 0; i < rows.size(); ++i) {
        const KnobCaptionRow& row = rows[i];
        if (!row.symbol) {
            drawKnobText(p, row.text, row.font, centres[i], row.color, row.shadow);
            continue;
        }
        const double size = fontSize(row.font);
        const auto draw = [&](QPainter& q) { drawSymbol(q, row.text, centres[i], size, row.color); };
        // The shadow's bounds are the symbol's em square about the row's centre, matching the
        // height the stack reserved for it.
        if (row.shadow)
            withShadow(p, *row.shadow, draw, QRectF(centres[i] - QPointF(size / 2, size / 2), QSizeF(size, size)));
        else
            draw(p);
    }
}

} // namespace kestrune
