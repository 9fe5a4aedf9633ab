#pragma once
// The editor window with the PAD editor in its Assign tab, on a peer host and
// a store of a fresh home.
#include "ShellTestSupport.h"

#include "app/EditorTab.h"
#include "app/EditorWindow.h"
#include "app/LaunchAtLoginManager.h"
#include "app/MainHostView.h"
#include "editor/ButtonAssignEditorView.h"
#include "model/ConfigManager.h"
#include "platform/InputSynth.h"
#include "support/Wait.h"

#include <QWindow>

namespace kestrune::test {

struct EditorWindowParts {
    TempHome home;
    LogCapture log;
    InProcessTransportScope transport;
    std::unique_ptr<MultipeerHostManager> host;
    std::unique_ptr<ConfigManager> config;
    std::unique_ptr<LaunchAtLoginManager> launch;
    EditorWindow* window = nullptr;

    // The store reads the "config.json" in place, or makes the presets.
    void openWindow(QSize size, QPoint at = {})
    {
        host = std::make_unique<MultipeerHostManager>(hostOptions());
        config = std::make_unique<ConfigManager>();
        launch = std::make_unique<LaunchAtLoginManager>();
        installEditorTab();
        window = new EditorWindow(new MainHostView(*host, *config, launch.get()));
        window->resize(size);
        window->move(at);
        window->show();
    }
    void closeWindow()
    {
        delete window;
        window = nullptr;
        MainHostView::setContentFactory(HostTab::assign, {});
    }
    MainHostView& root() { return *window->rootView(); }
    ButtonAssignEditorView* editorView() { return qobject_cast<ButtonAssignEditorView*>(root().content()); }

    // For the tests under X: a "config.json" of these PADs, then the window
    // at the editor's default size, active, with the panel's stand-in.
    void writePads(const QList<ButtonConfig>& pads)
    {
        json::ordered_json doc;
        doc["pads"] = json::ordered_json::array();
        for (const auto& p : ConfigManager::normalizedButtons(pads))
            doc["pads"].push_back(p.toJson());
        writeFile(home.dataFolder() + "/config.json", json::dump(doc, true));
    }
    bool openActiveEditor()
    {
        openWindow({1200, 740}, {20, 20});
        ButtonAssignEditorView::setPanelFactory({});
        window->activateWindow();
        return waitFor([&] { return window->windowHandle()->isExposed() && window->isActiveWindow(); }, 10000);
    }
    void closeActiveEditor()
    {
        InputSynth::shared().releaseEverything();
        closeWindow();
        InputSynth::setShared(nullptr);
    }
    ButtonAssignEditorView& editor() { return *editorView(); }
    EditorModel& model() { return editor().model(); }
    QPointF cell(int index)
    {
        return QPointF(editor().mapToGlobal(editor().gridLayout().cellRect(index).center().toPoint()));
    }
};

} // namespace kestrune::test
