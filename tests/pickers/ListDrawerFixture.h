#pragma once
// The application, browser-tab and PAD jump drawers on the panel's real
// state: a store in a fresh data folder, the editor's model listing the
// desktop entries of a private XDG folder, the panel's model, and a white
// stand-in for the panel's overlay layer.
#include "DrawerViewFixture.h"
#include "editor/EditorModel.h"
#include "model/ConfigManager.h"
#include "panel/ButtonAssignPanelModel.h"
#include "platform/AppCatalog.h"
#include "support/DesktopFixture.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "paint/Palette.h"

#include <QLineEdit>

#include <QThreadPool>
#include <memory>

namespace kestrune::test {

// The tabs a test declares, handed to the scan as a browser would.
class DeclaredTabs : public BrowserTabSource {
public:
    QList<BrowserTabRecord> tabs;
    std::optional<QString> error;
    bool running = true;
    bool hold = false; // answer only on release()
    QStringList browserNames() const override { return {"Firefox"}; }
    bool scan(double, Completion done) override
    {
        if (!running)
            return false;
        held_ = std::move(done);
        if (!hold)
            release();
        return true;
    }
    void release()
    {
        if (held_)
            QThreadPool::globalInstance()->start([t = tabs, e = error, done = std::move(held_)] { done(t, e); });
        held_ = {};
    }

private:
    Completion held_;
};

struct ListDrawerFixture {
    ListDrawerFixture()
        : editor(store, editorOptions())
        , model(editor, store, nullptr)
    {
        EditorModel::clearApplicationCacheForTesting();
        model.iconSearch().setWebDiscovery(
            [](const QString&, IconCandidateHandler, IconCandidateListHandler) { return WebIconSearch(); });
        model.tabScan().setSource(&tabs);
        QObject::connect(&editor, &EditorModel::draftConfigChanged, [this] { ++draftWrites; });
        layer.show();
    }
    ~ListDrawerFixture()
    {
        QThreadPool::globalInstance()->waitForDone();
        EditorModel::clearApplicationCacheForTesting();
    }
    EditorModelOptions editorOptions()
    {
        EditorModelOptions o;
        o.catalog = catalog.get();
        return o;
    }

    // Selects the stored PAD of a BANK (1-10) and place (0-29).
    ButtonConfig edit(int bank, int index)
    {
        const auto pad = editor.storedConfig(bank, index);
        editor.selectPad(*pad);
        if (editor.showUnsavedChangesAlert())
            editor.discardAndContinue();
        draftWrites = 0;
        return *pad;
    }
    // Opens the application drawer's flag and waits for the entries.
    bool listApplications(int count)
    {
        editor.setShowAppDrawer(true);
        return waitFor([&] { return editor.appDrawerItems().size() >= count; }, 10000);
    }
    void scanTabs(QList<BrowserTabRecord> records)
    {
        tabs.tabs = std::move(records);
        // The button closes an open drawer; a scan under it comes from the panel.
        if (editor.showTabList())
            model.tabScan().scanBrowserTabs();
        else
            model.getBrowserTabPressed();
        waitFor([&] { return !model.tabScan().isScanningTabs(); }, 5000);
    }
    void setTrigger(PanelAnchor anchor, const QRectF& r) { model.setAnchorRect(anchor, r); }

    TempHome home;
    DesktopFixture desktop;
    std::unique_ptr<AppCatalog> catalog = makeLinuxAppCatalog();
    DeclaredTabs tabs;
    ConfigManager store;
    EditorModel editor;
    ButtonAssignPanelModel model;
    LayerStandIn layer {{365, 800}};
    QStringList prompts;
    int draftWrites = 0;

    std::function<void(const QString&)> promptRecorder()
    {
        return [this](const QString& source) { prompts << source; };
    }
};

} // namespace kestrune::test
