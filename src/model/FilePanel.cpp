/*
 * Routes file panel requests to the installed presenter and hands a confirmed choice to the
 * caller's handler. The presenter and window provider are globals read when a panel is presented,
 * so replacing either affects only later panels.
 */
#include "model/FilePanel.h"

#include "core/Log.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

namespace kestrune {

namespace {
// Main thread only, like the panels themselves.
std::shared_ptr<FilePanelPresenter> g_presenter;
std::function<QWindow*()> g_editorWindow;
} // namespace

void setFilePanelPresenter(std::shared_ptr<FilePanelPresenter> presenter)
{
    g_presenter = std::move(presenter);
}

std::shared_ptr<FilePanelPresenter> filePanelPresenter()
{
    return g_presenter;
}

void setEditorWindowProvider(std::function<QWindow*()> provider)
{
    g_editorWindow = std::move(provider);
}

QWindow* editorWindow()
{
    return g_editorWindow ? g_editorWindow() : nullptr;
}

void handleFilePanelResult(int response, const std::optional<QString>& chosenPath,
                           const std::function<void(const QString&)>& handler)
{
    // A confirmed panel with a missing or empty path ends silently, like a cancel; calling an
    // empty handler would throw.
    if (response == filePanelOK && chosenPath && !chosenPath->isEmpty() && handler)
        handler(*chosenPath);
}

void presentFilePanel(const FilePanelRequest& request, QWindow* window, std::function<void(const QString&)> handler)
{
    // This copy keeps the presenter alive during present(), even if a handler run inside it
    // installs another.
    const auto presenter = g_presenter;
    if (!presenter) {
        logLine(QStringLiteral("⚠️ [ConfigManager] No file panel available for \"%1\"").arg(request.title));
        return;
    }
    // The cast gives null under a plain QCoreApplication or none, skipping the GUI-only focus
    // lookup.
    if (!window && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        window = QGuiApplication::focusWindow();
    if (!window)
        window = editorWindow();
    presenter->present(request, window,
        [handler = std::move(handler)](int response, const std::optional<QString>& chosen) {
            handleFilePanelResult(response, chosen, handler);
        });
}

} // namespace kestrune
