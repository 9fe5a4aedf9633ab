// A host that dies of SIGKILL in the middle of one of the editor's
// operations on the PADs of the data folder the test prepared: PAD 0
// ("btn_0", a drawn icon over a base picture) and PAD 5 ("btn_5", a picture
// of the user's and a window layout).
//   test_model_edit_child step <operation> <n>
//     dies at the n-th step of its file transaction; n = 0 runs to the end
//     and exits 0. Each step is printed as it begins.
//   test_model_edit_child loop <operation>
//     prints "ready" and repeats the operation until it is killed.
// Operations: save (PAD 0 relabelled), swap (PADs 0 and 5), paste (PAD 0
// onto PAD 5), undo (of a save of PAD 0) and clear (PAD 5, with the panel's
// Clear; in a loop each Clear is undone again).
#include "editor/EditorModel.h"
#include "model/ConfigManager.h"
#include "model/FileTransaction.h"
#include "panel/ButtonAssignPanelModel.h"
#include "StepKill.h"

#include <QApplication>
#include <QUndoStack>

#include <cstdio>
#include <cstring>

using namespace kestrune;

namespace {

struct Host {
    ConfigManager store;
    QUndoStack undo;
    qint64 clock = 1700000000000;
    EditorModel editor {store, options()};
    ButtonAssignPanelModel panel {editor, store, nullptr};

    EditorModelOptions options()
    {
        EditorModelOptions o;
        o.undoStack = [this] { return &undo; };
        o.nowMs = [this] { return clock; }; // the same names in every run
        return o;
    }
    ButtonConfig pad(int position) const { return store.buttons()[position]; }
    void select(int position)
    {
        editor.selectPad(pad(position));
        if (editor.showUnsavedChangesAlert())
            editor.discardAndContinue();
    }
    bool save(const QString& label)
    {
        select(0);
        ButtonConfig d = *editor.draftConfig();
        d.label = label;
        editor.setDraftConfig(d);
        return editor.savePadDraft();
    }
    bool paste()
    {
        editor.copyPad(pad(0));
        return editor.pastePad(pad(5));
    }
    bool clear()
    {
        select(5);
        panel.clearPad();
        return pad(5).label == QLatin1String("PAD6");
    }
};

void fail(const char* what, const ConfigManager& store)
{
    std::fprintf(stderr, "%s failed: %s\n", what, store.statusMessage().toUtf8().constData());
    std::fflush(stderr);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const bool loop = std::strcmp(argv[1], "loop") == 0;
    const QByteArray operation = argv[2];
    const int killAt = loop || argc < 4 ? 0 : std::atoi(argv[3]);
    Host host;

    if (loop) {
        std::printf("ready\n");
        std::fflush(stdout);
        for (int n = 0;; ++n) {
            ++host.clock;
            bool ok = true;
            if (operation == "save")
                ok = host.save(n % 2 ? "Even" : "Odd");
            else if (operation == "swap")
                ok = host.editor.swapButtons("btn_0", "btn_5");
            else if (operation == "paste")
                ok = host.paste();
            else if (operation == "undo") {
                ok = host.save("Undone");
                host.undo.undo();
            } else if (operation == "clear") {
                ok = host.clear();
                host.undo.undo();
            } else
                return 2;
            if (!ok) {
                fail(operation.constData(), host.store);
                return 1;
            }
        }
    }

    const auto hook = killAtStep(killAt);
    bool ok = true;
    if (operation == "undo") {
        ok = host.save("Saved");
        FileTransaction::setStepHookForTesting(hook);
        host.undo.undo();
        ok = ok && host.pad(0).label == QLatin1String("Zero");
    } else {
        FileTransaction::setStepHookForTesting(hook);
        if (operation == "save")
            ok = host.save("Saved");
        else if (operation == "swap")
            ok = host.editor.swapButtons("btn_0", "btn_5");
        else if (operation == "paste")
            ok = host.paste();
        else if (operation == "clear")
            ok = host.clear();
        else
            return 2;
    }
    if (!ok)
        fail(operation.constData(), host.store);
    return ok ? 0 : 1;
}
