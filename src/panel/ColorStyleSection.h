#pragma once
#include "panel/PanelParts.h"

#include <QWidget>
#include <array>

namespace kestrune {

namespace controls {
class FlatButton;
}

// COLOR & STYLE: the background, border and font colour buttons, which open
// the colour picker on their colour (another press while it is open
// rebinds it), and "Reset to Default". Every change of a PAD colour reaches
// the editor's draft at once.
class ColorStyleSection : public QWidget {
    Q_OBJECT
public:
    ColorStyleSection(PanelPartContext& context, QWidget* parent = nullptr);

    controls::FlatButton* colorButton(ColorEditMode mode) const { return buttons_[size_t(mode)]; }
    controls::FlatButton* resetButton() const { return reset_; }
    QWidget* colorRow() const { return row_; }

    // The button's press: the picker edits that colour from its current value.
    static void openPicker(ButtonAssignPanelModel& model, ColorEditMode mode);
    // "Reset to Default" on the draft.
    static void resetColors(ButtonAssignPanelModel& model);

private:
    void showAccent();
    void colorsMayHaveChanged();

    ButtonAssignPanelModel& model_;
    QWidget* row_;
    std::array<controls::FlatButton*, 3> buttons_ {};
    controls::FlatButton* reset_;
    std::array<std::optional<QString>, 3> seen_;
};

QWidget* makeColorStyleSection(PanelPartContext& context, QWidget* parent);

} // namespace kestrune
