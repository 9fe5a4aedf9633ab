#pragma once
#include "panel/PanelParts.h"

#include <QWidget>
#include <functional>

namespace kestrune {

namespace controls {
class FlatButton;
}

// The CONTROL and MONITOR mode content: one wide button naming the PAD's
// item, derived from its address on every change of the draft, that opens
// or closes its picker drawer and anchors it.
class PickerButtonSection : public QWidget {
    Q_OBJECT
public:
    using Namer = std::function<QString(const QString& actionURL)>;
    PickerButtonSection(PanelPartContext& context, PanelDrawer drawer, Namer namer, QWidget* parent = nullptr);
    controls::FlatButton* button() const { return button_; }

private:
    void showName();

    ButtonAssignPanelModel& model_;
    Namer namer_;
    controls::FlatButton* button_;
};

QWidget* makeControlSection(PanelPartContext& context, QWidget* parent);
QWidget* makeMonitorSection(PanelPartContext& context, QWidget* parent);

} // namespace kestrune
