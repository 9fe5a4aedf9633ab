#pragma once
#include "pickers/CatalogueDrawerView.h"
#include "pickers/ControlDrawerModel.h"

#include <QPointer>

namespace kestrune {

namespace controls {
class MenuPicker;
class SegmentedControl;
} // namespace controls

// The shortcut and macro editor the CUSTOM category shows: its view and
// the save that Apply runs before the drawer closes.
struct ControlCustomEditor {
    QWidget* view = nullptr;
    std::function<void()> saveMacro;
};
// Makes the editor on the drawer's draft, as a child of parent; made anew
// each time the category is shown, so it reads its script from the draft
// again and a recording starts fresh.
using ControlCustomEditorFactory = std::function<ControlCustomEditor(const DrawerDraft& draft, QWidget* parent)>;

// The CONTROL drawer: the display menu or the scroll knob's axis,
// direction and speed above the catalogue's categories and options; a
// click on an option writes it into the draft and the drawer stays open.
// In the CUSTOM category the shortcut editor takes the option column and
// "Apply" saves it, then closes.
class ControlDrawerOverlay : public CatalogueDrawerView {
    Q_OBJECT
public:
    ControlDrawerOverlay(DrawerDraft draft, const Frame& frame, QWidget* layer,
                         ControlCustomEditorFactory customEditor = {},
                         ControlDrawerModel::ScreenCount screens = {});

    ControlDrawerModel& model() { return model_; }
    // The panel's draft changed.
    void draftChanged() { model_.draftChanged(); }

    controls::MenuPicker* displayMenu() const { return display_; }
    controls::SegmentedControl* axisSegments() const { return axis_; }
    controls::SegmentedControl* directionSegments() const { return direction_; }
    controls::MenuPicker* dpiMenu() const { return dpi_; }
    controls::FlatButton* closeButton() const { return close_; }
    controls::FlatButton* applyButton() const { return apply_; }
    // The embedded editor's view while CUSTOM is shown; null otherwise.
    QWidget* customEditor() const { return customView_; }

    double contentHeight() const override { return model_.contentHeight(); }

private:
    void refresh();
    void refreshBar();
    void refreshCustom();
    void refreshDisplayMenu();
    void apply();

    DrawerDraft draft_;
    ControlCustomEditorFactory makeCustom_;
    ControlDrawerModel model_;
    controls::MenuPicker* display_ = nullptr;
    controls::SegmentedControl* axis_ = nullptr;
    controls::SegmentedControl* direction_ = nullptr;
    controls::MenuPicker* dpi_ = nullptr;
    controls::FlatButton* close_ = nullptr;
    controls::FlatButton* apply_ = nullptr;
    QPointer<QWidget> customView_;
    std::function<void()> saveMacro_;
    QPointer<QWidget> notice_;
};

} // namespace kestrune
