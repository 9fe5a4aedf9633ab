#pragma once
#include "model/FileTransaction.h"

#include <QUndoCommand>
#include <functional>
#include <memory>

namespace kestrune {

// One undo step of the editor: the operation has already run when it is
// registered, so redo does nothing, and once undone it leaves the list (no
// redo). It keeps the files the operation replaced or removed until it goes,
// so the undo can put them back.
class EditorUndoCommand : public QUndoCommand {
public:
    using Undo = std::function<void(FileTransaction* files)>;
    EditorUndoCommand(const QString& text, std::unique_ptr<FileTransaction> files, Undo undo)
        : QUndoCommand(text)
        , files_(std::move(files))
        , undo_(std::move(undo))
    {
    }
    void undo() override
    {
        if (undo_)
            std::exchange(undo_, nullptr)(files_.get());
        files_.reset();
        setObsolete(true);
    }
    void redo() override {}

private:
    std::unique_ptr<FileTransaction> files_;
    Undo undo_;
};

} // namespace kestrune
