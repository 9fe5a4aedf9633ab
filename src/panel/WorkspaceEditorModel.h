#pragma once
#include "actions/workspace/WindowLayoutItem.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace kestrune {

class ButtonAssignPanelModel;

// What a PAD's layout file lists: one line per window, frontmost first
// ("1. [Finder] Downloads"), and the number of records.
struct CapturedWindowSummary {
    QString text;
    int count = 0;
    bool operator==(const CapturedWindowSummary&) const = default;
};

// The PAD's own layout file, "workspace_layout_<id>.json" in the data folder.
QString workspaceLayoutPath(const QString& padId);
// The address that restores it.
QString workspaceRestoreURLFor(const QString& padId);
// By zIndex, front to back; equal ones keep their order in the file.
void sortCapturedWindows(QList<WindowLayoutItem>& items);
// "No windows captured yet." and 0 for a missing, unreadable, undecodable
// or empty file.
CapturedWindowSummary capturedWindowSummary(const QString& padId);
// The local time as "HH:mm:ss", 24-hour.
QString captureTimeText(const QDateTime& at);

// What the WORKSPACE editor shows of the file: whether it exists, its
// modification time, the summary.
struct WorkspaceCaptureStatus {
    bool exists = false;
    std::optional<QDateTime> modified;
    CapturedWindowSummary summary;
    static WorkspaceCaptureStatus read(const QString& padId);
};

// The WORKSPACE editor's two actions on the panel's PAD. The capture runs
// on a pool thread (the window list and its scripts may take seconds);
// while it runs isCapturing() holds. Its completion repoints the PAD at its
// own layout, hands the draft to the editor and toasts, but only when the
// file was written and the panel still shows that PAD; a failure keeps the
// address and says so on the status line. Main thread.
class WorkspaceEditorModel : public QObject {
    Q_OBJECT
public:
    static constexpr const char* peerName = "LocalMac";
    explicit WorkspaceEditorModel(ButtonAssignPanelModel& panel, QObject* parent = nullptr);

    void captureWorkspace();
    // Removes the file the section showed; "WORKSPACE CLEARED" only once it is gone.
    void clearWorkspaceCapture(const QString& path);
    bool isCapturing() const { return capturing_; }

signals:
    void capturingChanged();
    // A capture ended (written or not), for tests and the view.
    void captureFinished(bool written);

private:
    void setCapturing(bool on);
    void captureDone(const QString& padId, const QString& url, std::optional<int> count);
    void toast(const QString& title, const QString& subtitle, const QString& icon);
    void failure(const QString& text);

    ButtonAssignPanelModel& panel_;
    bool capturing_ = false;
};

} // namespace kestrune
