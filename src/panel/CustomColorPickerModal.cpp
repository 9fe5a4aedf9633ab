/*
 * Draws the colour card and turns its input into calls on the one ColorPickerModel that the card
 * owns. Swatches, wheel and bars send clicks and drags to that model, and its changed signal
 * repaints the swatches and the wheel and refreshes the bars through showModel(). The unchanging
 * parts of swatches and wheel are drawn from cached layers, with the highlight and the knob
 * painted over them. The panel model decides which colour is edited and where the card stands. The
 * model's appeared() runs in the card's constructor and its disappeared() in the destructor, so
 * the card's lifetime brackets one editing session.
 */
#include "panel/CustomColorPickerModal.h"

#include "panel/ButtonAssignPanelModel.h"
#include "panel/PanelLayout.h"

#include "model/HexColor.h"
#include "paint/Animation.h"
#include "paint/Fonts.h"
#include "paint/Gradients.h"
#include "paint/Images.h"
#include "paint/LayerCache.h"
#include "paint/NeonOutline.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/Symbols.h"
#include "paint/TextLayout.h"
#include "widgets/controls/BarSlider.h"
#include "widgets/controls/ControlPalette.h"
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/ScrollArea.h"
#include "widgets/controls/TextLabel.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace kestrune {

using namespace paint;
using controls::BarSlider;
using controls::FlatButton;
using PresetType = ColorPickerModel::PresetType;

namespace {

// Distance from the card's edge to its content. The swatch widget brings its own inset of 6, so
// the column's margin is only 12 - 6 = 6 and the rows below add the inset themselves.
constexpr double cardPadding = 12;
constexpr double checkerSquare = 6;

void drawCheckerboardPattern(QPainter& p, const QRectF& r)
{
    drawCheckerboard(p, r, checkerSquare, withOpacity(Qt::gray, 0.4), Qt::white);
}

// All components run from 0 to 1, hue included; QColor gives an invalid colour for values outside
// that range.
QColor hsb(double h, double s, double b, double a = 1)
{
    return QColor::fromHsvF(float(h), float(s), float(b), float(a));
}

// The shadow keeps a white letter readable on a pale swatch; the black letter on white is drawn
// without it.
TextStyle swatchLetter(const QColor& color, bool shadow)
{
    TextStyle style(paint::font(FontDesign::Default, 14, FontWeight::Bold), color, Qt::AlignCenter);
    if (shadow) {
        Shadow s;
        s.color = withOpacity(Qt::black, 0.6);
        s.radius = 1;
        s.offset = {0, 1};
        style.shadows.push_back(s);
    }
    return style;
}

} // namespace

// ---- swatches -------------------------------------------------------------------

ColorSwatchRows::ColorSwatchRows(ColorPickerModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , clock_(systemMonotonicClock())
    , blink_(clock_)
{
    // Single shot, because each paint works out when the next blink frame is due and starts the
    // timer again. Without a highlight no paint starts it, and the blinking ends by itself.
    blinkTimer_.setSingleShot(true);
    connect(&blinkTimer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&model_, &ColorPickerModel::changed, this, qOverload<>(&QWidget::update));
}

// The height is 2 * 36 + 8 + 2 * 6 = 92; the width is only a hint, as the rows stretch with the
// card.
QSize ColorSwatchRows::sizeHint() const { return QSize(200, int(2 * swatchHeight + spacing + 2 * inset)); }

// Painting, the outline and hit testing all take their geometry from here, so they cannot drift
// apart. At a width of 332, ten top swatches are (332 - 12 - 72) / 10 = 24.8 wide and the six user
// slots (332 - 12 - 40) / 6, about 46.7; the user row starts at y = 6 + 36 + 8 = 50.
QRectF ColorSwatchRows::swatchRect(PresetType row, int index) const
{
    const int n = row == PresetType::top ? int(ColorPickerModel::topPresets().size()) : 6;
    const double width = (this->width() - 2 * inset - spacing * (n - 1)) / n;
    const double y = inset + (row == PresetType::top ? 0 : swatchHeight + spacing);
    return QRectF(inset + index * (width + spacing), y, width, swatchHeight);
}

void ColorSwatchRows::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The faces change only with the user presets and the width; a wheel
    // drag redraws the card on every move.
    const LayerKey key = LayerKey::of(QStringLiteral("colorPicker.swatches"), model_.userPresets().join(u','), width());
    // Anything else that paintFaces() comes to depend on must join the key, or an outdated picture
    // stays on screen.
    drawCachedLayer(p, key, QRectF(rect()), [this](QPainter& p) { paintFaces(p); });
    const auto type = model_.selectedPresetType();
    const auto index = model_.selectedPresetIndex();
    // Set before the early return, so that losing the highlight also switches the blink off.
    blink_.setActive(type && index);
    if (!type || !index)
        return;
    // A newly highlighted swatch starts lit.
    blink_.restartOnChange(QString::number(int(*type)) + u'_' + QString::number(*index));
    NeonOutlineStyle style;
    style.cornerRadius = 8;
    style.padding = -3;
    style.lineWidth = 3;
    style.shadowRadius = 4;
    p.setRenderHint(QPainter::Antialiasing);
    drawNeonOutline(p, swatchRect(*type, *index), style, blink_.strength());
    // Seconds become milliseconds rounded up, so the timer does not ask for a repaint before the
    // frame is due: 0.0123 s gives 13 ms. A time already past gives 1 ms, and kNoFrame leaves the
    // timer alone.
    const double wait = blink_.nextFrameTime() - clock_();
    if (wait < kNoFrame)
        blinkTimer_.start(std::max(1, int(std::ceil(wait * 1000))));
}

// Paints what goes into the cached layer, so it must not read the selection or the blink state.
void ColorSwatchRows::paintFaces(QPainter& p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    const QColor outline = withOpacity(Qt::white, 0.2);
    // The outline is stroked after the clip is lifted; it is centred on the shape's edge, and the
    // clip would cut away its outer half.
    auto face = [&](const QRectF& r, auto&& fill) {
        const QPainterPath shape = continuousRoundedRect(r, 6);
        p.save();
        p.setClipPath(shape, Qt::IntersectClip);
        fill(r);
        p.restore();
        p.strokePath(shape, makePen(outline, 1));
    };
    const auto& top = ColorPickerModel::topPresets();
    for (int i = 0; i < top.size(); ++i) {
        const QString hex = QString::fromLatin1(top[i].hex);
        face(swatchRect(PresetType::top, i), [&](const QRectF& r) {
            // The "clear" preset shows the bare checkerboard and, unlike a user slot holding
            // "clear", no letter.
            if (hex == u"clear")
                return drawCheckerboardPattern(p, r);
            p.fillRect(r, colorFromHex(hex).value_or(QColor(Qt::transparent)));
            drawLine(p, r, QString::fromLatin1(top[i].id), swatchLetter(Qt::white, true));
        });
    }
    const QStringList& users = model_.userPresets();
    // Six slots are painted whatever the length of the list; a slot without a stored colour
    // appears black.
    for (int i = 0; i < 6; ++i) {
        const QString hex = i < users.size() ? users[i] : QStringLiteral("#000000");
        const QColor colour = colorFromHex(hex).value_or(QColor(Qt::black));
        // Only full white counts as light. A near white such as "#FFFFF0" keeps the white letter
        // and relies on its shadow.
        const bool light = colour == QColor(Qt::white) || hex.toLower() == u"#ffffff";
        face(swatchRect(PresetType::user, i), [&](const QRectF& r) {
            if (hex == u"clear")
                drawCheckerboardPattern(p, r);
            else
                p.fillRect(r, colour);
            drawLine(p, r, ColorPickerModel::userSlotLetter(i),
                     swatchLetter(light ? QColor(Qt::black) : QColor(Qt::white), !light));
            // The pencil badge in the bottom-right corner.
            constexpr double d = 9 + 2 * 3;
            const QRectF badge(r.right() - d + 1, r.bottom() - d + 1, d, d);
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(Qt::black, 0.8));
            p.drawEllipse(badge);
            drawSymbol(p, QStringLiteral("pencil"), badge.center(), 9, withOpacity(Qt::white, 0.7), FontWeight::Bold);
        });
    }
}

// Only the place of the release counts, and one in a gap does nothing. Slots are offered by
// position, so selectUserPreset() can receive an index past the end of a short preset list.
void ColorSwatchRows::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    for (int i = 0; i < ColorPickerModel::topPresets().size(); ++i)
        if (swatchRect(PresetType::top, i).contains(at))
            return model_.selectTopPreset(i);
    for (int i = 0; i < 6; ++i)
        if (swatchRect(PresetType::user, i).contains(at))
            return model_.selectUserPreset(i);
}

// ---- wheel ---------------------------------------------------------------------

ColorWheel::ColorWheel(ColorPickerModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setFixedSize(sizeHint());
    connect(&model_, &ColorPickerModel::changed, this, qOverload<>(&QWidget::update));
}

QSize ColorWheel::sizeHint() const { return QSize(int(ColorPickerModel::wheelSize), int(ColorPickerModel::wheelSize)); }

// Two fills make the disc: a ring of fully saturated hues, then a grey of the same brightness that
// is opaque in the centre and fades out at the rim. Saturation therefore grows from 0 in the
// middle to 1 at the edge.
void ColorWheel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const double size = ColorPickerModel::wheelSize;
    const QRectF disc(0, 0, size, size);
    const double b = model_.brightness();
    // The disc depends on the brightness only.
    drawCachedLayer(p, LayerKey::of(QStringLiteral("colorPicker.wheel"), size, b), disc, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        GradientStops hues;
        // Hue 0 and hue 1 are the same red, so the ring closes without a seam.
        for (double h : {0.0, 0.16, 0.33, 0.5, 0.66, 0.83, 1.0})
            hues.emplace_back(h, hsb(h, 1, b));
        QPainterPath circle;
        circle.addEllipse(disc);
        p.fillPath(circle, conicalGradient(disc.center(), 0, hues));
        const QColor grey = QColor::fromRgbF(float(b), float(b), float(b));
        p.fillPath(circle, radialGradient(disc, {0.5, 0.5}, 0, size / 2, {{0, grey}, {1, withOpacity(grey, 0)}}));
    });
    p.setRenderHint(QPainter::Antialiasing);
    // The knob is painted outside the cached layer, so a drag at constant brightness reuses the
    // disc. Its ring is white up to a brightness of 0.5 and black above, to stand out from the
    // disc.
    const QPointF knob = disc.center() + wheelKnobOffset(model_.hue(), model_.saturation(), size);
    p.setBrush(Qt::NoBrush);
    p.setPen(makePen(b <= 0.5 ? QColor(Qt::white) : QColor(Qt::black), 2));
    p.drawEllipse(knob, 6, 6);
}

void ColorWheel::mousePressEvent(QMouseEvent* event) { model_.handleWheelDrag(event->position()); }

// While the button is held Qt keeps sending moves to this widget, so the position can be negative
// or larger than the disc, and the model has to cope with that.
void ColorWheel::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        model_.handleWheelDrag(event->position());
}

// ---- the card ----------------------------------------------------------------------

CustomColorPickerModal::CustomColorPickerModal(ButtonAssignPanelModel& panel, QWidget* layer)
    : QWidget(layer)
    , panel_(panel)
    , model_(panel)
    , shownInitial_(panel.initialColorForPicker())
    , shownMode_(panel.colorPickerMode())
{
    scroll_ = new controls::ScrollArea(this);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    const int edge = int(cardPadding - ColorSwatchRows::inset);
    column->setContentsMargins(edge, edge, edge, int(cardPadding));
    column->setSpacing(16);
    swatches_ = new ColorSwatchRows(model_, content);
    column->addWidget(swatches_);
    // A box layout has one spacing for all its items, so this holds for the whole column. With the
    // inset of 6 below the swatches, 10 more makes a visible gap of 16.
    column->setSpacing(16 - int(ColorSwatchRows::inset));

    // An empty widget that only reserves the line's height; paintEvent() of the card draws the
    // line itself.
    auto* divider = new QWidget(content);
    divider->setFixedHeight(1);
    divider->setAttribute(Qt::WA_StyledBackground, false);
    column->addWidget(divider);
    // Below the divider there is no inset to count on, so 6 is added to the spacing of 10 to reach
    // 16 again.
    column->addSpacing(int(ColorSwatchRows::inset));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(int(ColorSwatchRows::inset), 0, int(ColorSwatchRows::inset), 0);
    row->setSpacing(20);
    wheel_ = new ColorWheel(model_, content);
    row->addWidget(wheel_);
    auto* bars = new QHBoxLayout;
    bars->setSpacing(24);
    // Builds a labelled vertical bar from 0 to 1. It is 16 shorter than the wheel, which leaves
    // room for the label above it.
    auto bar = [&](const char* label) {
        auto* col = new QVBoxLayout;
        col->setSpacing(6);
        col->addWidget(new controls::TextLabel(QString::fromLatin1(label),
                                               paint::font(FontDesign::Default, 10, FontWeight::Bold),
                                               controls::ControlPalette::grey(), content),
                       0, Qt::AlignHCenter);
        auto* slider = new BarSlider(Qt::Vertical, content);
        slider->setRange(0, 1);
        slider->setSliderStyle(BarSlider::Style::colorBar());
        slider->setFixedSize(16, int(ColorPickerModel::wheelSize - 16));
        col->addWidget(slider, 0, Qt::AlignHCenter);
        col->addStretch(1);
        bars->addLayout(col);
        return slider;
    };
    brightness_ = bar("B");
    opacity_ = bar("O");
    row->addLayout(bars);
    row->addStretch(1);
    column->addLayout(row);

    FlatButton::Style closeStyle = FlatButton::Style::filled(withOpacity(Qt::white, 0.15), Qt::white);
    closeStyle.border = PanelStyle::defaultBorderColor();
    closeStyle.font = paint::font(FontDesign::Default, 13, FontWeight::Bold);
    closeStyle.padding = {8, 8, 8, 8};
    close_ = new FlatButton(QStringLiteral("Close"), closeStyle, content);
    close_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* closeRow = new QHBoxLayout;
    // The column's margin of 6 plus 6 + 4 here puts the button 16 in from the card's sides.
    closeRow->setContentsMargins(int(ColorSwatchRows::inset) + 4, 0, int(ColorSwatchRows::inset) + 4, 0);
    closeRow->addWidget(close_);
    column->addLayout(closeRow);
    scroll_->setWidget(content);

    // Both track painters read the model at paint time, so the gradients follow the wheel. They
    // run from the bottom (0) to the top (1).
    brightness_->setTrackPainter([this](QPainter& p, const QRectF& track) {
        p.fillRect(track, linearGradient(track, {0.5, 1}, {0.5, 0},
                                         {{0, Qt::black}, {1, hsb(model_.hue(), model_.saturation(), 1)}}));
    });
    opacity_->setTrackPainter([this](QPainter& p, const QRectF& track) {
        drawCheckerboardPattern(p, track);
        const QColor c = hsb(model_.hue(), model_.saturation(), model_.brightness());
        p.fillRect(track, linearGradient(track, {0.5, 1}, {0.5, 0}, {{0, withOpacity(c, 0)}, {1, c}}));
    });
    connect(brightness_, &BarSlider::valueEdited, &model_, &ColorPickerModel::setBrightnessByUser);
    connect(opacity_, &BarSlider::valueEdited, &model_, &ColorPickerModel::setOpacityByUser);
    connect(close_, &FlatButton::clicked, &model_, &ColorPickerModel::closePicker);
    connect(&model_, &ColorPickerModel::changed, this, &CustomColorPickerModal::showModel);
    // The panel redrawing the card with another colour to edit starts it anew.
    connect(&panel_, &ButtonAssignPanelModel::colorPickerChanged, this, [this] {
        // The signal may come without a change of colour or mode; reloading then would throw away
        // the selection being edited.
        if (panel_.initialColorForPicker() == shownInitial_ && panel_.colorPickerMode() == shownMode_)
            return;
        // Remembered before loading, so that a repeat of the signal during the load finds nothing
        // new and returns.
        shownInitial_ = panel_.initialColorForPicker();
        shownMode_ = panel_.colorPickerMode();
        model_.loadInitialSelection();
    });
    connect(&panel_, &ButtonAssignPanelModel::anchorsChanged, this, &CustomColorPickerModal::place);
    layer->installEventFilter(this);

    // Comes after the connections and before the first showModel(), so the bars start from the
    // values the model has loaded.
    model_.appeared();
    showModel();
    place();
}

// The child widgets are still alive here. The model is destroyed next as a member, and the
// children only later by QWidget, so their destructors must not use their reference to it.
CustomColorPickerModal::~CustomColorPickerModal() { model_.disappeared(); }

// The explicit updates are needed because the tracks depend on more than the bar's own value: a
// wheel drag changes the hue, and with it the gradients, while brightness and opacity stay the
// same.
void CustomColorPickerModal::showModel()
{
    brightness_->setValue(model_.brightness());
    opacity_->setValue(model_.opacity());
    brightness_->update();
    opacity_->update();
}

// Runs again whenever the anchors move or the layer is resized. The widget takes the drawn height,
// not the frame's, and its rectangle is rounded outwards to whole pixels: x = 10.4 with width 300
// covers 10 to 311.
void CustomColorPickerModal::place()
{
    placement_ = pickerFrame(QSizeF(parentWidget()->size()), panel_.anchorRect(PanelAnchor::ColorPicker));
    const QRectF frame = placement_.frame;
    setGeometry(QRectF(frame.x(), frame.y(), frame.width(), placement_.drawnHeight).toAlignedRect());
    scroll_->setGeometry(rect());
    scroll_->setIndicatorVisible(placement_.scrolls);
}

bool CustomColorPickerModal::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    // The resize is only observed; the layer still handles it itself.
    return QWidget::eventFilter(watched, event);
}

void CustomColorPickerModal::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel so that the outline, 1 wide, lies fully inside the widget.
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8);
    p.fillPath(shape, withOpacity(Qt::black, 0.85));
    p.strokePath(shape, makePen(withOpacity(Qt::white, 0.2), 1));
    // The divider under the swatches.
    const QPoint d = swatches_->mapTo(this, QPoint(0, swatches_->height()));
    // The same 10 as the column's spacing in the constructor; change both together, or the line
    // leaves the place reserved for it.
    const double y = d.y() + 16 - ColorSwatchRows::inset;
    p.fillRect(QRectF(cardPadding, y, width() - 2 * cardPadding, 1), withOpacity(Qt::white, 0.1));
}

// The layer becomes the card's parent and so owns it.
QWidget* makeCustomColorPicker(PanelPartContext& context, QWidget* layer)
{
    return new CustomColorPickerModal(context.model, layer);
}

} // namespace kestrune
