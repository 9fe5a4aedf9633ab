#pragma once
#include "model/ButtonConfig.h"
#include "panel/MacroEditorModel.h"

#include <QColor>
#include <QRectF>
#include <QWidget>
#include <functional>

namespace kestrune {

namespace controls {
class FlatButton;
class TextArea;
class TextField;
} // namespace controls

// Where the shortcut and macro editor's parts sit for a width: the record
// button, the "Add Macro ?" card (empty while it is hidden) with its wait
// row and answers, and the script block.
struct ShortcutCustomUILayout {
    static constexpr double inset = 4;
    static constexpr double spacing = 8;
    static constexpr double minimumScriptHeight = 120;

    QRectF recordButton;
    QRectF promptCard, promptTitle, waitLabel, waitField, msecLabel, noButton, yesButton;
    QRectF scriptTitle, trashButton, scriptArea, holdHelp, turboHelp;
    double height = 0;

    // height: what the editor is given; the script area takes what is left
    // over its least height. The record button and the help lines are as
    // tall as their texts need at the width; the prompt's answers stand one
    // above the other when the card is too narrow for them side by side.
    static ShortcutCustomUILayout compute(double width, bool prompt, double height = 0, bool recording = false);
};

// The shortcut and macro editor the CONTROL drawer shows in its
// custom-shortcut category: the record button, the wait prompt after each
// recorded key, and the script, which the drawer's Apply stores in the PAD
// draft as a custom macro. Made anew each time the category is shown; it
// reads its script from the draft when it comes on screen, and a recording
// ends when it is hidden or destroyed.
class ShortcutCustomUI : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::function<ButtonConfig()> binding;                 // the drawer's PAD draft
        std::function<void(const ButtonConfig&)> writeBinding; // replaces it
        std::function<void()> applyDraft;                      // after each save
        QColor accentRed = QColor(255, 45, 85);                // the idle record button
        std::function<void(const QString&)> statusMessage;     // the store's status line
    };

    explicit ShortcutCustomUI(Inputs inputs, QWidget* parent = nullptr,
                              GlobalMacroRecorder& recorder = GlobalMacroRecorder::shared());
    ~ShortcutCustomUI() override;

    MacroEditorModel& model() { return model_; }

    // The drawer's save request (its Apply): raised, the script is saved at
    // once and the request falls back to false before this returns.
    bool triggerSaveMacro() const { return model_.triggerSaveMacro(); }
    void setTriggerSaveMacro(bool raised) { model_.setTriggerSaveMacro(raised); }

    ShortcutCustomUILayout currentLayout() const;

    controls::FlatButton* recordButton() const { return record_; }
    controls::TextField* waitField() const { return wait_; }
    controls::FlatButton* noButton() const { return no_; }
    controls::FlatButton* yesButton() const { return yes_; }
    controls::FlatButton* trashButton() const { return trash_; }
    controls::TextArea* scriptArea() const { return script_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void triggerSaveMacroChanged(bool raised);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void layOut();

    Inputs inputs_;
    MacroEditorModel model_;
    controls::FlatButton* record_ = nullptr;
    controls::TextField* wait_ = nullptr;
    controls::FlatButton* no_ = nullptr;
    controls::FlatButton* yes_ = nullptr;
    controls::FlatButton* trash_ = nullptr;
    controls::TextArea* script_ = nullptr;
    bool promptShown_ = false;
    bool recordingShown_ = false;
};

} // namespace kestrune
