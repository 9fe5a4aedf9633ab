#pragma once
#include "panel/IconDesignEditor.h"
#include "panel/PanelParts.h"

#include "paint/Ticker.h"
#include "widgets/controls/NeonOutlineView.h"

#include <QPointer>
#include <QWidget>

namespace kestrune {

namespace controls {
class FlatButton;
class TextField;
} // namespace controls

// The ICON DESIGN row: the "ICON TEXT" field, "Set Image" (ringed by the
// blinking neon outline while there are icon suggestions) and, while the
// PAD has an icon image, the trash button.
class IconDesignSection : public QWidget {
    Q_OBJECT
public:
    IconDesignSection(PanelPartContext& context, QWidget* parent = nullptr,
                      paint::Ticker& ticker = paint::Ticker::shared());
    ~IconDesignSection() override;

    IconDesignEditor& editor() { return editor_; }
    controls::TextField* iconTextField() const { return field_; }
    controls::FlatButton* setImageButton() const { return setImage_; }
    controls::FlatButton* trashButton() const { return trash_; }
    controls::NeonOutlineView* setImageOutline() const { return outline_; }

    static constexpr double rowHeight = 28;
    static QColor setImageColor() { return QColor(48, 81, 188); } // #3051BC

private:
    void draftChanged();
    void candidatesChanged();

    ButtonAssignPanelModel& model_;
    IconDesignEditor editor_;
    controls::TextField* field_ = nullptr;
    controls::FlatButton* setImage_ = nullptr;
    controls::FlatButton* trash_ = nullptr;
    QPointer<controls::NeonOutlineView> outline_; // lives beside the section
    QString shownEmoji_;
    QString trashFor_; // the icon path the trash button was shown for
};

QWidget* makeIconDesignSection(PanelPartContext& context, QWidget* parent);

} // namespace kestrune
