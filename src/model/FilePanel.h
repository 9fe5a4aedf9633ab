#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QWindow;

namespace kestrune {

// What the store asks of a file panel. The panels themselves are widgets, so
// the application layer presents them through FilePanelPresenter.
struct FilePanelRequest {
    // openFileOrFolder: one existing file or folder, any name.
    enum class Mode { save, open, openFileOrFolder };
    Mode mode = Mode::open;
    QString title;
    QString defaultName;     // save panels only
    QStringList extensions;  // allowed file-name extensions without the dot (none: any)
    QString filterName;      // the filter's name shown beside them ("Images"); none for a bare list

    // The open panel of one image file of the given extensions.
    static FilePanelRequest openImage(const QString& title, const QStringList& extensions)
    {
        return {Mode::open, title, {}, extensions, QStringLiteral("Images")};
    }
};

// The response code of a confirmed panel.
inline constexpr int filePanelOK = 1;

using FilePanelCompletion = std::function<void(int response, const std::optional<QString>& chosenPath)>;

class FilePanelPresenter {
public:
    virtual ~FilePanelPresenter() = default;
    // With a window: a window-modal panel attached to it, completion later.
    // Without: an application-modal panel, completion before returning.
    // The completion runs exactly once, on the main thread.
    virtual void present(const FilePanelRequest& request, QWindow* window, FilePanelCompletion completion) = 0;
};

// Set by the application at start-up; none until then (the panels then do nothing).
void setFilePanelPresenter(std::shared_ptr<FilePanelPresenter> presenter);
std::shared_ptr<FilePanelPresenter> filePanelPresenter();

// The editor window, when one is open; set by the application delegate.
void setEditorWindowProvider(std::function<QWindow*()> provider);
QWindow* editorWindow();

// Calls handler with the chosen file when the panel was confirmed and has one.
void handleFilePanelResult(int response, const std::optional<QString>& chosenPath,
                           const std::function<void(const QString&)>& handler);

// Runs a panel on the given window, else the focused window, else the editor
// window, else application-modal; the handler gets the chosen file.
void presentFilePanel(const FilePanelRequest& request, QWindow* window,
                      std::function<void(const QString&)> handler);

} // namespace kestrune
