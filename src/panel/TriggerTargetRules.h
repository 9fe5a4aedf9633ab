#pragma once
#include "model/ButtonConfig.h"

#include <QString>
#include <QUrl>
#include <optional>

class QMimeData;

namespace kestrune {

// What the TRIGGER target editor writes into a PAD when its target is
// typed, committed with Return, dropped or chosen in the file panel:
// `actionURL`, `targetApp` (a bundle or desktop entry name such as
// "Safari.app" or "firefox-esr.desktop", else the empty text, never none)
// and, where the PAD has none, `label`. Pure functions.
struct TriggerTargetRules {
    TriggerTargetRules() = delete;

    // The edited PAD and the text an icon search is asked for, if any.
    struct Change {
        ButtonConfig pad;
        std::optional<QString> iconSearch;
    };

    // Return in the target field: the target application follows the
    // trimmed text (an application path names it, a host action keeps it,
    // anything else, a web address ending in ".app" too, clears it); a
    // search runs for a trimmed text that begins with "http", ends with
    // ".app" or holds a "/".
    static Change committed(const ButtonConfig& pad);
    // Every change of the text: a text that is empty or a web or host
    // address clears a target application; nothing otherwise.
    static std::optional<ButtonConfig> afterTextChange(const ButtonConfig& pad);
    // A URL dropped on the field: a web address as written, anything else
    // its decoded path; no search.
    static ButtonConfig dropped(const ButtonConfig& pad, const QUrl& url);
    // A file or folder chosen in the file panel (a folder's address ends in
    // "/"); the search runs for its path.
    static Change chosen(const ButtonConfig& pad, const QString& path, bool isFolder);

    // The URL a drop offers, first item only: its URLs, then a Mozilla URL,
    // then text that reads as an absolute URL with a scheme. Nothing for
    // anything else.
    static std::optional<QUrl> dropURL(const QMimeData& data);

    // "http://" or "https://".
    static bool isWebAddress(const QString& trimmed);
    // A path that ends in an application bundle or a desktop entry.
    static bool isApplicationName(const QString& lastComponent);
};

} // namespace kestrune
