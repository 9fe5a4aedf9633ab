/*
 * An application catalogue held in memory: a test sets the two lists, and the overrides answer
 * from them. One mutex guards both, and the getters return copies, so a later setter does not
 * change a list already handed out. Defaults, the file manager and the browser are reported as
 * absent whatever was set.
 */
#pragma once
// Header-only, so only test programs that link the platform library use it.
#include "platform/AppCatalog.h"

#include <mutex>

namespace kestrune::test {

// Installed entries and running applications as a test declares them;
// nothing is ever launched.
class FakeAppCatalog final : public AppCatalog {
public:
    void setInstalled(QList<AppEntry> entries)
    {
        std::lock_guard lock(m_);
        entries_ = std::move(entries);
    }
    void setRunning(QList<RunningApp> apps)
    {
        std::lock_guard lock(m_);
        running_ = std::move(apps);
    }

    QList<AppEntry> installed() override
    {
        std::lock_guard lock(m_);
        return entries_;
    }
    std::optional<AppEntry> resolve(const QString& nameOrPath) override
    {
        std::lock_guard lock(m_);
        // The first match in list order wins. Id and path must match exactly, the name in any
        // case: "EDITOR" finds an entry named "Editor", but not one that has just the id "editor".
        for (const auto& e : entries_)
            if (e.id == nameOrPath || e.path == nameOrPath || e.name.compare(nameOrPath, Qt::CaseInsensitive) == 0)
                return e;
        return std::nullopt;
    }
    std::optional<AppEntry> defaultFor(const QString&) override { return std::nullopt; }
    std::optional<AppEntry> fileManager() override { return std::nullopt; }
    std::optional<AppEntry> webBrowser() override { return std::nullopt; }
    QList<RunningApp> running() override
    {
        std::lock_guard lock(m_);
        return running_;
    }
    bool launch(const AppEntry&, const QStringList&, QString* error) override
    {
        // Callers may pass null when they don't want the reason.
        if (error)
            *error = QStringLiteral("the test catalogue launches nothing");
        return false;
    }

private:
    std::mutex m_;
    QList<AppEntry> entries_;
    QList<RunningApp> running_;
};

} // namespace kestrune::test
