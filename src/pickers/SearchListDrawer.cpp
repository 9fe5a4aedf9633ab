/*
 * Builds and wires the common body of a searchable list drawer: a search field, a scrolling list
 * and a close bar. The list hands painting and activation of its rows to the subclass, which
 * passes a pick on through prompt(). Closing goes through the drawer's flag in the model, and a
 * change of the panel's anchors places the drawer again.
 */
#include "pickers/SearchListDrawer.h"

#include "panel/ButtonAssignPanelModel.h"
#include "pickers/DrawerItemList.h"
#include "widgets/controls/ControlPalette.h"
#include "widgets/controls/ScrollArea.h"
#include "widgets/controls/TextField.h"

#include <algorithm>

namespace kestrune {

SearchListDrawer::SearchListDrawer(DrawerKind kind, PanelDrawer flag, ButtonAssignPanelModel& model, QWidget* layer,
                                   const QString& placeholder, double rowHeight, double rowSpacing, Prompt prompt)
    : DrawerFrameView(
          kind, layer,
          [&model, flag] { return model.anchorRect(ButtonAssignPanelModel::anchorOf(flag)); },
          controls::ControlPalette::accentRed())
    , model_(model)
    , flag_(flag)
    , prompt_(prompt ? std::move(prompt) : [&model](const QString& source) { model.promptRecommendedIcon(source); })
{
    field_ = new controls::SearchField(this);
    // The drawers' search keeps its outline when it takes the keyboard.
    controls::TextField::Style plain = field_->fieldStyle();
    plain.focusRing = Qt::transparent;
    field_->setFieldStyle(plain);
    field_->setMagnifierVisible(false);
    field_->setClearButtonVisible(false);
    field_->setPlaceholderText(placeholder);

    area_ = new controls::ScrollArea(this);
    // The row callbacks reach pure virtual methods, so they must not be called before the subclass
    // is constructed.
    list_ = new DrawerItemList(
        rowHeight, rowSpacing, [this](QPainter& p, int row, const QRectF& rect) { paintListRow(p, row, rect); }, area_);
    area_->setWidget(list_);
    connect(list_, &DrawerItemList::activated, this, [this](int row) { rowActivated(row); });

    closeBar_ = new DrawerCloseBar(this);
    connect(closeBar_, &DrawerCloseBar::clicked, this, &SearchListDrawer::closeDrawer);
    connect(&model, &ButtonAssignPanelModel::anchorsChanged, this, &DrawerFrameView::place);
}

// Only lowers the flag; the widget is neither hidden nor deleted here.
void SearchListDrawer::closeDrawer() { model_.setDrawerOpen(flag_, false); }

// The scroll area is not placed here; the caller gets the rectangle left for it.
QRectF SearchListDrawer::layOutColumn()
{
    const QRectF c = contentRect();
    const double spacing = chrome().columnSpacing;
    const double fieldHeight = field_->sizeHint().height();
    const double barHeight = closeBar_->sizeHint().height();
    field_->setGeometry(QRectF(c.left(), c.top(), c.width(), fieldHeight).toRect());
    const double top = c.top() + fieldHeight + spacing;
    const double barTop = c.bottom() - barHeight;
    closeBar_->setGeometry(QRectF(c.left(), barTop, c.width(), barHeight).toRect());
    // With a column 300 high, a field of 30, a bar of 40 and spacing 8, the room starts at 38 and
    // is 260 - 8 - 38 = 214 high. In a column too short for all three it is 0, not negative.
    return {c.left(), top, c.width(), std::max(0.0, barTop - spacing - top)};
}

} // namespace kestrune
