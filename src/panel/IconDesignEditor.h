#pragma once
#include "panel/ButtonAssignPanelModel.h"

#include <QObject>
#include <QString>

namespace kestrune {

// The ICON DESIGN row's operations on the panel's draft: the icon text
// (typing in it, or Return, drops an icon image), "Set Image" (the icon
// drawer, with fresh suggestions for the target) and the trash button (the
// image and the custom colours go). Main thread.
class IconDesignEditor : public QObject {
    Q_OBJECT
public:
    explicit IconDesignEditor(ButtonAssignPanelModel& panel, QObject* parent = nullptr);

    static bool hasImage(const ButtonConfig& pad) { return pad.iconPath && !pad.iconPath->isEmpty(); }

    // The field's own edit.
    void setIconText(const QString& text);
    // Return in the field: the image goes and the field lets go of the keyboard.
    void iconTextSubmitted();
    // Every change of the draft's icon text, whatever made it: typed into
    // the focused field it drops the image; the draft is handed back.
    void iconTextChanged();
    void setImagePressed();
    // keptIconPath: the image the trash button was shown for.
    void trashPressed(const QString& keptIconPath);

private:
    ButtonAssignPanelModel& panel_;
};

} // namespace kestrune
