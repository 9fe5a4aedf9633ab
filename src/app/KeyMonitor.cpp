/*
 * Turns key events into a decision about the editor window and swallows those it claims. The
 * filter reduces an event to a control flag and a character, asks the callback for the editor's
 * present state and lets decide choose from these alone. A claimed ShortcutOverride is only
 * accepted; the press that follows is decided afresh and does the closing.
 */
#include "app/KeyMonitor.h"

#include <QKeyEvent>

namespace kestrune {

KeyMonitor::Decision KeyMonitor::decide(bool control, const QString& chars, const EditorState& editor)
{
    if (!control || chars.isEmpty())
        return {};
    // Claimed even without a visible editor, so the key reaches no other handler. With Shift the
    // text is "Q", which does not match.
    if (chars == "q")
        return {true, editor.exists && editor.visible};
    if (chars == "w" && editor.exists && editor.isKey && editor.visible)
        return {true, true};
    return {};
}

KeyMonitor::KeyMonitor(std::function<EditorState()> editorState, std::function<void()> closeEditor, QObject* parent)
    : QObject(parent)
    , editorState_(std::move(editorState))
    , closeEditor_(std::move(closeEditor))
{
}

bool KeyMonitor::eventFilter(QObject* watched, QEvent* event)
{
    // ShortcutOverride comes first: consuming it keeps shortcuts of the
    // focused widget from taking the key before the press arrives.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool control = key->modifiers().testFlag(Qt::ControlModifier);
    const bool shift = key->modifiers().testFlag(Qt::ShiftModifier);
    QString chars;
    // Letters come from the key code, because text() holds a control character while Ctrl is down.
    // Key_Q lies 16 after Key_A, and 'a' + 16 is 'q'.
    if (key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) {
        const QChar letter = QChar('a' + (key->key() - Qt::Key_A));
        chars = shift ? QString(letter.toUpper()) : QString(letter);
    } else {
        chars = key->text();
    }
    const Decision d = decide(control, chars, editorState_ ? editorState_() : EditorState {});
    if (!d.consume)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Claim the key so it arrives as a press; decide then.
        key->accept();
        return true;
    }
    if (d.closeEditor && closeEditor_)
        closeEditor_();
    return true;
}

} // namespace kestrune
