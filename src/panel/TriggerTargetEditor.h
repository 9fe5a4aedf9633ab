#pragma once
#include "panel/ButtonAssignPanelModel.h"

#include <QObject>
#include <QString>
#include <QUrl>

class QMimeData;
class QWindow;

namespace kestrune {

// The TRIGGER editor's operations on the panel's draft: the target typed,
// committed with Return, dropped on the field or chosen in the file panel,
// each writing `actionURL`, `targetApp` and a missing `label`, following the
// mode to the target and asking for icon suggestions where the user expects
// them. Main thread; the section view forwards its controls here.
class TriggerTargetEditor : public QObject {
    Q_OBJECT
public:
    explicit TriggerTargetEditor(ButtonAssignPanelModel& panel, QObject* parent = nullptr);

    ButtonAssignPanelModel& panel() const { return panel_; }

    // The field's own edit: the text as typed becomes the action URL. A
    // keystroke leaves the mode until the editing ends; a paste of several
    // characters follows it at once.
    void setTargetText(const QString& text);
    // Return in the field.
    void commitTargetText();
    // A drop on the field: true when it is taken; the URL is applied on the
    // next turn of the main loop.
    bool acceptTargetDrop(const QMimeData& data);
    void applyDroppedTarget(const QUrl& url);
    // "Select File": one file or folder, on the given window or the focused
    // or editor window.
    void chooseTargetFile(QWindow* window = nullptr);
    void applyChosenTarget(const QString& path);
    // Every change of the draft's action URL while the editor is shown.
    void targetTextChanged(const QString& newText);

private:
    void followMode();

    ButtonAssignPanelModel& panel_;
    bool typing_ = false;
};

} // namespace kestrune
