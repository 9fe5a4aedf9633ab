#pragma once
#include "model/ButtonConfig.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestrune {

class ButtonAssignPanelModel;
enum class ColorEditMode;

// The PAD's colour field a colour edit mode edits, and its preset id field.
using ColorField = std::optional<QString> ButtonConfig::*;
ColorField colorField(ColorEditMode mode);
ColorField presetIdField(ColorEditMode mode);

// Where the colour card goes in the panel area: under the control that
// opened it when 322 points fit above the footer's strip, else above it.
struct PickerPlacement {
    QRectF frame;       // x 0, the panel's width, the height the card may take
    double drawnHeight; // at most 322
    bool scrolls;       // the card is shorter than its content
};
PickerPlacement pickerFrame(const QSizeF& area, const QRectF& trigger);

// The colour text of an sRGB colour with an opacity: "#RRGGBB" at opacity
// 1, "#RRGGBBAA" below it (even when the alpha rounds to FF).
QString hexString(const QColor& color, double opacity);

// The wheel's hue (0 at 3 o'clock, a quarter turn at 6) and saturation (1
// on and beyond the rim) of a point of a wheel of that diameter.
struct HueSaturation {
    double hue = 0;
    double saturation = 0;
};
HueSaturation wheelHueSaturation(QPointF point, double diameter);
// Where the knob of a hue and saturation sits, from the wheel's centre.
QPointF wheelKnobOffset(double hue, double saturation, double diameter);

// The colour picker's state on the panel: the working colour as hue,
// saturation, brightness and opacity, the highlighted preset and the six
// user presets. It edits the PAD field the panel's colour edit mode names,
// with its preset id; each commit writes the colour text and queues one
// applyDraft. Only the user's moves of the wheel and the bars commit:
// loading and the presets set the bars without writing anything back, so
// opening the card never changes a PAD. Main thread.
class ColorPickerModel : public QObject {
    Q_OBJECT
public:
    enum class PresetType { top, user };
    struct TopPreset {
        const char* id;
        const char* hex;
    };
    static const QList<TopPreset>& topPresets();
    static const QStringList& defaultUserColors();
    static QString userSlotId(int slot); // "81" to "86"
    static QString userSlotLetter(int slot); // "A" to "F"
    static constexpr const char* userDefaultsKey = "CustomColorUserPresets";
    static constexpr double wheelSize = 140;

    explicit ColorPickerModel(ButtonAssignPanelModel& panel, QObject* parent = nullptr);

    // The edited field and its preset id, by the panel's colour edit mode.
    std::optional<QString> selection() const;
    std::optional<QString> selectionId() const;

    double hue() const { return hue_; }
    double saturation() const { return saturation_; }
    double brightness() const { return brightness_; }
    double opacity() const { return opacity_; }
    QColor tempColor() const { return tempColor_; }
    std::optional<PresetType> selectedPresetType() const { return presetType_; }
    std::optional<int> selectedPresetIndex() const { return presetIndex_; }
    const QStringList& userPresets() const { return userPresets_; }

    // The card came on screen: user presets, then the initial selection.
    void appeared();
    // The card went: the user presets are stored.
    void disappeared();
    void loadInitialSelection();
    void loadUserPresets();
    void saveUserPresets();

    // The user's moves.
    void handleWheelDrag(QPointF point, double diameter = wheelSize);
    void setBrightnessByUser(double value);
    void setOpacityByUser(double value);
    void selectTopPreset(int index);
    void selectUserPreset(int slot);
    // "Close".
    void closePicker();

    // The hex text of the working colour.
    QString hexString() const;

signals:
    void changed();

private:
    void syncFromColor(const QColor& color);
    void updateColorFromHSB();
    // A bar moved by the user: the only way brightness and opacity commit.
    void setBarByUser(double& bar, double value);
    void commitColor();
    void writeSelection(const QString& text, const std::optional<QString>& id);
    void queueApplyDraft();

    ButtonAssignPanelModel& panel_;
    QColor tempColor_ = Qt::white;
    double opacity_ = 1;
    double hue_ = 0;
    double saturation_ = 0;
    double brightness_ = 1;
    std::optional<PresetType> presetType_;
    std::optional<int> presetIndex_;
    QStringList userPresets_;
};

} // namespace kestrune
