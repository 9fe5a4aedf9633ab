#pragma once
#include <QString>
#include <optional>

namespace kestrune {

// What a WORKSPACE address asks for.
enum class WorkspaceAction { Save, Restore, Unknown };

// Decided by the address's path, never by a word elsewhere in it:
// "sys://workspace/save" saves; "sys://workspace/restore", ".../recall" and
// ".../preset" restore, as does "sys://workspace?preset=..." with no action.
// Case-sensitive; the text is trimmed first.
WorkspaceAction workspaceActionOf(const QString& url);

// Whether a layout name can be part of a file name directly inside the data
// folder: not empty, "." or "..", no '/', NUL or other control character, no
// broken UTF-16, and "workspace_layout_<name>.json" within the 255 bytes a
// file name may have. Anything else goes: spaces, dots, any script.
bool isUsableLayoutName(const QString& name);

// The layout file an address names. name is what logs and the history show
// (btn_12, Morning, rehearsal, workspace_layout); path is absent when the
// address names a layout that cannot be a file name.
struct WorkspaceLayoutRef {
    QString name;
    std::optional<QString> path;
};
WorkspaceLayoutRef resolveLayout(const QString& url);
std::optional<QString> layoutFilePath(const QString& url);

// The address of a remote's "workspace_restore" request: the name is
// query-encoded, so it can add no item of its own.
QString workspaceRestoreURL(const QString& name);

} // namespace kestrune
