/*
 * Captures the open windows into a layout file for a PAD, clears that file, and reads it back for
 * display. A capture goes from captureWorkspace to the processor and returns through captureDone,
 * carrying the PAD's id and address along, since the panel may have moved on meanwhile. Both
 * actions bump the panel's capture revision, the signal for views to read the file again. The
 * outcome is told by a toast on success or by the status line on failure.
 */
#include "panel/WorkspaceEditorModel.h"

#include "panel/ButtonAssignPanelModel.h"

#include "actions/workspace/PadModeWorkspaceProcessor.h"
#include "core/DataFolder.h"
#include "core/SaveToastCenter.h"
#include "link/wifi/HostTriggerAdapter.h"
#include "link/wifi/MultipeerHostManager.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTime>
#include <QTimeZone>
#include <algorithm>

namespace kestrune {

QString workspaceLayoutPath(const QString& padId)
{
    return storageRootPath() + QStringLiteral("/workspace_layout_") + padId + QStringLiteral(".json");
}

QString workspaceRestoreURLFor(const QString& padId) { return QStringLiteral("sys://workspace/restore?id=") + padId; }

void sortCapturedWindows(QList<WindowLayoutItem>& items)
{
    // The stable sort is what keeps windows of equal zIndex in file order, so the numbers in the
    // list do not change between readings.
    std::stable_sort(items.begin(), items.end(),
                     [](const WindowLayoutItem& a, const WindowLayoutItem& b) { return a.zIndex < b.zIndex; });
}

CapturedWindowSummary capturedWindowSummary(const QString& padId)
{
    auto items = readLayoutFile(workspaceLayoutPath(padId));
    if (!items || items->isEmpty())
        return {QStringLiteral("No windows captured yet."), 0};
    sortCapturedWindows(*items);
    QString text;
    // The 40 characters per line are only an estimate that saves reallocations; longer text still
    // fits.
    text.reserve(items->size() * 40);
    for (qsizetype i = 0; i < items->size(); ++i) {
        const WindowLayoutItem& item = (*items)[i];
        QString title = item.windowName.trimmed();
        if (title.isEmpty())
            title = QStringLiteral("(Untitled Window)");
        if (i)
            text += u'\n';
        // Numbers start at 1: a second Finder window with a blank name reads "2. [Finder]
        // (Untitled Window)".
        text += QString::number(i + 1) + QStringLiteral(". [") + item.ownerName + QStringLiteral("] ") + title;
    }
    return {text, int(items->size())};
}

QString captureTimeText(const QDateTime& at) { return at.toLocalTime().toString(QStringLiteral("HH:mm:ss")); }

WorkspaceCaptureStatus WorkspaceCaptureStatus::read(const QString& padId)
{
    WorkspaceCaptureStatus s;
    const QFileInfo info(workspaceLayoutPath(padId));
    s.exists = info.exists();
    if (s.exists) {
        const QDateTime modified = info.lastModified();
        // Without a valid time, modified stays empty and the section hides its time label.
        if (modified.isValid())
            s.modified = modified;
    }
    // Read whether or not the file exists, as the summary also supplies the placeholder text. A
    // file that exists but cannot be decoded gives exists with a count of 0.
    s.summary = capturedWindowSummary(padId);
    return s;
}

WorkspaceEditorModel::WorkspaceEditorModel(ButtonAssignPanelModel& panel, QObject* parent)
    : QObject(parent)
    , panel_(panel)
{
}

void WorkspaceEditorModel::setCapturing(bool on)
{
    if (on == capturing_)
        return;
    capturing_ = on;
    emit capturingChanged();
}

void WorkspaceEditorModel::captureWorkspace()
{
    // One capture at a time: the flag set below stays up until captureDone takes it down.
    if (capturing_)
        return;
    // Id and address are fixed now, because the draft may belong to another PAD when the capture
    // ends.
    const QString padId = panel_.binding().id();
    const QString url = workspaceRestoreURLFor(padId);
    std::shared_ptr<WorkspaceHost> host;
    if (MultipeerHostManager* h = panel_.hostManager())
        host = HostTriggerAdapter::make(*h);
    setCapturing(true);
    PadModeWorkspaceProcessor::shared().captureLayoutAsync(
        padId, url, QString::fromLatin1(peerName), host,
        [self = QPointer<WorkspaceEditorModel>(this), padId, url](std::optional<int> count) {
            // The model may be gone by the time a capture of several seconds completes.
            if (self)
                self->captureDone(padId, url, count);
        });
}

void WorkspaceEditorModel::captureDone(const QString& padId, const QString& url, std::optional<int> count)
{
    // These steps come before any return, so the button is released and the views are refreshed
    // even after a failure or a change of PAD.
    setCapturing(false);
    panel_.bumpWorkspaceCaptureRevision();
    emit captureFinished(count.has_value());
    // Another PAD is shown by now: its draft is not this capture's.
    if (panel_.binding().id() != padId)
        return;
    if (!count) {
        failure(QStringLiteral("Workspace capture failed: nothing was stored for this PAD"));
        return;
    }
    // Taken afresh instead of from the start of the capture, so edits made while it ran survive;
    // only the address is replaced.
    ButtonConfig pad = panel_.binding();
    pad.actionURL = url;
    panel_.editDraft(pad);
    toast(QStringLiteral("WORKSPACE CAPTURED"), QString::number(*count) + QStringLiteral(" Windows Stored"),
          QStringLiteral("camera.viewfinder"));
}

void WorkspaceEditorModel::clearWorkspaceCapture(const QString& path)
{
    QFile file(path);
    // A file that is already missing counts as removed, so clearing twice succeeds both times.
    const bool gone = !file.exists() || file.remove();
    panel_.bumpWorkspaceCaptureRevision();
    panel_.applyDraft();
    if (!gone) {
        failure(QStringLiteral("Workspace capture could not be removed: ") + file.errorString());
        return;
    }
    toast(QStringLiteral("WORKSPACE CLEARED"), QStringLiteral("Layout Data Removed"), QStringLiteral("trash"));
}

void WorkspaceEditorModel::toast(const QString& title, const QString& subtitle, const QString& icon)
{
    if (MultipeerHostManager* host = panel_.hostManager()) {
        emit host->saveToastRequested(title, subtitle, icon);
        return;
    }
    // The fields stand in the order title, icon, subtitle here, whereas the host's signal takes
    // the subtitle before the icon.
    SaveToastCenter::shared().post(SaveToastRequest {title, icon, subtitle});
}

void WorkspaceEditorModel::failure(const QString& text)
{
    panel_.setStatusMessage(QStringLiteral("❌ [") + QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))
                            + QStringLiteral("] - ") + text);
}

} // namespace kestrune
