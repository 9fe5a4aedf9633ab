/*
 * Draws a numbered grid of PADs in a drawer and turns a click on one into a selection in the
 * panel's model. PadJumpGrid holds the geometry, so painting and hit testing work from the same
 * rectangles. The overlay keeps no selection of its own: it asks the model's editor whenever it
 * needs one, and signals from the editor and the model lead to selectionChanged(), which updates
 * the blink and repaints. Each ticker frame repaints and then requests the next.
 */
#include "pickers/PadDrawerOverlay.h"

#include "editor/EditorModel.h"
#include "paint/Fonts.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "panel/ButtonAssignPanelModel.h"
#include "widgets/controls/ControlPalette.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;

namespace {

// A drawer 300 wide leaves 300 - 16 - 20 = 264 for the cells, so a column is 44; one 60 wide would
// leave 4 per column and gets the minimum of 10.
double columnWidth(double drawerWidth)
{
    const double room = drawerWidth - 2 * PadJumpGrid::padding - (PadJumpGrid::columns - 1) * PadJumpGrid::spacing;
    return std::max(PadJumpGrid::minimumColumn, room / PadJumpGrid::columns);
}

// Rounds up, so a part-filled last row would still count: (30 + 5) / 6 gives 5 rows.
constexpr int rowCount() { return (PadJumpGrid::cells + PadJumpGrid::columns - 1) / PadJumpGrid::columns; }

} // namespace

QRectF PadJumpGrid::cellRect(int n, double drawerWidth)
{
    const double side = columnWidth(drawerWidth);
    const double gridWidth = columns * side + (columns - 1) * spacing;
    // The grid is centred when its columns cannot shrink to the room.
    const double left = std::max(padding, (drawerWidth - gridWidth) / 2);
    // Cells count from 1 but rows and columns from 0: cell 8 is at row 1, column 1.
    const int row = (n - 1) / columns;
    const int column = (n - 1) % columns;
    return {left + column * (side + spacing), padding + row * (side + spacing), side, side};
}

double PadJumpGrid::contentHeight(double drawerWidth)
{
    // Cells are square, so the height follows from the width: at 300 it is 16 + 5 * 44 + 4 * 4 =
    // 252.
    return 2 * padding + rowCount() * columnWidth(drawerWidth) + (rowCount() - 1) * spacing;
}

int PadJumpGrid::cellAt(QPointF pos, double drawerWidth)
{
    // The gaps and the padding belong to no cell, so a point there ends up as 0.
    for (int n = 1; n <= cells; ++n)
        if (cellRect(n, drawerWidth).contains(pos))
            return n;
    return 0;
}

PadDrawerOverlay::PadDrawerOverlay(ButtonAssignPanelModel& model, QWidget* layer, Ticker& ticker)
    : DrawerFrameView(
          DrawerKind::PadJump, layer, [&model] { return model.anchorRect(PanelAnchor::PadDrawer); },
          controls::ControlPalette::accentRed())
    , model_(model)
    , blink_(ticker.clock())
{
    // The subscription must exist before selectionChanged() is called below, which already
    // requests a frame through it.
    frames_ = ticker.subscribe([this](double) {
        update();
        requestBlinkFrame();
    });
    connect(&model.editor(), &EditorModel::selectedButtonIdChanged, this, &PadDrawerOverlay::selectionChanged);
    connect(&model, &ButtonAssignPanelModel::draftChanged, this, &PadDrawerOverlay::selectionChanged);
    selectionChanged();
    place();
}

int PadDrawerOverlay::selectedCell() const
{
    const std::optional<QString>& selected = model_.editor().selectedButtonId();
    if (!selected)
        return 0;
    // Identifiers are compared within the bank shown now, so a selected button that is none of its
    // 30 PADs marks no cell.
    for (int n = 1; n <= PadJumpGrid::cells; ++n)
        if (*selected == model_.padIdentifierInShownBank(n))
            return n;
    return 0;
}

void PadDrawerOverlay::selectionChanged()
{
    const int cell = selectedCell();
    blink_.setActive(cell != 0);
    // A newly marked cell starts lit.
    blink_.restartOnChange(model_.editor().selectedButtonId().value_or(QString()));
    requestBlinkFrame();
    update();
}

void PadDrawerOverlay::requestBlinkFrame()
{
    frames_.requestFrame(blink_.nextFrameTime());
}

void PadDrawerOverlay::tapCell(int n)
{
    // Cell 0 means "no cell" throughout, so it is turned away here with other numbers outside the
    // grid.
    if (n < 1 || n > PadJumpGrid::cells)
        return;
    model_.selectPadInShownBank(n);
    model_.setDrawerOpen(PanelDrawer::Pad, false, FlagAnimation::EaseOut);
}

void PadDrawerOverlay::paintContent(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const int selected = selectedCell();
    const QFont caption = paint::font(FontDesign::Monospaced, 10, FontWeight::Bold);
    const QFont number = paint::font(FontDesign::Monospaced, 20, FontWeight::Bold);
    const double captionHeight = lineHeight(caption);
    const double numberHeight = lineHeight(number);
    for (int n = 1; n <= PadJumpGrid::cells; ++n) {
        const QRectF cell = PadJumpGrid::cellRect(n, w);
        const QPainterPath shape = continuousRoundedRect(cell, 4);
        p.fillPath(shape, withOpacity(Qt::white, 0.06));
        p.strokePath(continuousRoundedRect(cell.adjusted(1, 1, -1, -1), 3), makePen(withOpacity(Qt::white, 0.2), 2));
        const QColor ink = n == selected ? QColor(Qt::white) : palette::gray();
        // The two lines sit 2 closer than touching.
        const double top = cell.center().y() - (captionHeight + numberHeight - 2) / 2;
        drawLine(p, QRectF(cell.left(), top, cell.width(), captionHeight), QStringLiteral("PAD"),
                 TextStyle(caption, ink, Qt::AlignCenter));
        drawLine(p, QRectF(cell.left(), top + captionHeight - 2, cell.width(), numberHeight), QString::number(n),
                 TextStyle(number, ink, Qt::AlignCenter));
    }
    // Drawn after the loop, so no neighbouring cell is painted over the outline.
    if (selected)
        drawNeonOutline(p, PadJumpGrid::cellRect(selected, w), outline, blink_.strength());
}

void PadDrawerOverlay::paintEvent(QPaintEvent* event)
{
    DrawerFrameView::paintEvent(event);
    QPainter p(this);
    paintContent(p);
}

void PadDrawerOverlay::mousePressEvent(QMouseEvent* event)
{
    // A press of another button stores 0, which also drops a left press still pending.
    pressed_ = event->button() == Qt::LeftButton ? PadJumpGrid::cellAt(event->position(), width()) : 0;
    event->accept();
}

void PadDrawerOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    const int cell = event->button() == Qt::LeftButton ? PadJumpGrid::cellAt(event->position(), width()) : 0;
    // Press and release must fall on the same cell; sliding to another cell or into a gap selects
    // nothing.
    const bool hit = cell != 0 && cell == pressed_;
    pressed_ = 0;
    event->accept();
    // Comes last because it closes the drawer; the press is already forgotten and the event
    // accepted.
    if (hit)
        tapCell(cell);
}

} // namespace kestrune
