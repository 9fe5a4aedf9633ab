/*
 * Turns wheel, bar and preset moves into colour text on the PAD draft, and places the card that
 * shows them. A move sets hue, saturation, brightness and opacity, from which the working colour
 * follows; a preset goes the other way, from its text to the working colour and then to the bars.
 * Both end in commitColor, except the "clear" preset, which writes its own text. The colour edit
 * mode of the panel is read anew at each access, so it must be set before the card loads. User
 * presets are edited in memory and stored when the card goes.
 */
#include "panel/ColorPickerModel.h"

#include "panel/ButtonAssignPanelModel.h"

#include "core/Settings.h"
#include "model/HexColor.h"

#include <QPointer>
#include <QSettings>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrune {

namespace {

constexpr double cardHeight = 322;

} // namespace

// The font mode edits iconColor, and leaves the switch by break so that the function returns a
// field for any value.
ColorField colorField(ColorEditMode mode)
{
    switch (mode) {
    case ColorEditMode::background:
        return &ButtonConfig::fillColor;
    case ColorEditMode::border:
        return &ButtonConfig::borderColor;
    case ColorEditMode::font:
        break;
    }
    return &ButtonConfig::iconColor;
}

ColorField presetIdField(ColorEditMode mode)
{
    switch (mode) {
    case ColorEditMode::background:
        return &ButtonConfig::presetFillId;
    case ColorEditMode::border:
        return &ButtonConfig::presetBorderId;
    case ColorEditMode::font:
        break;
    }
    return &ButtonConfig::presetIconId;
}

// In an area 900 high the strip takes 108, so the limit is 792. A control from 300 to 340 gives y
// 345 and, as 345 + 322 fits, a height of 447 of which 322 is drawn. A control from 600 to 640
// does not fit, so the card goes above it, at 273 with a height of 322. If the space above is
// short, y stops at 35 and the card scrolls.
PickerPlacement pickerFrame(const QSizeF& area, const QRectF& trigger)
{
    const double w = area.width(), h = area.height();
    const double limit = h - std::max(0.12 * h, 80.0);
    double y = trigger.bottom() + 5;
    double height;
    if (limit >= y + cardHeight) {
        height = limit - y;
    } else {
        y = std::max(trigger.top() - 5 - cardHeight, 35.0);
        height = trigger.top() - 5 - y;
    }
    height = std::max(height, 100.0);
    return {QRectF(0, y, w, height), std::min(height, cardHeight), height < cardHeight};
}

// An invalid colour gives white without its opacity. The alpha of the colour itself is ignored;
// only the opacity argument counts, so 0.5 becomes 127.5, rounds to 128 and ends the text with 80.
QString hexString(const QColor& color, double opacity)
{
    const QColor rgb = color.toRgb();
    if (!rgb.isValid())
        return QStringLiteral("#FFFFFF");
    auto byte = [](double v) { return long(std::lround(float(v * 255))); };
    const long r = byte(rgb.redF()), g = byte(rgb.greenF()), b = byte(rgb.blueF());
    if (opacity < 1)
        return QString::asprintf("#%02lX%02lX%02lX%02lX", r, g, b, byte(opacity));
    return QString::asprintf("#%02lX%02lX%02lX", r, g, b);
}

// The y axis points down, so angles grow clockwise. With diameter 140, the point (70, 35) has dy
// -35 and angle -π/2, which a full turn lifts to 3π/2: hue 0.75, saturation 0.5. The diameter must
// be above zero, as its half is the divisor.
HueSaturation wheelHueSaturation(QPointF point, double diameter)
{
    const double r = diameter / 2;
    const double dx = point.x() - r, dy = point.y() - r;
    HueSaturation hs;
    hs.saturation = std::min(std::hypot(dx, dy) / r, 1.0);
    double a = std::atan2(dy, dx);
    if (a < 0)
        a += 2 * std::numbers::pi;
    hs.hue = a / (2 * std::numbers::pi);
    return hs;
}

// The inverse of wheelHueSaturation inside the rim: hue 0.75 and saturation 0.5 at diameter 140
// give (0, -35).
QPointF wheelKnobOffset(double hue, double saturation, double diameter)
{
    const double d = diameter / 2 * saturation;
    const double a = 2 * std::numbers::pi * hue;
    return {d * std::cos(a), d * std::sin(a)};
}

// presetIndex_ is a position in this list, not an id: position 0 has id "99". The ids are stored
// on PADs, so reordering is harmless to them but changing an id is not.
const QList<ColorPickerModel::TopPreset>& ColorPickerModel::topPresets()
{
    static const QList<TopPreset> presets = {{"99", "clear"},   {"1", "#222222"}, {"2", "#33333333"}, {"3", "#FF3B30"},
                                             {"4", "#FF9500"},  {"5", "#34C759"}, {"6", "#32ADE6"},   {"7", "#007AFF"},
                                             {"8", "#AF52DE"},  {"9", "#FFCC00"}};
    return presets;
}

const QStringList& ColorPickerModel::defaultUserColors()
{
    static const QStringList colors = {"#007AFF", "#AF52DE", "#FF2D55", "#FF9500", "#FFCC00", "#34C759"};
    return colors;
}

// Slot 2 gives "83". The range keeps clear of the top presets' ids and of "0", which stands for no
// preset.
QString ColorPickerModel::userSlotId(int slot) { return QString::number(81 + slot); }

QString ColorPickerModel::userSlotLetter(int slot) { return QString(QChar(u'A' + slot)); }

ColorPickerModel::ColorPickerModel(ButtonAssignPanelModel& panel, QObject* parent)
    : QObject(parent)
    , panel_(panel)
{
}

std::optional<QString> ColorPickerModel::selection() const
{
    return panel_.binding().*colorField(panel_.colorPickerMode());
}

std::optional<QString> ColorPickerModel::selectionId() const
{
    return panel_.binding().*presetIdField(panel_.colorPickerMode());
}

// Text and id go in one write, and an unchanged draft is not written at all.
void ColorPickerModel::writeSelection(const QString& text, const std::optional<QString>& id)
{
    ButtonConfig pad = panel_.binding();
    pad.*colorField(panel_.colorPickerMode()) = text;
    pad.*presetIdField(panel_.colorPickerMode()) = id;
    if (pad != panel_.binding())
        panel_.writeBinding(pad);
}

void ColorPickerModel::queueApplyDraft()
{
    QMetaObject::invokeMethod(
        this, [self = QPointer<ColorPickerModel>(this)] {
            if (self)
                self->panel_.applyDraft();
        },
        Qt::QueuedConnection);
}

void ColorPickerModel::appeared()
{
    loadUserPresets();
    loadInitialSelection();
}

void ColorPickerModel::disappeared() { saveUserPresets(); }

// A missing id counts as "0", which matches no preset. Only top presets get their highlight back:
// a PAD with a user slot's id opens with none, so a wheel move then leaves the slot alone. Text
// that is neither "#" nor "clear" keeps the previous working colour.
void ColorPickerModel::loadInitialSelection()
{
    const std::optional<QString> colourText = panel_.initialColorForPicker() ? panel_.initialColorForPicker() : selection();
    const std::optional<QString> initialId = selectionId();
    const QString idText = initialId.value_or(QStringLiteral("0"));
    presetType_.reset();
    presetIndex_.reset();
    if (colourText && (colourText->startsWith(u'#') || *colourText == u"clear")) {
        if (const auto c = colorFromHex(*colourText)) {
            tempColor_ = *c;
            syncFromColor(*c);
        } else if (*colourText == u"clear") {
            syncFromColor(Qt::transparent);
        }
        const QList<TopPreset>& top = topPresets();
        for (int i = 0; i < top.size(); ++i)
            if (idText == QLatin1String(top[i].id)) {
                presetType_ = PresetType::top;
                presetIndex_ = i;
                break;
            }
    }
    emit changed();
}

void ColorPickerModel::loadUserPresets()
{
    const QVariant stored = Settings::shared().value(QString::fromLatin1(userDefaultsKey));
    QStringList list;
    bool texts = stored.typeId() == QMetaType::QStringList;
    if (stored.typeId() == QMetaType::QVariantList) {
        texts = true;
        for (const QVariant& v : stored.toList())
            texts = texts && v.typeId() == QMetaType::QString;
    }
    if (texts)
        list = stored.toStringList();
    // A list of five is completed with the sixth default colour; any other size but six falls back
    // to the defaults.
    if (texts && list.size() == 5)
        list << QStringLiteral("#34C759");
    userPresets_ = texts && list.size() == 6 ? list : defaultUserColors();
    emit changed();
}

void ColorPickerModel::saveUserPresets()
{
    QSettings& settings = Settings::shared();
    settings.setValue(QString::fromLatin1(userDefaultsKey), userPresets_);
    settings.sync();
}

void ColorPickerModel::syncFromColor(const QColor& color)
{
    // Transparent is black with alpha 0 and would put brightness at 0. It is set to 1 instead, so
    // the wheel still yields colours once the opacity is raised.
    if (color.alpha() == 0 && color == QColor(Qt::transparent)) {
        hue_ = 0;
        saturation_ = 0;
        brightness_ = 1;
        opacity_ = 0;
        return;
    }
    float h = 0, s = 0, v = 1, a = 1;
    color.toRgb().getHsvF(&h, &s, &v, &a);
    // Qt reports hue -1 for greys, which have none.
    hue_ = h < 0 ? 0 : h;
    saturation_ = s;
    brightness_ = v;
    opacity_ = a;
}

void ColorPickerModel::updateColorFromHSB()
{
    // The working colour stays opaque here; hexString adds opacity_ when the text is made.
    tempColor_ = QColor::fromHsvF(float(hue_), float(saturation_), float(brightness_), 1.0f);
    commitColor();
}

QString ColorPickerModel::hexString() const { return kestrune::hexString(tempColor_, opacity_); }

// Keeps the preset id already on the PAD, so callers that change the id must write it first. While
// a user preset is selected, its slot takes each committed colour too.
void ColorPickerModel::commitColor()
{
    const QString text = hexString();
    writeSelection(text, selectionId());
    if (presetType_ == PresetType::user && presetIndex_ && *presetIndex_ >= 0 && *presetIndex_ < userPresets_.size())
        userPresets_[*presetIndex_] = text;
    queueApplyDraft();
    emit changed();
}

void ColorPickerModel::handleWheelDrag(QPointF point, double diameter)
{
    const HueSaturation hs = wheelHueSaturation(point, diameter);
    saturation_ = hs.saturation;
    hue_ = hs.hue;
    if (presetType_ == PresetType::top) {
        presetType_.reset();
        presetIndex_.reset();
        // Only the id changes here. It must precede the commit, which would otherwise write the
        // top preset's id back with the new colour.
        writeSelection(selection().value_or(QString()), QStringLiteral("0"));
    }
    updateColorFromHSB();
}

void ColorPickerModel::setBarByUser(double& bar, double value)
{
    value = std::clamp(value, 0.0, 1.0);
    // A bar set to the value it already has, after clamping, commits nothing.
    if (value == bar)
        return;
    bar = value;
    updateColorFromHSB();
}

void ColorPickerModel::setBrightnessByUser(double value) { setBarByUser(brightness_, value); }

void ColorPickerModel::setOpacityByUser(double value) { setBarByUser(opacity_, value); }

void ColorPickerModel::selectTopPreset(int index)
{
    const QList<TopPreset>& top = topPresets();
    if (index < 0 || index >= top.size())
        return;
    presetType_ = PresetType::top;
    presetIndex_ = index;
    const QString id = QString::fromLatin1(top[index].id);
    const QString hex = QString::fromLatin1(top[index].hex);
    // Written as the word itself, since commitColor would turn it into hex digits.
    if (hex == u"clear") {
        writeSelection(hex, id);
        queueApplyDraft();
        syncFromColor(Qt::transparent);
        emit changed();
        return;
    }
    const auto c = colorFromHex(hex);
    if (!c) {
        emit changed();
        return;
    }
    tempColor_ = *c;
    // The id goes first because commitColor reads it back from the PAD.
    writeSelection(selection().value_or(QString()), id);
    syncFromColor(*c);
    commitColor();
}

void ColorPickerModel::selectUserPreset(int slot)
{
    if (slot < 0 || slot >= 6)
        return;
    presetType_ = PresetType::user;
    presetIndex_ = slot;
    // A slot with no entry or with unreadable text counts as black, and the commit below stores
    // the resulting text in the slot if it exists.
    const QString hex = slot < userPresets_.size() ? userPresets_[slot] : QStringLiteral("#000000");
    const QColor c = colorFromHex(hex).value_or(QColor(Qt::black));
    writeSelection(selection().value_or(QString()), userSlotId(slot));
    tempColor_ = c;
    syncFromColor(c);
    commitColor();
}

void ColorPickerModel::closePicker() { panel_.setDrawerOpen(PanelDrawer::ColorPicker, false, FlagAnimation::EaseOut); }

} // namespace kestrune
