#pragma once
// Shared pieces of the WORKSPACE tests: real X windows of the test, a small
// application catalogue, and a host that records what the processor does.
#include "actions/workspace/WorkspaceHost.h"
#include "platform/AppCatalog.h"
#include "platform/UrlOpener.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QRect>
#include <QStringList>
#include <QThread>
#include <functional>
#include <mutex>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace kestrune::test {

struct WindowSpec {
    QString title;
    QRect client; // requested client geometry
    QString wmClass;
    QString wmInstance;
    uint32_t pid = 0; // 0: no _NET_WM_PID
    bool dock = false;
};

// A connection of the test's own: it creates windows and reads back what
// the window manager made of them, independently of the code under test.
class TestWindows {
public:
    explicit TestWindows(const QString& display);
    ~TestWindows();
    bool ok() const { return conn_ && !xcb_connection_has_error(conn_); }

    xcb_window_t create(const WindowSpec& spec);
    // Waits until the manager lists the window and framed it.
    bool waitManaged(xcb_window_t w, int timeoutMs = 10000);
    QRect outerFrame(xcb_window_t w);
    std::vector<xcb_window_t> stackingFrontToBack();
    bool minimized(xcb_window_t w);
    int desktopOf(xcb_window_t w);
    int currentDesktop();
    void destroy(xcb_window_t w);
    // Client messages as a pager sends them.
    void moveResize(xcb_window_t w, QRect frame);
    void minimize(xcb_window_t w);
    void setDesktop(xcb_window_t w, int desktop);
    void switchDesktop(int desktop);
    void flush() { xcb_flush(conn_); }

private:
    xcb_connection_t* conn_ = nullptr;
    xcb_ewmh_connection_t ewmh_ {};
    xcb_window_t root_ = 0;
    int screen_ = 0;
    std::vector<xcb_window_t> created_;
};

// Installed entries and running processes as the tests declare them;
// launch() runs a hook (a real child process in the launch tests).
class FakeCatalog final : public AppCatalog {
public:
    QList<AppEntry> entries;
    QList<RunningApp> processes;
    std::function<bool(const AppEntry&)> onLaunch;
    QStringList launchedIds;

    QList<AppEntry> installed() override
    {
        std::lock_guard lock(m);
        return entries;
    }
    std::optional<AppEntry> resolve(const QString& nameOrPath) override
    {
        std::lock_guard lock(m);
        for (const auto& e : entries)
            if (e.name.compare(nameOrPath, Qt::CaseInsensitive) == 0 || e.id == nameOrPath || e.path == nameOrPath
                || e.name.compare(QString(nameOrPath).remove(".app"), Qt::CaseInsensitive) == 0)
                return e;
        return std::nullopt;
    }
    std::optional<AppEntry> fileManager() override { return std::nullopt; }
    std::optional<AppEntry> webBrowser() override { return std::nullopt; }
    QList<RunningApp> running() override
    {
        std::lock_guard lock(m);
        return processes;
    }
    std::optional<AppEntry> defaultFor(const QString&) override { return std::nullopt; }
    bool launch(const AppEntry& entry, const QStringList&, QString* error = nullptr) override
    {
        std::function<bool(const AppEntry&)> hook;
        {
            std::lock_guard lock(m);
            launchedIds << entry.id;
            hook = onLaunch;
        }
        const bool ok = hook ? hook(entry) : false;
        if (!ok && error)
            *error = "no such program";
        return ok;
    }
    QStringList launched()
    {
        std::lock_guard lock(m);
        return launchedIds;
    }
    std::mutex m;
};

class RecordingOpener final : public UrlOpener {
public:
    std::function<bool(const QUrl&)> onOpen;
    QList<QUrl> opened;
    std::mutex m;
    bool open(const QUrl& url) override
    {
        std::lock_guard lock(m);
        opened << url;
        return onOpen ? onOpen(url) : true;
    }
};

struct LogRow {
    QString buttonId, target, status;
};

class RecordingHost final : public WorkspaceHost {
public:
    std::vector<LogRow> rows;
    int lockHolders = 0;
    int acquired = 0;
    int released = 0;
    QStringList toasts;
    bool offMainCall = false;

    void logTrigger(const QString& buttonId, const QString& target, const QString& status) override
    {
        check();
        rows.push_back({buttonId, target, status});
    }
    void acquireHeavyTaskLock() override
    {
        check();
        ++lockHolders;
        ++acquired;
    }
    void releaseHeavyTaskLock() override
    {
        check();
        --lockHolders;
        ++released;
    }
    void showSaveToast(const QString& title, const QString& subtitle, const QString& icon) override
    {
        check();
        toasts << title + "|" + subtitle + "|" + icon;
    }

private:
    void check()
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            offMainCall = true;
    }
};

} // namespace kestrune::test
