#pragma once
// The editor's model on a real store in a fresh data folder, with an undo
// list, and a panel model on it; optionally a peer host (with an in-process
// remote transport) that the editor's syncs and the panel's TEST FIRE reach.
// Web searches go nowhere; each address asked for is kept.
#include "editor/EditorModel.h"
#include "link/wifi/MultipeerHostManager.h"
#include "model/ConfigManager.h"
#include "panel/ButtonAssignPanelModel.h"
#include "platform/InProcessPeerSession.h"
#include "platform/SleepWake.h"
#include "support/FakeAppCatalog.h"
#include "support/TempHome.h"

#include <QTcpServer>
#include <QThreadPool>
#include <QUndoStack>
#include <gtest/gtest.h>
#include <memory>

namespace kestrune::test {

// The applications a test declares, for as long as it lives.
struct FakeCatalogInstalled {
    FakeCatalogInstalled()
    {
        auto c = std::make_unique<FakeAppCatalog>();
        catalog = c.get();
        AppCatalog::setShared(std::move(c));
    }
    ~FakeCatalogInstalled() { AppCatalog::setShared(nullptr); }
    FakeAppCatalog* catalog;
};

// The in-process remote transport and a peer host on it, or neither.
struct HostOnTransport {
    explicit HostOnTransport(bool wanted)
    {
        if (!wanted)
            return;
        auto t = std::make_unique<InProcessPeerTransport>();
        transport = t.get();
        PeerTransport::setShared(std::move(t));
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        MultipeerHostOptions o;
        o.timeScale = 0.05;
        o.httpPorts = {probe.serverPort()};
        o.makeSleepWake = [] { return std::make_unique<SleepWake>(); };
        probe.close();
        host = std::make_unique<MultipeerHostManager>(o);
    }
    ~HostOnTransport()
    {
        host.reset();
        if (transport)
            PeerTransport::setShared(nullptr);
    }
    InProcessPeerTransport* transport = nullptr;
    std::unique_ptr<MultipeerHostManager> host;
};

struct PanelFixture {
    explicit PanelFixture(bool withHost = false)
        : peers(withHost)
        , editor(store, editorOptions())
        , model(editor, store, peers.host.get())
    {
        model.iconSearch().setWebDiscovery([this](const QString& address, IconCandidateHandler, IconCandidateListHandler) {
            webRequests << address;
            return WebIconSearch();
        });
        QObject::connect(&editor, &EditorModel::draftConfigChanged, [this] { ++draftChanges; });
        QObject::connect(&store, &ConfigManager::configWritten, [this] {
            ++writes;
            if (peers.host)
                peers.host->loadConfigCache();
        });
    }

    // The editor lists the applications on a pool thread when the drawer opens.
    ~PanelFixture() { QThreadPool::globalInstance()->waitForDone(); }

    EditorModelOptions editorOptions()
    {
        EditorModelOptions o;
        o.host.syncToPeers = [this] {
            if (peers.host)
                peers.host->syncToPeers();
        };
        o.undoStack = [this] { return withUndo ? &undo : nullptr; };
        o.catalog = apps.catalog;
        return o;
    }

    // Selects the PAD as a click on its cell does; unsaved edits of the PAD
    // selected before are thrown away.
    void select(const ButtonConfig& pad)
    {
        editor.selectPad(pad);
        if (editor.showUnsavedChangesAlert())
            editor.discardAndContinue();
    }
    ButtonConfig draft() const { return editor.draftBinding(); }

    TempHome home;
    FakeCatalogInstalled apps;
    HostOnTransport peers;
    ConfigManager store;
    QUndoStack undo;
    bool withUndo = true;
    EditorModel editor;
    ButtonAssignPanelModel model;
    QStringList webRequests;
    int draftChanges = 0;
    int writes = 0;
};

class PanelTest : public ::testing::Test, protected PanelFixture {};

} // namespace kestrune::test
