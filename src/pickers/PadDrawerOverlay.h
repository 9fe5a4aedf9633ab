#pragma once
#include "paint/NeonOutline.h"
#include "paint/Ticker.h"
#include "pickers/DrawerFrameView.h"

#include <vector>

namespace kestrune {

class ButtonAssignPanelModel;

// The PAD jump drawer's grid: 30 square cells numbered 1 to 30 in rows of
// six flexible columns (at least 10 wide, 4 apart), rows 4 apart, 8 in
// from every side of the drawer.
struct PadJumpGrid {
    static constexpr int cells = 30;
    static constexpr int columns = 6;
    static constexpr double spacing = 4;
    static constexpr double padding = 8;
    static constexpr double minimumColumn = 10;

    // Cell n's frame (1 to 30) in a drawer that wide.
    static QRectF cellRect(int n, double drawerWidth);
    static double contentHeight(double drawerWidth);
    // The cell under a point, or 0.
    static int cellAt(QPointF pos, double drawerWidth);
};

// The PAD jump drawer: the 30 PADs of the BANK being edited by number, the
// selected one lit and wrapped in the blinking neon outline. A tap selects
// that PAD, as a click on its cell in the grid would, and closes the drawer.
class PadDrawerOverlay : public DrawerFrameView {
    Q_OBJECT
public:
    static constexpr paint::NeonOutlineStyle outline {6, -3, 3.9, 6};

    PadDrawerOverlay(ButtonAssignPanelModel& model, QWidget* layer, paint::Ticker& ticker = paint::Ticker::shared());

    double contentHeight() const override { return PadJumpGrid::contentHeight(placement().width); }
    // The cell marked now, or 0: the one of the selected PAD, if it is in the BANK being edited.
    int selectedCell() const;
    // A tap on cell n.
    void tapCell(int n);
    double outlineStrength() const { return blink_.strength(); }

    // The cells and the outline, without the drawer's fill and border.
    void paintContent(QPainter& p);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void selectionChanged();
    void requestBlinkFrame();

    ButtonAssignPanelModel& model_;
    paint::NeonBlink blink_;
    paint::Ticker::Subscription frames_;
    int pressed_ = 0;
};

} // namespace kestrune
