/*
 * Turns a PAD's stored tokens and the cell's drag and selection flags into colours, border, scale
 * and mode hint. Nothing is kept between calls; the one outside input is the layout file that
 * actionFitsMode() looks for on disk. Drag flags come before the PAD's own tokens, and modeHint()
 * normalises the panel's mode before asking actionFitsMode(), which compares full upper-case names
 * only.
 */
#include "editor/GridCellLooks.h"

#include "model/NumberText.h"
#include "model/PadActionParser.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "widgets/preview/ColorTokens.h"

#include <QFileInfo>

namespace kestrune::cellLooks {

namespace {

// A missing or empty token counts as standby, so a false result also tells the caller that the
// optional holds a value; isBlankPad() dereferences it on that ground.
bool isStandbyFill(const std::optional<QString>& fill)
{
    return !fill || fill->isEmpty() || *fill == u"standby-gray";
}

bool isUnsetToken(const std::optional<QString>& token)
{
    return !token || token->isEmpty() || *token == u"clear";
}

bool goesBeyond(const QString& url, const char* prefix)
{
    return url.startsWith(QLatin1String(prefix)) && url != QLatin1String(prefix);
}

} // namespace

bool hasCustomLabel(const QString& label)
{
    // These prefixes match in this exact case, unlike the mode words below: "PAD 7" is no custom
    // label, "Pad 7" is one, and "Monitor" is none.
    if (label.isEmpty() || label.startsWith(QLatin1String("PAD")) || label.startsWith(QLatin1String("Button")))
        return false;
    const QString upper = label.toUpper();
    for (const char* word : {"TRIGGER", "CONTROL", "WORKSPACE", "MONITOR", "TRACKPAD"})
        if (upper == QLatin1String(word))
            return false;
    return label != u"TRACK PAD";
}

bool isBlankPad(const ButtonConfig& pad, bool isSelected)
{
    return !isSelected && trimmedWhitespaceAndNewlines(pad.actionURL).isEmpty()
        && trimmedWhitespaceAndNewlines(pad.emoji).isEmpty() && !hasCustomLabel(pad.label)
        && (!pad.iconPath || pad.iconPath->isEmpty()) && (isStandbyFill(pad.fillColor) || *pad.fillColor == u"clear");
}

QColor fillColor(const ButtonConfig& pad, const GridCellState& state)
{
    if (state.isDropTarget)
        return paint::withOpacity(paint::palette::blue(), 0.3);
    if (state.isDragSource)
        return paint::withOpacity(paint::palette::orange(), 0.2);
    if (pad.fillColor && *pad.fillColor == u"clear")
        return Qt::transparent;
    if (isStandbyFill(pad.fillColor))
        return colorFromToken(QStringLiteral("#222222"));
    return colorFromToken(pad.fillColor);
}

QColor borderColor(const ButtonConfig& pad, const GridCellState& state)
{
    if (state.isDropTarget)
        return paint::palette::blue();
    if (state.isDragSource)
        return paint::palette::orange();
    // Unlike the fill, a "clear" border is not drawn transparent: it counts as unset and gets the
    // same red as a missing one.
    if (isUnsetToken(pad.borderColor))
        return colorFromToken(QStringLiteral("#FF3B30"));
    return colorFromToken(pad.borderColor);
}

double borderWidth(const ButtonConfig& pad, const GridCellState& state)
{
    if (state.isDropTarget || state.isDragSource)
        return 2;
    return colorFromToken(pad.borderColor).alpha() == 0 ? 1 : 2;
}

QColor textColor(const ButtonConfig& pad)
{
    return isUnsetToken(pad.iconColor) ? QColor(Qt::white) : colorFromToken(pad.iconColor);
}

double scale(const GridCellState& state)
{
    // Tested in the opposite order to the colours: a cell that is both source and target takes the
    // target's blue but shrinks to 0.9.
    if (state.isDragSource)
        return kDragSourceScale;
    if (state.isDropTarget)
        return kDropTargetScale;
    return 1.0;
}

bool isTrackpad(const ButtonConfig& pad)
{
    return pad.actionURL.startsWith(QLatin1String("sys://trackpad"));
}

QString normalizedPanelMode(const QString& mode)
{
    if (mode == u"TRIG")
        return QStringLiteral("TRIGGER");
    if (mode == u"CTRL")
        return QStringLiteral("CONTROL");
    if (mode == u"MON")
        return QStringLiteral("MONITOR");
    if (mode == u"WORK")
        return QStringLiteral("WORKSPACE");
    if (mode == u"TrackPad")
        return QStringLiteral("TRACKPAD");
    return mode.toUpper();
}

bool actionFitsMode(const ButtonConfig& pad, const QString& mode, const QString& dataFolder)
{
    const QString& url = pad.actionURL;
    using P = PadActionParser;
    // An exclusion list: any other non-empty action fits, so a web link or a file path is a
    // trigger.
    if (mode == u"TRIGGER")
        return !url.isEmpty()
            && !P::startsWithAny(url, {"sys://control", "sys://volume", "sys://shortcut", "sys://macro",
                                       "sys://monitor", "sys://workspace", "sys://trackpad"});
    if (mode == u"CONTROL")
        return url != u"sys://control"
            && P::startsWithAny(url, {"sys://control", "sys://volume", "sys://monitor/volume", "sys://knob/volume",
                                      "sys://dimmer", "sys://knob/dimmer", "sys://scroll", "sys://knob/scroll",
                                      "sys://shortcut", "sys://macro"});
    if (mode == u"MONITOR")
        return goesBeyond(url, "sys://monitor");
    // The action is tested first, so the disk is touched only for workspace PADs. An id of btn_3
    // looks for workspace_layout_btn_3.json.
    if (mode == u"WORKSPACE")
        return goesBeyond(url, "sys://workspace")
            && QFileInfo::exists(dataFolder + QStringLiteral("/workspace_layout_") + pad.id()
                                 + QStringLiteral(".json"));
    if (mode == u"TRACKPAD")
        return goesBeyond(url, "sys://trackpad");
    // A mode outside these five fits no action, so modeHint() returns it as the hint.
    return false;
}

std::optional<QString> modeHint(const ButtonConfig& pad, const GridCellState& state, const QString& dataFolder)
{
    if (!state.isSelected || !state.activePanelMode)
        return std::nullopt;
    const QString mode = normalizedPanelMode(*state.activePanelMode);
    if (actionFitsMode(pad, mode, dataFolder))
        return std::nullopt;
    return mode;
}

QString identity(const ButtonConfig& pad, bool isSelected)
{
    return pad.id() + (isSelected ? QStringLiteral("_true") : QStringLiteral("_false"));
}

} // namespace kestrune::cellLooks
