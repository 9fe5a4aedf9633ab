/*
 * Registers what builds the Assign tab and, separately, carries the peer host's save notices to
 * the toast centre. The content factory makes an editor for the window, host and store it is
 * handed, then ties the editor's page to the window's in both directions.
 */
#include "app/EditorTab.h"

#include "app/MainHostView.h"
#include "core/SaveToastCenter.h"
#include "editor/ButtonAssignEditorView.h"
#include "link/wifi/MultipeerHostManager.h"
#include "panel/ButtonAssignPanel.h"
#include "pickers/PanelDrawers.h"

#include <QPointer>

namespace kestrune {

void installEditorTab()
{
    ButtonAssignEditorView::setPanelFactory(makeButtonAssignPanel);
    registerPickerDrawers(PanelParts::shared());
    MainHostView::setContentFactory(HostTab::assign, [](MainHostView& view, MultipeerHostManager& host,
                                                        ConfigManager& config) -> QWidget* {
        // The callbacks below are stored and can run after this call; the guarded pointers turn
        // null when the window or host is deleted.
        QPointer<MainHostView> window(&view);
        QPointer<MultipeerHostManager> peers(&host);
        EditorModelOptions options;
        // The host's cache already follows every write of "config.json".
        options.host.syncToPeers = [peers] {
            if (peers)
                peers->syncToPeers();
        };
        options.undoStack = [window] { return window ? window->undoStack() : nullptr; };
        auto* editor = new ButtonAssignEditorView(config, &host, std::move(options));
        // Carries page changes made in the editor to the window; the connection below brings the
        // window's own changes back.
        editor->model().bindSelectedPage(view.selectedPage(), [window](int page) {
            if (window)
                window->setSelectedPage(page);
        });
        // With the editor as context object, Qt drops this connection when the editor is
        // destroyed.
        QObject::connect(&view, &MainHostView::selectedPageChanged, editor,
                         [editor](int page) { editor->model().handleBankChange(page); });
        return editor;
    });
}

void forwardHostSaveToasts(MultipeerHostManager& host)
{
    QObject::connect(&host, &MultipeerHostManager::saveToastRequested, &SaveToastCenter::shared(),
                     [](const QString& title, const QString& subtitle, const QString& icon) {
                         // Empty texts add no key: a title with no subtitle or icon posts a map
                         // holding the title alone.
                         QVariantMap info;
                         if (!title.isEmpty())
                             info.insert(QStringLiteral("title"), title);
                         if (!icon.isEmpty())
                             info.insert(QStringLiteral("icon"), icon);
                         if (!subtitle.isEmpty())
                             info.insert(QStringLiteral("subtitle"), subtitle);
                         SaveToastCenter::shared().post(info);
                     });
}

} // namespace kestrune
