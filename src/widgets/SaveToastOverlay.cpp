/*
 * Shows a short-lived confirmation card, live over the editor and as a still gallery face. A
 * request enters through showToast, which restarts the beat count and the entrance; onFrame then
 * flips the pulse at each beat and starts the exit at the last, while scheduleFrame asks the
 * ticker for the next moment something changes. look() turns the animators' current values into a
 * SaveToastLook, and SaveToastLook::paint draws from that value, so the overlay and SaveToastFace
 * share one drawing path. layoutCard supplies the geometry to paint and cardRect alike.
 */
#include "widgets/SaveToastOverlay.h"

#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/Symbols.h"
#include "paint/TextLayout.h"

#include <QImage>
#include <QPaintEvent>
#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;

namespace {

constexpr double iconSize = 60;
constexpr double stackSpacing = 16;
constexpr double verticalPadding = 28;
constexpr double horizontalPadding = 36;
constexpr double cornerRadius = 24;
constexpr double outlineWidth = 4;

// layoutCard measures with the same fonts and styles that paint draws with; text set in another
// font would no longer fit the rows measured for it.
QFont titleFont() { return font(FontDesign::Monospaced, 22, FontWeight::Black); }
QFont subtitleFont() { return font(FontDesign::Monospaced, 13, FontWeight::Bold); }

TextStyle titleStyle() { return TextStyle(titleFont(), Qt::white, Qt::AlignHCenter | Qt::AlignTop); }
TextStyle subtitleStyle()
{
    return TextStyle(subtitleFont(), withOpacity(SaveToastOverlay::neonGreen(), 0.9), Qt::AlignHCenter | Qt::AlignTop);
}

// The widest line of a text, for a card that hugs it.
double widestLine(const QFont& f, const QString& text)
{
    double w = 0;
    for (const QString& line : text.split(u'\n'))
        w = std::max(w, textWidth(f, line));
    // Rounded up so that a lost fraction of a point cannot wrap the line: 120.3 becomes 121.
    return std::ceil(w);
}

QColor backdropColor() { return rgb(0, 0, 0, 0.4); }

// The backdrop over an opaque colour, as blending it there gives each pixel.
QColor dimmed(const QColor& under)
{
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(under);
    {
        // The painter must finish before the pixel is read, hence the inner scope. Over (18, 18,
        // 24) the 40 per cent black leaves about (11, 11, 14).
        QPainter p(&pixel);
        p.fillRect(QRect(0, 0, 1, 1), backdropColor());
    }
    return QColor::fromRgba(pixel.pixel(0, 0));
}

struct CardLayout {
    QRectF card, icon, title, subtitle;
};

CardLayout layoutCard(const QRectF& area, const SaveToastLook& look)
{
    const bool withSubtitle = !look.subtitle.isEmpty();
    // The text column is as wide as its widest line, but at least the icon and at most the area
    // less its side padding. In an area 374 wide the cap is 374 - 72 = 302 and longer lines wrap;
    // below 132 the floor of 60 wins and the card is wider than the area.
    const double room = std::max(iconSize, area.width() - 2 * horizontalPadding);
    double width = std::max(iconSize, widestLine(titleFont(), look.title));
    if (withSubtitle)
        width = std::max(width, widestLine(subtitleFont(), look.subtitle));
    width = std::min(width, room);
    // With a null painter drawWrapped serves only for the height it returns. The width must be
    // final by now, since it decides how many lines the text takes.
    const double titleH = std::ceil(drawWrapped(nullptr, QRectF(0, 0, width, 0), look.title, titleStyle(), 0));
    const double subtitleH =
        withSubtitle ? std::ceil(drawWrapped(nullptr, QRectF(0, 0, width, 0), look.subtitle, subtitleStyle(), 0)) : 0;
    double height = iconSize + stackSpacing + titleH;
    if (withSubtitle)
        height += stackSpacing + subtitleH;
    CardLayout l;
    l.card = QRectF(area.center().x() - (width + 2 * horizontalPadding) / 2,
                    area.center().y() - (height + 2 * verticalPadding) / 2, width + 2 * horizontalPadding,
                    height + 2 * verticalPadding);
    const double x = l.card.left() + horizontalPadding;
    double y = l.card.top() + verticalPadding;
    l.icon = QRectF(l.card.center().x() - iconSize / 2, y, iconSize, iconSize);
    y += iconSize + stackSpacing;
    l.title = QRectF(x, y, width, titleH);
    y += titleH + stackSpacing;
    l.subtitle = withSubtitle ? QRectF(x, y, width, subtitleH) : QRectF();
    return l;
}

} // namespace

QColor SaveToastOverlay::neonGreen() { return rgbF(0.1, 1.0, 0.3); }

QRectF SaveToastLook::cardRect(const QRectF& area, const SaveToastLook& look) { return layoutCard(area, look).card; }

void SaveToastLook::paint(QPainter& p, const QRectF& area, const SaveToastLook& look)
{
    const QColor green = SaveToastOverlay::neonGreen();
    // A spring can overshoot its target, so the pulse is held within 0...1 before opacities, scale
    // and offset are worked out from it.
    const double pulse = std::clamp(look.pulse, 0.0, 1.0);
    drawFadedAndScaled(p, area, look.opacity, look.scale, [&](QPainter& q) {
        q.setRenderHint(QPainter::Antialiasing);
        if (look.backdrop)
            q.fillRect(area, backdropColor());
        const CardLayout l = layoutCard(area, look);
        q.save();
        // Scales about the card's centre: 0.98 with the pulse off, 1.00 halfway, 1.02 with it on.
        // The backdrop is already drawn, so the pulse does not move it.
        const double s = 0.98 + 0.04 * pulse;
        q.translate(l.card.center());
        q.scale(s, s);
        q.translate(-l.card.center());

        const QPainterPath shape = continuousRoundedRect(l.card, cornerRadius);
        q.fillPath(shape, rgb(0, 0, 0, 0.92));
        // The outline reaches half its width, 2 points, beyond the card; the bounds passed here
        // allow 4.
        withSoftShadows(q, {Shadow {withOpacity(green, 0.8 * pulse), 20}},
                   [&](QPainter& r) { strokePath(r, shape, makePen(withOpacity(green, 0.3 + 0.7 * pulse), outlineWidth)); },
                   l.card.adjusted(-outlineWidth, -outlineWidth, outlineWidth, outlineWidth));

        // Up 4 points with the pulse off, down 4 with it on.
        drawSymbol(q, look.icon, l.icon.center() + QPointF(0, -4 + 8 * pulse), iconSize, green, FontWeight::Black);
        drawWrapped(&q, l.title, look.title, titleStyle(), 0);
        if (!l.subtitle.isEmpty())
            drawWrapped(&q, l.subtitle, look.subtitle, subtitleStyle(), 0);
        q.restore();
    });
}

SaveToastOverlay::SaveToastOverlay(QWidget* parent, SaveToastCenter& center, Ticker& ticker)
    : QWidget(parent)
    , ticker_(ticker)
    , frames_(ticker.subscribe([this](double now) { onFrame(now); }))
    , presence_(0.8, ticker.clock())
    , pulse_(ticker.clock())
{
    ensureFontsLoaded();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // Starts hidden without playing an exit. ticks_ begins at tickCount, so no beat falls due
    // until a notice arrives.
    presence_.setVisible(false, Animation::none());
    pulse_.jumpTo(0);
    connect(&center, &SaveToastCenter::showSaveToast, this,
            [this](const QString& title, const QString& icon, const QString& subtitle) {
                showToast({title, icon, subtitle});
            });
}

void SaveToastOverlay::showToast(const SaveToastRequest& request)
{
    request_ = request;
    const Animation spring = Animation::spring(0.3, 0.6);
    showSaveToast_ = true;
    saveToastPulse_ = false;
    presence_.setVisible(true, spring);
    pulse_.animateTo(0, spring);
    // A notice while showing starts the showing again.
    postedAt_ = ticker_.now();
    ticks_ = 0;
    scheduleFrame();
    update();
}

void SaveToastOverlay::onFrame(double now)
{
    // Beats are timed from postedAt_, so a late frame does not delay the ones after it, and the
    // loop makes up those missed. Posted at 10.0, they fall at 10.2, 10.4 and 10.6; a first frame
    // at 10.45 runs two and leaves the pulse off. The 0.002 lets a frame up to 2 ms early count as
    // its beat.
    while (ticks_ < tickCount && now + 0.002 >= postedAt_ + tickInterval * (ticks_ + 1)) {
        ++ticks_;
        saveToastPulse_ = !saveToastPulse_;
        pulse_.animateTo(saveToastPulse_ ? 1 : 0, Animation::easeInOut(0.2));
        if (ticks_ == tickCount) {
            // Three flips from off end on, so the card leaves with its pulse on. This flag drops
            // now, while isDrawn() follows the exit animation.
            showSaveToast_ = false;
            presence_.setVisible(false, Animation::easeOut(0.3));
        }
    }
    scheduleFrame();
    update();
}

void SaveToastOverlay::scheduleFrame()
{
    // The pending beat has to be counted in: animators already at rest ask for nothing, and the
    // remaining beats would never run. With no beat left and both at rest, no frame is requested.
    double next = std::min(presence_.nextFrameTime(), pulse_.nextFrameTime());
    if (ticks_ < tickCount)
        next = std::min(next, postedAt_ + tickInterval * (ticks_ + 1));
    if (next < kNoFrame)
        frames_.requestFrame(next);
}

SaveToastLook SaveToastOverlay::look() const
{
    SaveToastLook l;
    l.title = request_.title;
    l.icon = request_.icon;
    l.subtitle = request_.subtitle;
    l.pulse = pulse_.value();
    l.opacity = presence_.opacity();
    l.scale = presence_.scale();
    return l;
}

void SaveToastOverlay::paintEvent(QPaintEvent*)
{
    if (!presence_.isDrawn())
        return;
    QPainter p(this);
    SaveToastLook::paint(p, rect(), look());
}

namespace {

class SaveToastFace : public InputsFace {
public:
    using InputsFace::InputsFace;
    void paint(QPainter& p, const QRectF& rect, FaceContext&) const override
    {
        // The backdrop dims a face of one colour to one colour: filled so
        // at once, not blended over the whole face again.
        static const QColor backdrop = dimmed(QColor(18, 18, 24));
        p.fillRect(rect, backdrop);
        SaveToastLook look;
        // The fill above already holds the dimming; leaving this on would darken it a second time.
        look.backdrop = false;
        if (!in_.label.isEmpty())
            look.title = in_.label;
        if (!in_.format.isEmpty())
            look.icon = in_.format;
        look.subtitle = in_.text;
        look.pulse = in_.value;
        SaveToastLook::paint(p, rect, look);
    }
};

} // namespace

void registerSaveToastFaces(FaceRegistry& registry)
{
    auto sample = [](const QString& title, const QString& icon, const QString& subtitle, double pulse) {
        FaceInputs in;
        in.label = title;
        in.format = icon;
        in.text = subtitle;
        in.value = pulse;
        return in;
    };
    registry.add({QStringLiteral("editor.saveToast"), QStringLiteral("editor"), faceFactory<SaveToastFace>(),
                  {QSizeF(374, 420)},
                  {sample({}, {}, {}, 1), sample({}, {}, {}, 0),
                   sample("WORKSPACE CAPTURED", "camera.viewfinder", "6 Windows Stored", 1),
                   sample("WORKSPACE CLEARED", "trash", "Layout Data Removed", 1)}});
}

} // namespace kestrune
