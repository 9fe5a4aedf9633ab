#pragma once
#include "editor/EditorModel.h"

#include <QWidget>
#include <functional>

namespace kestrune {

class ConfigManager;
class MultipeerHostManager;

namespace controls {
class FlatButton;
class TextField;
} // namespace controls

// What the assign panel of the selected PAD is given: the editor's model
// (the draft's binding, the panel's fields, applyDraft, savePadDraft, the
// undo list) and the two managers.
struct AssignPanelContext {
    EditorModel& model;
    MultipeerHostManager* hostManager = nullptr;
    ConfigManager& configManager;
};
// Makes the panel shown in the editor's column while a PAD is selected.
using AssignPanelFactory = std::function<QWidget*(const AssignPanelContext& context, QWidget* parent)>;

// The plain panel the editor shows until the real one is registered: the
// label, emoji and action of the draft, Apply (save) and Cancel (revert).
class AssignPanelStandIn : public QWidget {
    Q_OBJECT
public:
    AssignPanelStandIn(EditorModel& model, QWidget* parent = nullptr);

    controls::TextField* labelField() const { return label_; }
    controls::TextField* emojiField() const { return emoji_; }
    controls::TextField* actionField() const { return action_; }
    controls::FlatButton* applyButton() const { return apply_; }
    controls::FlatButton* cancelButton() const { return cancel_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showDraft();
    void editDraft();
    void noteFocus();

    EditorModel& model_;
    controls::TextField* label_;
    controls::TextField* emoji_;
    controls::TextField* action_;
    controls::FlatButton* apply_;
    controls::FlatButton* cancel_;
};

} // namespace kestrune
