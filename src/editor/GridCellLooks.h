#pragma once
#include "model/ButtonConfig.h"

#include <QColor>
#include <QString>
#include <optional>

namespace kestrune {

// The flags the editor hands a grid cell for each drawing.
struct GridCellState {
    bool isSelected = false;
    bool isDragSource = false;  // a drag that started on this cell is under way
    bool isDropTarget = false;  // a drag hovers over this cell
    std::optional<QString> activePanelMode;  // the assign panel's mode; the selected cell only
    bool hasClipboardData = false;           // a copied PAD can be pasted
    bool operator==(const GridCellState&) const = default;
};

// What a grid cell shows, decided from the PAD and the flags alone.
namespace cellLooks {

inline constexpr double kCornerRadius = 8;
inline constexpr double kDragSourceScale = 0.9;
inline constexpr double kDropTargetScale = 1.05;
inline constexpr double kScaleAnimationSeconds = 0.15;

// Not empty, not "PAD..." or "Button...", no mode word in any case, not "TRACK PAD".
bool hasCustomLabel(const QString& label);
// A PAD with nothing to show gets the empty-PAD face; never while selected.
bool isBlankPad(const ButtonConfig& pad, bool isSelected);

QColor fillColor(const ButtonConfig& pad, const GridCellState& state);
QColor borderColor(const ButtonConfig& pad, const GridCellState& state);
// 2 points while dragged or hovered; else 1 for a transparent border token, 2 otherwise.
double borderWidth(const ButtonConfig& pad, const GridCellState& state);
// The face text's colour: white unless iconColor names one.
QColor textColor(const ButtonConfig& pad);
double scale(const GridCellState& state);
bool isTrackpad(const ButtonConfig& pad);

// "TRIG" -> "TRIGGER", "CTRL" -> "CONTROL", "MON" -> "MONITOR", "WORK" ->
// "WORKSPACE", "TrackPad" -> "TRACKPAD", any other text upper-cased.
QString normalizedPanelMode(const QString& mode);
// Whether the PAD's action already belongs to a (normalised) mode; a
// WORKSPACE action fits only while its layout file exists in dataFolder.
bool actionFitsMode(const ButtonConfig& pad, const QString& mode, const QString& dataFolder);
// The hint the selected cell blinks while its action does not fit the panel's mode.
std::optional<QString> modeHint(const ButtonConfig& pad, const GridCellState& state, const QString& dataFolder);

// "btn_<n>_true" or "..._false": a new identity is a new cell, whose
// selection outline starts its blink lit.
QString identity(const ButtonConfig& pad, bool isSelected);

} // namespace cellLooks

} // namespace kestrune
