#pragma once
#include "panel/PanelParts.h"
#include "panel/TriggerTargetEditor.h"

#include <QWidget>

namespace kestrune {

namespace controls {
class FlatButton;
class TextField;
} // namespace controls

// The TRIGGER block of the panel's FUNCTION section: "Get Browser Tab",
// "Captured Apps" and "Select File" side by side, and under them the target
// field, which takes typed, committed and dropped targets.
class TriggerTargetSection : public QWidget {
    Q_OBJECT
public:
    TriggerTargetSection(PanelPartContext& context, QWidget* parent = nullptr);

    TriggerTargetEditor& editor() { return editor_; }
    controls::FlatButton* browserTabButton() const { return buttons_[0]; }
    controls::FlatButton* capturedAppsButton() const { return buttons_[1]; }
    controls::FlatButton* selectFileButton() const { return buttons_[2]; }
    controls::TextField* targetField() const { return field_; }

    static constexpr double rowHeight = 28;

private:
    void draftChanged();

    ButtonAssignPanelModel& model_;
    TriggerTargetEditor editor_;
    controls::FlatButton* buttons_[3] {};
    controls::TextField* field_ = nullptr;
    QString shownURL_;
};

QWidget* makeTriggerTargetSection(PanelPartContext& context, QWidget* parent);

} // namespace kestrune
