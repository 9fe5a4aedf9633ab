/*
 * Draws four sample faces and registers them with sample inputs. Each paint works out a square or
 * tile inside the given rect, returns early if nothing is left of it, and then paints from back to
 * front. The ring and the dial keep their fixed parts in the layer cache; what moves comes from
 * animators looked up by name in the context's state. The clock also names its own next frame,
 * because its colon changes without new inputs.
 */
#include "widgets/kit/KitDemoFaces.h"

#include "core/CFormat.h"
#include "core/TimeZones.h"
#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Gradients.h"
#include "paint/NeonOutline.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"

#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;

namespace {

QRectF square(const QRectF& rect)
{
    const double s = std::min(rect.width(), rect.height());
    return QRectF(rect.center().x() - s / 2, rect.center().y() - s / 2, s, s);
}

void drawText(QPainter& p, const QRectF& r, const QString& text, const QFont& f, const QColor& c, int flags)
{
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, flags, text);
}

} // namespace

double RingGaugeFace::fraction(double value)
{
    // std::clamp would hand NaN back unchanged, since both of its comparisons fail.
    if (std::isnan(value))
        return 0;
    return std::clamp(value / 100.0, 0.0, 1.0);
}

void RingGaugeFace::paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const
{
    const QRectF sq = square(rect);
    const double s = sq.width();
    if (s <= 0)
        return;
    const double line = std::max(0.09 * s, 3.0);
    // The stroke's outer edge ends 0.06 s inside the square, which leaves room for the glow: at s
    // = 100 the line is 9, the radius 39.5 and the outer edge at 44.
    const double radius = 0.5 * s - line / 2 - 0.06 * s;
    const QPointF localCentre(s / 2, s / 2);

    // The key has to hold whatever the layer's look depends on, here the side and the theme
    // colour; the value is left out, so a new value reuses the layer. Inside, the origin is the
    // square's corner, hence localCentre.
    drawCachedLayer(p, LayerKey::of(QStringLiteral("kit.ring.track"), s, in_.themeColor), sq, [&](QPainter& lp) {
        lp.setPen(makePen(withOpacity(Qt::white, 0.12), line));
        lp.drawEllipse(localCentre, radius, radius);
        lp.setPen(makePen(withOpacity(Qt::white, 0.35), std::max(1.0, 0.012 * s)));
        for (int i = 0; i < 12; ++i) {
            const double a = -90 + i * 30;
            lp.drawLine(polarPoint(localCentre, radius - line, a), polarPoint(localCentre, radius - line - 0.05 * s, a));
        }
        // The glow around the track costs a blur: one reason this layer is cached.
        drawGlow(lp, circle(localCentre, radius + line / 2), withOpacity(in_.themeColor, 0.25), 0.05 * s);
    }, ctx.cache);

    // The spring is told of the value even when nothing will be lit, so the arc can shrink towards
    // 0.
    const double shown = ctx.state.spring(QStringLiteral("arc"), kSpring).follow(fraction(in_.value));
    if (shown > 0) {
        p.setPen(makePen(in_.themeColor, line));
        p.drawPath(arc(sq.center(), radius, -90, -90 + 360 * std::min(shown, 1.0)));
    }
    // The text shows the value as it came, unclamped: 120 reads "120.0%" beside a full ring. NaN
    // and infinity read "--".
    const QString figure = std::isfinite(in_.value) ? cFormat("%.1f%%", in_.value) : QStringLiteral("--");
    drawText(p, QRectF(sq.left(), sq.top() + 0.36 * s, s, 0.2 * s), figure,
             font(FontDesign::Monospaced, std::max(0.15 * s, 8.0), FontWeight::Bold), Qt::white, Qt::AlignCenter);
    if (!in_.label.isEmpty())
        drawText(p, QRectF(sq.left(), sq.top() + 0.56 * s, s, 0.12 * s), in_.label,
                 font(FontDesign::Default, std::max(0.08 * s, 6.0)), withOpacity(Qt::white, 0.7), Qt::AlignCenter);
}

double NeedleDialFace::angleFor(double value)
{
    const double f = std::isnan(value) ? 0.0 : std::clamp(value / 100.0, 0.0, 1.0);
    // 0 maps to -50 degrees, 50 to upright and 100 to +50, so 70.5 gives 20.5; values outside the
    // range stop at the ends.
    return -kSweep + 2 * kSweep * f;
}

void NeedleDialFace::paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const
{
    const QRectF sq = square(rect);
    const double s = sq.width();
    if (s <= 0)
        return;
    const QPointF c(s / 2, s / 2);
    drawCachedLayer(p, LayerKey::of(QStringLiteral("kit.needle.housing"), s, in_.themeColor), sq, [&](QPainter& lp) {
        const double outer = 0.47 * s;
        lp.fillPath(circle(c, outer), radialGradient(QRectF(0, 0, s, s), {0.5, 0.35}, 0, outer,
                                                     {{0, QColor(60, 60, 66)}, {1, QColor(14, 14, 18)}}));
        lp.setPen(makePen(withOpacity(Qt::white, 0.25), std::max(1.0, 0.015 * s)));
        lp.drawEllipse(c, outer, outer);
        drawGlow(lp, circle(c, 0.2 * s), withOpacity(in_.themeColor, 0.55), 0.16 * s);
        lp.setPen(makePen(Qt::white, std::max(1.0, 0.012 * s)));
        for (int i = 0; i <= 10; ++i) {
            // Here -90 is 12 o'clock, while the needle's own rotation counts from 0 there. The
            // ticks stand 10 degrees apart from -140 to -40, with long ones at i = 0, 5 and 10.
            const double a = -90 - kSweep + i * (2 * kSweep / 10);
            const double len = i % 5 == 0 ? 0.07 * s : 0.04 * s;
            lp.drawLine(polarPoint(c, 0.38 * s, a), polarPoint(c, 0.38 * s - len, a));
        }
    }, ctx.cache);

    const double duration = in_.interval > 0 ? in_.interval : 0.0;
    const double angle = ctx.state.needle(QStringLiteral("needle")).follow(angleFor(in_.value), duration);
    p.save();
    p.translate(sq.center());
    // The blade is built pointing straight up from the origin, so the turn is the needle's angle
    // as it stands.
    p.rotate(angle);
    const double len = 0.36 * s, half = std::max(0.75, 0.012 * s);
    QPainterPath blade;
    blade.moveTo(-half, 0);
    blade.lineTo(-half / 3, -len);
    blade.lineTo(half / 3, -len);
    blade.lineTo(half, 0);
    blade.closeSubpath();
    p.fillPath(blade, QColor(255, 59, 48));
    p.restore();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 34));
    p.drawEllipse(sq.center(), 0.05 * s, 0.05 * s);
    drawText(p, QRectF(sq.left(), sq.top() + 0.66 * s, s, 0.14 * s), cFormat("%lld", truncatedInt64(in_.value)),
             font(FontDesign::Monospaced, std::max(0.11 * s, 7.0), FontWeight::Bold), Qt::white, Qt::AlignCenter);
}

QRectF NeonTileFace::tileRect(const QRectF& rect)
{
    // Room for the outline's glow, which must not be cut at the cell's edge.
    const double inset = std::max(12.0, 0.1 * std::min(rect.width(), rect.height()));
    // A 60 x 60 cell hits the floor of 12 and leaves a 36 x 36 tile; at 143.5 the inset is 14.35.
    return rect.adjusted(inset, inset, -inset, -inset);
}

void NeonTileFace::paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const
{
    const QRectF tile = tileRect(rect);
    if (tile.isEmpty())
        return;
    const double s = std::min(tile.width(), tile.height());
    p.fillPath(continuousRoundedRect(tile, 8), QColor(34, 34, 34));
    p.setPen(makePen(QColor(255, 59, 48), 1));
    // Half a point in, so that the 1-point stroke lies within the tile.
    p.drawPath(continuousRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), 8));
    drawText(p, tile, in_.label.isEmpty() ? QStringLiteral("PAD") : in_.label,
             font(FontDesign::Default, std::max(0.16 * s, 7.0), FontWeight::Bold), in_.themeColor, Qt::AlignCenter);
    const NeonBlink& blink = ctx.state.blink(QStringLiteral("outline"));
    drawNeonOutline(p, tile, NeonOutlineStyle {10, -3, 3.9, 6}, blink.strength(), ctx.cache);
}

// The colon shows in the first half of each second. The 1e-9 lifts a time that rounding left a
// hair below a tick, such as 0.4999999999, into the phase that tick begins; negative times count
// as 0, since fmod would keep their sign.
bool BlinkClockFace::colonShown(double now) { return std::fmod(std::max(0.0, now) + 1e-9, 2 * kBlinkInterval) < kBlinkInterval; }

double BlinkClockFace::nextFrameTime(const FaceContext& ctx) const
{
    // Whichever comes first: the next frame the animators ask for, or the half-second tick at
    // which the colon flips.
    return std::min(ctx.state.nextFrameTime(), nextTickAfter(ctx.now, kBlinkInterval));
}

void BlinkClockFace::paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const
{
    const QRectF sq = square(rect);
    const double s = sq.width();
    if (s <= 0)
        return;
    const QTimeZone zone = resolveTimeZone(in_.timezoneId);
    // A date in the inputs holds the digits at that moment; the colon still blinks, because it
    // goes by ctx.now.
    const QDateTime at = (in_.date.isValid() ? in_.date : QDateTime::currentDateTime()).toTimeZone(zone);
    const QTime t = at.time();
    const QFont big = font(FontDesign::Monospaced, std::max(0.22 * s, 8.0), FontWeight::Bold);
    const QRectF row(sq.left(), sq.top() + 0.24 * s, s, 0.28 * s);
    const QString hh = cFormat("%02d", t.hour()), mm = cFormat("%02d", t.minute());
    // Hours end and minutes begin 0.04 s from the middle, so the digits stay put whether or not
    // the colon is drawn.
    drawText(p, row.adjusted(0, 0, -s / 2 - 0.04 * s, 0), hh, big, in_.themeColor, Qt::AlignRight | Qt::AlignVCenter);
    drawText(p, row.adjusted(s / 2 + 0.04 * s, 0, 0, 0), mm, big, in_.themeColor, Qt::AlignLeft | Qt::AlignVCenter);
    if (colonShown(ctx.now))
        drawText(p, row, QStringLiteral(":"), big, in_.themeColor, Qt::AlignCenter);

    NumericRoll& seconds = ctx.state.roll(QStringLiteral("seconds"));
    // Epoch seconds keep growing where the shown text wraps, so from 59 to 00 the number still
    // goes up by one.
    seconds.follow(at.toSecsSinceEpoch(), cFormat("%02d", t.second()));
    seconds.draw(p, QRectF(sq.left(), sq.top() + 0.54 * s, s, 0.16 * s),
                 font(FontDesign::Monospaced, std::max(0.12 * s, 7.0)), withOpacity(in_.themeColor, 0.8));

    QString caption = in_.label;
    // The last part of the zone's name, cut to three letters: Asia/Tokyo gives TOK.
    if (caption.isEmpty())
        caption = zone.id().split('/').last().toUpper().left(3);
    drawText(p, QRectF(sq.left(), sq.top() + 0.72 * s, s, 0.12 * s), caption,
             font(FontDesign::Default, std::max(0.08 * s, 6.0)), withOpacity(Qt::white, 0.6), Qt::AlignCenter);
}

void registerKitDemoFaces(FaceRegistry& registry)
{
    const std::vector<QSizeF> sizes {QSizeF(143.5, 143.5), QSizeF(120, 120), QSizeF(60, 60)};
    auto sample = [](double value, QString label, QColor colour) {
        FaceInputs in;
        in.value = value;
        in.label = std::move(label);
        in.themeColor = colour;
        return in;
    };
    const QColor cyan(0, 200, 255), amber(255, 149, 0), green(25, 255, 77);

    registry.add({QStringLiteral("kit.ringGauge"), QStringLiteral("kit"),
                  faceFactory<RingGaugeFace>(), sizes,
                  {sample(0, "CPU", cyan), sample(38.5, "CPU", cyan), sample(84.5, "MEM", amber),
                   sample(100, "GPU", green)}});
    registry.add({QStringLiteral("kit.needleDial"), QStringLiteral("kit"),
                  faceFactory<NeedleDialFace>(), sizes,
                  {sample(0, {}, amber), sample(50, {}, amber), sample(70.5, {}, cyan), sample(100, {}, amber)}});
    registry.add({QStringLiteral("kit.neonTile"), QStringLiteral("kit"),
                  faceFactory<NeonTileFace>(), sizes,
                  {sample(0, "REC", Qt::white), sample(0, "PAD 7", QColor(255, 45, 85))}});

    FaceInputs tokyo = sample(0, {}, green);
    // A fixed instant, 9:41 in the machine's own zone; the hour the Tokyo sample shows therefore
    // depends on where it runs.
    tokyo.date = QDateTime(QDate(2024, 5, 1), QTime(9, 41, 0), QTimeZone::systemTimeZone());
    tokyo.timezoneId = QStringLiteral("Asia/Tokyo");
    // Copied once the date is set, so both clocks show the same instant.
    FaceInputs local = tokyo;
    local.timezoneId = QStringLiteral("Local");
    local.label = QStringLiteral("HOME");
    local.themeColor = amber;
    registry.add({QStringLiteral("kit.blinkClock"), QStringLiteral("kit"),
                  faceFactory<BlinkClockFace>(), sizes, {tokyo, local}});
}

} // namespace kestrune
