#pragma once
#include "panel/PanelParts.h"

#include <QWidget>
#include <cstdint>

namespace kestrune {

class PanelSectionHeader;

// The DEBOUNCE section: "DEBOUNCE: <ms> ms" under its divider, and the eight
// chips from 50 to 1000 ms that set the draft's debounce. For a custom
// macro the chips shorter than the macro itself are dimmed and take no
// click. An empty debounce reads 250 and stays empty until a chip is hit.
class DebounceSection : public QWidget {
    Q_OBJECT
public:
    DebounceSection(PanelPartContext& context, QWidget* parent = nullptr);

    PanelSectionHeader* header() const { return header_; }
    // The chips' row, and one chip in it.
    QWidget* chipRow() const { return chips_; }
    QRectF chipRect(int index) const;
    int64_t minimumMs() const;
    static QString headerText(const ButtonConfig& pad);

private:
    friend class DebounceChips;
    void refresh();
    void chipClicked(int index);

    ButtonAssignPanelModel& model_;
    PanelSectionHeader* header_ = nullptr;
    QWidget* chips_ = nullptr;
};

QWidget* makeDebounceSection(PanelPartContext& context, QWidget* parent);

} // namespace kestrune
