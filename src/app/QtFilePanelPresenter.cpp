/*
 * Turns a file panel request into a Qt file dialog and reports the outcome through the completion.
 * The request's mode picks the dialog class, accept mode and file mode. With a parent widget,
 * present returns while the dialog is still open; without one, it blocks until the user has
 * answered.
 */
#include "app/QtFilePanelPresenter.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>
#include <QWindow>

namespace kestrune {

namespace {

// Qt's dialog chooses files or folders, never either: this one also takes
// the folder that is selected or typed when the user confirms, while a
// double click still opens it.
class FileOrFolderDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

protected:
    // QFileDialog::accept() would enter a chosen folder instead of finishing in ExistingFile mode.
    // Calling QDialog::accept() directly skips that step, so the dialog ends with the folder as
    // its result.
    void accept() override
    {
        const QStringList chosen = selectedFiles();
        if (chosen.size() == 1 && QFileInfo(chosen.front()).isDir()) {
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};

// Gives null for a null window or one that no top-level widget owns, which leads present to the
// application-modal branch.
QWidget* widgetOf(QWindow* window)
{
    if (!window)
        return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window)
            return w;
    return nullptr;
}
} // namespace

void QtFilePanelPresenter::present(const FilePanelRequest& request, QWindow* window, FilePanelCompletion completion)
{
    QWidget* parent = widgetOf(window);
    const bool either = request.mode == FilePanelRequest::Mode::openFileOrFolder;
    auto* dialog = either ? new FileOrFolderDialog(parent, request.title) : new QFileDialog(parent, request.title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A native dialog would not run the accept() override above.
    if (either)
        dialog->setOption(QFileDialog::DontUseNativeDialog);
    const bool save = request.mode == FilePanelRequest::Mode::save;
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QStringList patterns;
    for (const QString& ext : request.extensions)
        patterns << "*." + ext;
    // Extensions come without a dot: "a" and "b" with the filter name "Kits" give "Kits (*.a
    // *.b)".
    if (!patterns.isEmpty())
        dialog->setNameFilter(request.filterName.isEmpty()
                                  ? patterns.join(' ')
                                  : QStringLiteral("%1 (%2)").arg(request.filterName, patterns.join(' ')));
    if (save && !request.defaultName.isEmpty())
        dialog->selectFile(request.defaultName);
    // Shared with the lambda so that the completion runs at most once.
    auto done = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, completion, done](int result) {
        if (*done)
            return;
        *done = true;
        const QStringList files = dialog->selectedFiles();
        // Only the first path is reported; cancelling gives 0 and no path.
        if (result == QDialog::Accepted && !files.isEmpty())
            completion(filePanelOK, files.front());
        else
            completion(0, std::nullopt);
    });
    if (parent) {
        dialog->setWindowModality(Qt::WindowModal);
        dialog->open();
    } else {
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->exec(); // the completion runs before this returns
    }
}

} // namespace kestrune
