#pragma once
#include "panel/PanelParts.h"
#include "panel/WorkspaceEditorModel.h"

#include <QWidget>

class QPlainTextEdit;

namespace kestrune {

namespace controls {
class FlatButton;
class TextLabel;
} // namespace controls

// The WORKSPACE editor's card: what a capture does, the capture and clear
// buttons, whether the PAD's layout file exists with its window count and
// time, and the windows it lists. It reads the file again whenever the PAD,
// a capture or a clear changes, and each time it comes on screen.
class WorkspaceSection : public QWidget {
    Q_OBJECT
public:
    WorkspaceSection(PanelPartContext& context, QWidget* parent = nullptr);

    WorkspaceEditorModel& editor() { return editor_; }
    controls::FlatButton* captureButton() const { return capture_; }
    controls::FlatButton* clearButton() const { return clear_; }
    controls::TextLabel* statusLabel() const { return status_; }
    controls::TextLabel* timeLabel() const { return time_; }
    QPlainTextEdit* windowList() const { return list_; }
    const WorkspaceCaptureStatus& shown() const { return shown_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    ButtonAssignPanelModel& model_;
    WorkspaceEditorModel editor_;
    WorkspaceCaptureStatus shown_;
    QString shownPath_;
    controls::FlatButton* capture_;
    controls::FlatButton* clear_;
    QWidget* dot_;
    controls::TextLabel* status_;
    controls::TextLabel* time_;
    QPlainTextEdit* list_;
};

QWidget* makeWorkspaceSection(PanelPartContext& context, QWidget* parent);

} // namespace kestrune
