#pragma once
#include "model/ButtonConfig.h"
#include "panel/GlobalMacroRecorder.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace kestrune {

// The shortcut and macro editor without its view: records key combinations
// through the key recorder, strings them together with waits into a script,
// and, when asked to save, writes the script into the PAD draft as a custom
// macro. Recording, the "Add Macro ?" prompt and the script area change only
// the editor's own script; the draft is written by saveMacro() alone.
// Main thread.
class MacroEditorModel : public QObject {
    Q_OBJECT
public:
    // What the view that shows the editor hands it.
    struct Inputs {
        std::function<ButtonConfig()> binding;            // reads the PAD draft
        std::function<void(const ButtonConfig&)> write;   // replaces it
        std::function<void()> applyDraft;                 // after every save
        std::function<void(const QString&)> statusMessage; // the store's status line; optional
    };
    enum class State {
        Idle,      // nothing recorded lately
        Recording, // the recorder holds the keyboard for this editor
        Choosing,  // a key was recorded; the prompt asks for a wait
    };
    Q_ENUM(State)

    static constexpr const char* defaultWait = "500";
    static constexpr const char* customMacroLabel = "CUSTOM\nMACRO";

    explicit MacroEditorModel(Inputs inputs, GlobalMacroRecorder& recorder = GlobalMacroRecorder::shared(),
                              QObject* parent = nullptr);
    // Stops a recording of this editor.
    ~MacroEditorModel() override;

    bool isRecording() const { return isRecording_; }
    bool isWaitingForMacroChoice() const { return isWaitingForMacroChoice_; }
    State state() const;
    const QString& macroScript() const { return macroScript_; }
    // The script area's edits.
    void setMacroScript(const QString& script);
    const QString& waitTimeStr() const { return waitTimeStr_; }
    void setWaitTimeStr(const QString& text);
    // Whether "Yes" takes the wait: empty (the default wait) or a whole
    // number from 0 up, blanks and tabs around it ignored.
    bool isWaitAccepted() const;

    // The widget whose hiding or destruction, or its window losing the
    // focus, ends a recording.
    void setRecordingOwner(QObject* owner) { owner_ = owner; }

    // The record button: stops a recording, else hides the prompt and records.
    void toggleRecording();
    void stopRecording();
    // A key the recorder delivered: a key with a name ends the recording
    // with its key line appended and asks for a wait; other keys are ignored.
    void handleRecordedKey(const KeyStroke& key);
    // "Yes" (or Return at the prompt): a wait line, then the next key. False,
    // and nothing changed, while the wait is not accepted.
    bool addWaitAndContinue();
    // "NO": the prompt goes; the key line stays.
    void dismissMacroChoice();
    // The trash button: the script empties; recording and prompt stay.
    void clearScript();
    // The editor came on screen: the script of the draft's custom macro, or
    // the empty text for any other action.
    void loadScriptFromURL();
    // Writes the trimmed script into the draft as a custom macro
    // (label "CUSTOM\nMACRO"), or "sys://control" for an empty script, and
    // hands the draft back. Leaves recording and prompt as they are.
    void saveMacro();

    // The save request of the view that shows the editor: raised, it saves
    // at once and falls back to false before this returns.
    bool triggerSaveMacro() const { return triggerSaveMacro_; }
    void setTriggerSaveMacro(bool raised);

signals:
    // Any of the editor's state changed.
    void changed();
    void triggerSaveMacroChanged(bool raised);

private:
    void startRecorder();
    void setRecording(bool recording);
    void setChoosing(bool choosing);
    void status(const QString& text) const;

    Inputs inputs_;
    GlobalMacroRecorder& recorder_;
    QPointer<QObject> owner_;
    bool isRecording_ = false;
    bool isWaitingForMacroChoice_ = false;
    bool armedHere_ = false; // the recorder was armed by this editor
    bool triggerSaveMacro_ = false;
    QString macroScript_;
    QString waitTimeStr_ = QString::fromLatin1(defaultWait);
};

} // namespace kestrune
