/*
 * Keeps the application drawer in step with the editor and panel models: typed text goes to the
 * editor first, and the editor's change signal comes back to refilter the rows and, for one
 * repeated letter, scroll to a match. The filter text, focus flag and last jump live in those
 * models, so a newly built drawer takes up where the former one stood. A scroll is an animated
 * value that ticker frames copy, rounded, to the list area. A pick writes the binding, closes the
 * drawer and then prompts with the application's path.
 */
#include "pickers/AppDrawerOverlay.h"

#include "editor/EditorModel.h"
#include "paint/Fonts.h"
#include "paint/LayerCache.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/Symbols.h"
#include "paint/TextLayout.h"
#include "panel/ButtonAssignPanelModel.h"
#include "pickers/DrawerItemList.h"
#include "widgets/controls/ControlPalette.h"
#include "widgets/controls/ScrollArea.h"
#include "widgets/controls/TextField.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;

namespace {

// How a jump scrolls: the views' default ease.
const Animation jumpScroll = Animation::easeInOut(0.35);

} // namespace

AppDrawerOverlay::AppDrawerOverlay(ButtonAssignPanelModel& model, QWidget* layer, Ticker& ticker, Prompt prompt)
    : SearchListDrawer(DrawerKind::App, PanelDrawer::App, model, layer, QStringLiteral("Search Apps..."), rowHeight,
                       rowSpacing, std::move(prompt))
    , scroll_(ticker.clock())
{
    EditorModel& editor = model.editor();
    controls::SearchField* field = searchField();
    // Set before the connections below are made, so restoring the stored text is not written back
    // to the editor as an edit.
    field->setText(editor.appDrawerFilter());
    connect(field, &controls::TextField::textEdited, this,
            [this](const QString& text) { model_.editor().setAppDrawerFilter(text); });
    // The field's focus and the panel's flag follow each other.
    connect(field, &controls::TextField::focusChanged, this,
            [this](bool focused) { model_.setDrawerSearchFocused(focused); });
    connect(&model, &ButtonAssignPanelModel::drawerSearchFocusedChanged, this, [this] {
        // The field's own change comes back here while it is still taking
        // the focus; a drawer on its way out gives way to the new one.
        if (isVisible() && searchField()->isFocused() != model_.isDrawerSearchFocused())
            searchField()->setFocused(model_.isDrawerSearchFocused());
    });
    listArea()->setIndicatorVisible(true);

    connect(&editor, &EditorModel::appDrawerItemsChanged, this, &AppDrawerOverlay::reloadItems);
    connect(&editor, &EditorModel::appDrawerFilterChanged, this, &AppDrawerOverlay::filterChanged);
    connect(&editor, &EditorModel::showAppDrawerChanged, this, [this] {
        if (model_.editor().showAppDrawer())
            focusFieldLater(reopenFocusDelayMs);
        else
            searchField()->setFocused(false);
    });
    frames_ = ticker.subscribe([this](double) { onFrame(); });

    reloadItems();
}

void AppDrawerOverlay::paintListRow(QPainter& p, int row, const QRectF& rect)
{
    if (row < filtered_.size())
        paintRow(p, rect, filtered_[row]);
}

void AppDrawerOverlay::rowActivated(int row)
{
    // The item is copied because selectApp takes a reference, and one into filtered_ would dangle
    // if the pick led to the list being refilled.
    if (row < filtered_.size())
        selectApp(AppDrawerItem(filtered_[row]));
}

void AppDrawerOverlay::reloadItems()
{
    search_.setItems(model_.editor().appDrawerItems());
    refilter();
}

void AppDrawerOverlay::filterChanged()
{
    // Typed text arrives here already in the field; only a text set elsewhere differs and has to
    // be copied into it.
    const QString text = model_.editor().appDrawerFilter();
    if (searchField()->text() != text)
        searchField()->setText(text);
    // The rows must be current before the jump, which looks its target up in filtered_ and asks
    // the list for that row's position.
    refilter();
    jumpToLetter(text);
}

void AppDrawerOverlay::refilter()
{
    filtered_ = search_.filteredItems(model_.editor().appDrawerFilter());
    // contentHeight() counts filtered_, so the rows are replaced before the drawer is placed: 5
    // rows ask for 32 * 5 + 110 = 270.
    list()->setCount(int(filtered_.size()));
    place();
}

int AppDrawerOverlay::rowOf(const QString& path) const
{
    for (int i = 0; i < filtered_.size(); ++i)
        if (filtered_[i].path == path)
            return i;
    return -1;
}

void AppDrawerOverlay::jumpToLetter(const QString& text)
{
    // A drawer on its way out leaves the jump to the one that replaced it.
    if (!isVisible())
        return;
    // The last jump is read from the panel, so typing the same letter again moves on: with three
    // matches, s, ss, sss and ssss go to matches 0, 1, 2 and 0.
    const auto jump = search_.jump(text, model_.lastJumpedLetter(), model_.lastJumpedIndex());
    if (!jump)
        return;
    // A target the filter left out scrolls nothing; the jump still counts.
    scrollToRow(rowOf(jump->path));
    model_.setLastJumped(jump->letter, jump->index);
}

void AppDrawerOverlay::scrollToRow(int row)
{
    if (row < 0)
        return;
    // The user may have scrolled since the last jump, so a resting animation first takes the
    // area's real offset; one still moving is only given a new target.
    if (!scroll_.isAnimating())
        scroll_.jumpTo(listArea()->scrollOffset());
    scroll_.animateTo(list()->rowRect(row).top(), jumpScroll);
    onFrame();
}

bool AppDrawerOverlay::isScrolling() const
{
    if (scroll_.isAnimating())
        return true;
    if (!scroll_.hasValue())
        return false;
    // A row near the end can have its top beyond the last reachable offset. With a target of 900
    // and a maximum of 700 the area rests at 700, and comparing with 900 would report scrolling
    // forever.
    const int target = std::min(int(std::lround(scroll_.target())), listArea()->maximumScrollOffset());
    return listArea()->scrollOffset() != target;
}

void AppDrawerOverlay::onFrame()
{
    // Until the first jump there is no value, and the list keeps the offset the user gave it.
    if (!scroll_.hasValue())
        return;
    listArea()->setScrollOffset(int(std::lround(scroll_.value())));
    frames_.requestFrame(scroll_.nextFrameTime());
}

void AppDrawerOverlay::selectApp(const AppDrawerItem& item)
{
    // The current binding is the base of the record, so fields that pickedRecord does not set keep
    // their values.
    model_.writeBinding(pickedRecord(model_.binding(), item));
    closeDrawer();
    prompt(item.path);
}

ButtonConfig AppDrawerOverlay::pickedRecord(ButtonConfig draft, const AppDrawerItem& item)
{
    // The draft came by value, so the caller's record is untouched. An item named Notes gives the
    // label Notes and the target Notes.app, and a former emoji is cleared.
    draft.actionURL = item.path;
    draft.label = item.name;
    draft.emoji = QString();
    draft.targetApp = item.name + QStringLiteral(".app");
    return draft;
}

void AppDrawerOverlay::focusFieldLater(int delayMs)
{
    // The conditions are tested when the timer fires, since the drawer may have closed or lost its
    // room meanwhile. With this as context, Qt drops the call if the drawer is destroyed first.
    QTimer::singleShot(delayMs, this, [this] {
        if (height() > 0 && model_.editor().showAppDrawer())
            searchField()->setFocused(true);
    });
}

void AppDrawerOverlay::showEvent(QShowEvent* event)
{
    DrawerFrameView::showEvent(event);
    // Only the first showing focuses the field from here; later openings do it through
    // showAppDrawerChanged.
    if (!shownOnce_) {
        shownOnce_ = true;
        focusFieldLater(firstFocusDelayMs);
    }
}

void AppDrawerOverlay::layOutContent()
{
    // With no room below the trigger there is no drawer to show.
    const bool room = height() > 0;
    for (QWidget* w : {static_cast<QWidget*>(searchField()), static_cast<QWidget*>(listArea()),
                       static_cast<QWidget*>(closeBar())})
        w->setVisible(room);
    if (room)
        listArea()->setGeometry(layOutColumn().toRect());
}

void AppDrawerOverlay::paintRow(QPainter& p, const QRectF& rect, const AppDrawerItem& item)
{
    // A row's look follows from its name, its icon and its width: kept as a layer, so scrolling is blits.
    const qint64 icon = item.icon && !item.icon->isNull() ? qint64(item.icon->cacheKey()) : 0;
    // The content is painted from the origin at the row's size, so one layer serves the row
    // wherever it scrolls. The image's cache key makes a replaced icon miss the old layer.
    drawCachedLayer(p, LayerKey::of(QStringLiteral("pickers.app.row"), item.name, icon, rect.width()), rect,
                    [&item, size = rect.size()](QPainter& q) { paintRowContent(q, QRectF(QPointF(), size), item); });
}

void AppDrawerOverlay::paintRowContent(QPainter& p, const QRectF& rect, const AppDrawerItem& item)
{
    p.fillPath(continuousRoundedRect(rect, 4), withOpacity(Qt::white, 0.04));
    const QRectF icon(rect.left() + 6, rect.center().y() - 10, 20, 20);
    if (item.icon && !item.icon->isNull()) {
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(icon, *item.icon);
        p.restore();
    } else {
        drawSymbol(p, QStringLiteral("app"), icon, palette::gray());
    }
    // Text starts 6 + 20 + 8 = 34 from the row's left and ends 6 before its right, which leaves
    // 160 in a row 200 wide.
    const double textLeft = icon.right() + 8;
    drawLine(p, QRectF(textLeft, rect.top(), rect.right() - 6 - textLeft, rect.height()), item.name,
             TextStyle(paint::font(FontDesign::Monospaced, 11), Qt::white));
}

} // namespace kestrune
