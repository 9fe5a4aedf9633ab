#pragma once
#include "WorkspaceFixtures.h"
#include "platform/WindowSystem.h"
#include "support/TempHome.h"
#include "support/XServer.h"

#include <gtest/gtest.h>
#include <memory>

namespace kestrune::test {

// A private X server with openbox, the real window backend on it and a
// fake catalogue; the test's own connection makes its windows.
struct WorkspaceDesktop {
    // False, with nothing set up, when no Xvfb can be started.
    bool start()
    {
        server = std::make_unique<XServer>(XServer::Options {{"1280x800x24"}, true});
        if (!server->ok())
            return false;
        server->exportDisplay();
        WindowSystem::setShared(makeLinuxWindowSystem());
        auto c = std::make_unique<FakeCatalog>();
        catalog = c.get();
        AppCatalog::setShared(std::move(c));
        windows = std::make_unique<TestWindows>(server->display());
        return true;
    }
    // Waits for the window manager; false when it never answers.
    bool ready() const
    {
        return windows->ok() && waitFor([] { return WindowSystem::shared().available(); }, 5000);
    }
    void stop()
    {
        windows.reset();
        // The next test's server is another one: no connection carries over.
        WindowSystem::setShared(makeLinuxWindowSystem());
        AppCatalog::setShared(makeLinuxAppCatalog());
    }

    std::unique_ptr<XServer> server;
    std::unique_ptr<TestWindows> windows;
    FakeCatalog* catalog = nullptr;
};

// The desktop above, a recording opener and a fresh data folder.
class WorkspaceX : public ::testing::Test, protected WorkspaceDesktop {
protected:
    void SetUp() override
    {
        if (!start())
            GTEST_SKIP() << "Xvfb could not be started";
        auto o = std::make_unique<RecordingOpener>();
        opener = o.get();
        UrlOpener::setShared(std::move(o));
        home = std::make_unique<TempHome>();
        ASSERT_TRUE(ready()) << "no EWMH manager";
    }
    void TearDown() override
    {
        stop();
        UrlOpener::setShared(makeDesktopUrlOpener());
    }

    xcb_window_t show(const WindowSpec& spec)
    {
        const xcb_window_t w = windows->create(spec);
        EXPECT_TRUE(windows->waitManaged(w)) << spec.title.toStdString();
        return w;
    }
    void addEntry(const QString& id, const QString& name, const QString& wmClass)
    {
        std::lock_guard lock(catalog->m);
        AppEntry e;
        e.id = id;
        e.name = name;
        e.startupWMClass = wmClass;
        e.path = "/usr/share/applications/" + id;
        e.exec = name.toLower();
        catalog->entries << e;
    }
    void addProcess(int64_t pid, const QString& name, const QString& entryId)
    {
        std::lock_guard lock(catalog->m);
        RunningApp r;
        r.pid = pid;
        r.name = name;
        r.entryId = entryId;
        r.hasWindows = true;
        catalog->processes << r;
    }

    std::unique_ptr<TempHome> home;
    RecordingOpener* opener = nullptr;
};

} // namespace kestrune::test
