/*
 * Records key combinations and waits into a script of lines and writes that script into the PAD
 * draft through the callbacks in Inputs. toggleRecording() or addWaitAndContinue() arms the
 * recorder through startRecorder(); a key press comes back queued to handleRecordedKey(), which
 * appends its line, stops the recorder and raises the prompt. isRecording_ is what the view sees,
 * while armedHere_ tells whether this editor, and not another, armed the shared recorder. Setters
 * compare first and emit changed() only for a real change.
 */
#include "panel/MacroEditorModel.h"

#include "model/NumberText.h"
#include "panel/KeyComboString.h"
#include "panel/MacroScriptText.h"

namespace kestrune {

MacroEditorModel::MacroEditorModel(Inputs inputs, GlobalMacroRecorder& recorder, QObject* parent)
    : QObject(parent)
    , inputs_(std::move(inputs))
    , recorder_(recorder)
{
    // The recorder lets go by itself (time-out, focus lost, the server):
    // the editor is no longer recording.
    connect(&recorder_, &GlobalMacroRecorder::disarmed, this, [this] {
        if (!armedHere_)
            return;
        armedHere_ = false;
        setRecording(false);
    });
}

MacroEditorModel::~MacroEditorModel()
{
    // The recorder may be armed for another editor by now, so it is stopped only if this one armed
    // it.
    if (armedHere_)
        recorder_.stop();
}

MacroEditorModel::State MacroEditorModel::state() const
{
    if (isRecording_)
        return State::Recording;
    return isWaitingForMacroChoice_ ? State::Choosing : State::Idle;
}

void MacroEditorModel::setMacroScript(const QString& script)
{
    if (script == macroScript_)
        return;
    macroScript_ = script;
    emit changed();
}

void MacroEditorModel::setWaitTimeStr(const QString& text)
{
    if (text == waitTimeStr_)
        return;
    waitTimeStr_ = text;
    emit changed();
}

bool MacroEditorModel::isWaitAccepted() const
{
    const QString wait = trimmedBlanks(waitTimeStr_);
    if (wait.isEmpty())
        return true;
    // A sign or a word would make a key line of it, and the runner presses
    // nothing for it.
    if (!wait.front().isDigit())
        return false;
    // A leading digit does not settle it: the whole text must also parse as a 64-bit number.
    const auto ms = parseWholeInt64(wait);
    return ms && *ms >= 0;
}

void MacroEditorModel::setRecording(bool recording)
{
    if (recording == isRecording_)
        return;
    isRecording_ = recording;
    emit changed();
}

void MacroEditorModel::setChoosing(bool choosing)
{
    if (choosing == isWaitingForMacroChoice_)
        return;
    isWaitingForMacroChoice_ = choosing;
    emit changed();
}

void MacroEditorModel::status(const QString& text) const
{
    if (inputs_.statusMessage)
        inputs_.statusMessage(text);
}

void MacroEditorModel::toggleRecording()
{
    if (isRecording_) {
        stopRecording();
        return;
    }
    setChoosing(false);
    // Set before the recorder starts, because startRecorder() takes it back with
    // setRecording(false) when the start fails.
    setRecording(true);
    startRecorder();
}

void MacroEditorModel::startRecorder()
{
    // Another editor's recording (one that is going away) gives way.
    if (recorder_.isArmed() && !armedHere_)
        recorder_.stop();
    QString failure;
    // Each event is answered with true, but only key-downs are queued. Queuing keeps
    // handleRecordedKey(), which stops the recorder, from running inside the recorder's own
    // callback; with this object as context, a key still queued when the editor is destroyed is
    // dropped.
    const bool started = recorder_.start(
        [this](const GlobalMacroRecorder::KeyEvent& event) {
            // Answer at once; the key is handled on the next turn.
            if (event.type == GlobalMacroRecorder::KeyEvent::Type::KeyDown)
                QMetaObject::invokeMethod(this, [this, key = event.key] { handleRecordedKey(key); },
                                          Qt::QueuedConnection);
            return true;
        },
        owner_, &failure);
    if (!started) {
        setRecording(false);
        status(failure);
        return;
    }
    armedHere_ = true;
}

void MacroEditorModel::stopRecording()
{
    setRecording(false);
    if (armedHere_) {
        // Cleared before stop(), so that a disarmed signal sent from within it finds nothing left
        // to do.
        armedHere_ = false;
        recorder_.stop();
    }
}

void MacroEditorModel::handleRecordedKey(const KeyStroke& key)
{
    const QString combo = keyComboString(key);
    if (combo.isEmpty())
        return;
    // A script ending in "500\n" takes the new line as it is; one ending in a key line gets a line
    // feed first, so that two lines do not run together.
    const QString line = macroKeyLine(combo);
    if (macroScript_.isEmpty())
        macroScript_ = line;
    else if (macroScript_.endsWith(u'\n'))
        macroScript_ += line;
    else
        macroScript_ += u'\n' + line;
    // The script is complete by now, so a changed() from these calls already shows the new line.
    stopRecording();
    setChoosing(true);
    emit changed();
}

bool MacroEditorModel::addWaitAndContinue()
{
    if (!isWaitAccepted())
        return false;
    QString wait = trimmedBlanks(waitTimeStr_);
    if (wait.isEmpty())
        wait = QString::fromLatin1(defaultWait);
    // With the wait "500", the script "A" becomes "A\n500\n"; the closing line feed is where
    // handleRecordedKey() continues.
    macroScript_ += u'\n' + wait + u'\n';
    setChoosing(false);
    setRecording(true);
    emit changed();
    startRecorder();
    // True means that the wait was taken, even if the recorder then failed to start.
    return true;
}

void MacroEditorModel::dismissMacroChoice() { setChoosing(false); }

void MacroEditorModel::clearScript() { setMacroScript(QString()); }

void MacroEditorModel::loadScriptFromURL()
{
    const QString url = inputs_.binding ? inputs_.binding().actionURL : QString();
    if (!carriesCustomScript(url)) {
        setMacroScript(QString());
        return;
    }
    // A script that does not decode leaves the editor's text as it was.
    if (const auto script = customScriptOf(url))
        setMacroScript(*script);
}

void MacroEditorModel::saveMacro()
{
    if (!inputs_.binding || !inputs_.write)
        return;
    const QString script = trimmedWhitespaceAndNewlines(macroScript_);
    // The draft is read, changed and handed back whole, so its other fields keep their values. An
    // empty script replaces the action but leaves the label alone.
    ButtonConfig pad = inputs_.binding();
    if (script.isEmpty()) {
        pad.actionURL = QStringLiteral("sys://control");
    } else {
        pad.actionURL = customMacroActionURL(script);
        pad.label = QString::fromLatin1(customMacroLabel);
    }
    inputs_.write(pad);
    if (inputs_.applyDraft)
        inputs_.applyDraft();
}

void MacroEditorModel::setTriggerSaveMacro(bool raised)
{
    if (raised == triggerSaveMacro_)
        return;
    // Set before the signal, so a slot that raises the request again during the save is turned
    // away by the comparison above.
    triggerSaveMacro_ = raised;
    emit triggerSaveMacroChanged(raised);
    if (!raised)
        return;
    saveMacro();
    triggerSaveMacro_ = false;
    emit triggerSaveMacroChanged(false);
}

} // namespace kestrune
