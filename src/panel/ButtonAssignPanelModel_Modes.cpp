// The mode tabs: what a change of the selected mode does to the draft, with
// the cache that gives a mode left and revisited back what it had.
#include "panel/ButtonAssignPanelModel.h"

#include "model/PadActionParser.h"

namespace kestrune {

void ButtonAssignPanelModel::selectMode(const QString& mode)
{
    if (mode != selectedMode())
        editor_.setSelectedPanelMode(mode);
}

void ButtonAssignPanelModel::onSelectedModeChanged()
{
    const QString previous = std::exchange(shownMode_, selectedMode());
    emit selectedModeChanged();
    if (previous != shownMode_)
        applyModeDefaults(previous, shownMode_);
}

bool ButtonAssignPanelModel::modeSwitchSkipped(const QString& actionURL, const QString& mode)
{
    // The URL's own mode, so that a knob or "macro://" PAD selected while
    // another tab shows is never rewritten into a blank one of its mode.
    return PadActionParser::actionMode(actionURL) == mode;
}

ButtonConfig ButtonAssignPanelModel::freshModeRecord(const ButtonConfig& draft, const QString& mode)
{
    ButtonConfig r = draft;
    r.label.clear();
    r.emoji.clear();
    r.iconPath = QString();
    r.fillColor = QString();
    r.targetApp = QString();
    r.colorClass = QStringLiteral("standby-gray");
    r.borderColor = QStringLiteral("clear");
    r.iconColor = QStringLiteral("clear");
    if (mode == u"TRACKPAD")
        r.actionURL = QStringLiteral("sys://trackpad");
    else if (mode == u"CONTROL")
        r.actionURL = QStringLiteral("sys://control");
    else if (mode == u"MONITOR")
        r.actionURL = QStringLiteral("sys://monitor");
    else if (mode == u"WORKSPACE")
        r.actionURL = QStringLiteral("sys://workspace/restore?id=") + draft.id();
    else
        r.actionURL.clear();
    return r;
}

void ButtonAssignPanelModel::applyModeDefaults(const QString& previous, const QString& next)
{
    const ButtonConfig draft = binding();
    if (modeSwitchSkipped(draft.actionURL, next))
        return;
    modeCache_.insert(previous, draft);
    ButtonConfig record;
    if (const auto it = modeCache_.constFind(next); it != modeCache_.constEnd()) {
        record = *it;
    } else {
        if (next == u"TRACKPAD")
            parseTrackpadURL(QString::fromLatin1(defaultTrackpadURL));
        record = freshModeRecord(draft, next);
    }
    editDraft(record);
    updateAnyFieldFocus();
}

} // namespace kestrune
