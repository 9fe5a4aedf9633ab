#pragma once
#include <QObject>
#include <QString>
#include <functional>

namespace kestrune {

// Keeps Ctrl+Q and Ctrl+W (the design's Command keys) to the editor window:
// Ctrl+Q only ever closes that window, never the host; Ctrl+W closes it
// while it is the active window. Installed on the application, it sees every
// key press of every window.
class KeyMonitor : public QObject {
    Q_OBJECT
public:
    struct EditorState {
        bool exists = false;
        bool visible = false;
        bool isKey = false;
    };
    struct Decision {
        bool consume = false;
        bool closeEditor = false;
        bool operator==(const Decision&) const = default;
    };
    // chars: the key's characters ignoring modifiers ("q", "Q" with Shift).
    static Decision decide(bool control, const QString& chars, const EditorState& editor);

    KeyMonitor(std::function<EditorState()> editorState, std::function<void()> closeEditor, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<EditorState()> editorState_;
    std::function<void()> closeEditor_;
};

} // namespace kestrune
