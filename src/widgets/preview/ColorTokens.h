#pragma once
#include "model/ButtonConfig.h"

#include <QColor>
#include <QString>
#include <optional>

namespace kestrune {

// A PAD's fillColor, borderColor and iconColor hold a token ("go-green",
// "standby-gray", ...) or a "#RRGGBB[AA]" text, compared exactly: no
// trimming, no case folding. Two palettes read them, and they differ on
// purpose: the editor's grid and the widget previews use colorFromToken,
// the face image rendered into a PAD's automatic icon uses paletteColor.

// Transparent for none, "clear" or a "#" text that is no colour; grey at
// 0.85 for any text it does not know, the empty one included.
QColor colorFromToken(const std::optional<QString>& token);
// fallback for none, the empty text and "clear"; white for a text it does
// not know, a "#" text that is no colour included.
QColor paletteColor(const std::optional<QString>& token, const QColor& fallback);
// The colour a widget preview is tinted with: the PAD's iconColor through
// colorFromToken, white when it is none, empty or "clear".
QColor widgetThemeColor(const ButtonConfig& config);

} // namespace kestrune
