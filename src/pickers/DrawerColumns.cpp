/*
 * Measures, draws and handles clicks for a drawer's list of rows, and wraps and fits the captions
 * and controls of its settings bar. In the list, rowRects is the one source of geometry for
 * painting and hit testing, and contentHeight must add up to the same layout. In the bar,
 * drawerBarRows splits the items into rows and drawerBarWidths fits each row; layOut stores the
 * results in rects_, which paintEvent reads. preferredHeight repeats the wrapping for a given
 * width, so it has to follow the same arithmetic as layOut.
 */
#include "pickers/DrawerColumns.h"

#include "paint/Fonts.h"
#include "paint/LayerCache.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/Symbols.h"
#include "paint/TextLayout.h"
#include "widgets/controls/ScrollArea.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;

namespace {
// With the category style's horizontal inset of 8, the text starts 8 + 16 + 8 = 32 from the row's
// left edge.
constexpr double iconBox = 16;
constexpr double iconGap = 8;
constexpr double iconSize = 14;

// Counts explicit line breaks only: "DISPLAY\nDIMMER" gives 2, an empty text 1, and more breaks
// than maxLines allows are capped. Text too wide for the row does not add a line.
int lineCount(const QString& text, int maxLines) { return std::clamp(int(text.count(u'\n')) + 1, 1, maxLines); }
} // namespace

// The two insets even out the row heights. With a line height of 14, one line gives 14 + 2 * 6 =
// 26 and two lines give 2 * 14 - 2 + 0 = 26.
DrawerRowStyle DrawerRowStyle::categories()
{
    DrawerRowStyle s;
    s.font = paint::font(FontDesign::Default, 11);
    s.cornerRadius = 6;
    s.horizontalInset = 8;
    s.oneLineInset = 6;
    s.twoLineInset = 0;
    s.withIcon = true;
    s.minimumScale = 0.8;
    s.lineSpacing = -2;
    return s;
}

DrawerRowStyle DrawerRowStyle::options()
{
    DrawerRowStyle s;
    s.font = paint::font(FontDesign::Default, 11);
    return s;
}

// ---- rows ---------------------------------------------------------------------

DrawerRowList::DrawerRowList(const DrawerRowStyle& style, const QColor& accent, QWidget* parent)
    : QWidget(parent)
    , style_(style)
    , accent_(accent)
{
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void DrawerRowList::setRows(const QList<DrawerRow>& rows)
{
    // Within one style a row's height depends on its text alone, so a new icon or fill needs only
    // the repaint. The size test must come first, because std::equal with three iterators would
    // otherwise read past the end of a shorter rows_.
    const bool sameHeights = rows.size() == rows_.size()
        && std::equal(rows.begin(), rows.end(), rows_.begin(),
                      [](const DrawerRow& a, const DrawerRow& b) { return a.text == b.text; });
    rows_ = rows;
    if (!sameHeights)
        refreshHeight();
    update();
}

double DrawerRowList::rowHeight(const DrawerRow& row) const
{
    const int lines = lineCount(row.text, style_.maxLines);
    const double text = lines * lineHeight(style_.font) + (lines - 1) * style_.lineSpacing;
    // An icon sets a floor: a text lower than the icon does not make the row lower than iconSize
    // plus its insets.
    const double content = style_.withIcon ? std::max(text, iconSize) : text;
    return std::ceil(content + 2 * (lines > 1 ? style_.twoLineInset : style_.oneLineInset));
}

// Rows run from top to bottom, in list order, with one inset around the whole and spacing between
// neighbours. In a widget narrower than two insets the width is held at 0 instead of turning
// negative.
std::vector<QRectF> DrawerRowList::rowRects(double width) const
{
    std::vector<QRectF> out;
    out.reserve(size_t(rows_.size()));
    double y = inset;
    for (const DrawerRow& row : rows_) {
        const double h = rowHeight(row);
        out.emplace_back(inset, y, std::max(0.0, width - 2 * inset), h);
        y += h + spacing;
    }
    return out;
}

// Matches the bottom of the last rect of rowRects plus one inset. Spacing counts between rows
// only, and an empty list takes no height at all, not even its insets.
double DrawerRowList::contentHeight() const
{
    double h = 2 * inset;
    for (const DrawerRow& row : rows_)
        h += rowHeight(row);
    if (rows_.size() > 1)
        h += spacing * double(rows_.size() - 1);
    return rows_.isEmpty() ? 0 : h;
}

// The gaps between rows and the surrounding inset belong to no row and give -1, so a click there
// chooses nothing.
int DrawerRowList::rowAt(QPointF pos) const
{
    const auto rects = rowRects(width());
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(pos))
            return int(i);
    return -1;
}

controls::ScrollArea* DrawerRowList::wrapInScrollArea(QWidget* parent, bool indicator)
{
    auto* area = new controls::ScrollArea(parent);
    area->setIndicatorVisible(indicator);
    area->setWidget(this);
    return area;
}

QSize DrawerRowList::sizeHint() const { return {200, int(std::ceil(contentHeight()))}; }

// The width is ignored because rows are never wrapped to it; only line breaks in the text and the
// style decide the height.
int DrawerRowList::heightForWidth(int) const { return int(std::ceil(contentHeight())); }

void DrawerRowList::refreshHeight()
{
    setFixedHeight(int(std::ceil(contentHeight())));
    updateGeometry();
}

void DrawerRowList::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const auto rects = rowRects(width());
    const TextStyle text = [&] {
        TextStyle t(style_.font, Qt::white, Qt::AlignLeft | Qt::AlignVCenter);
        t.minimumScale = style_.minimumScale;
        return t;
    }();
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        const DrawerRow& row = rows_[i];
        const QRectF r = rects[size_t(i)];
        // A row is one picture, marked or not: its rounded fill costs more to
        // draw than the whole row does to copy.
        const QColor fill = withOpacity(accent_, row.fillOpacity);
        // The key has to name whatever the drawing below reads from the row and the style. A new
        // style field that alters the picture must be added here too, or a row cached under the
        // old look would be drawn. The fill enters with its alpha, which keeps marked and unmarked
        // rows apart.
        const LayerKey key = LayerKey::of(QStringLiteral("drawer.row"), row.icon, row.text, style_.font.family(),
                                          fontSize(style_.font), int(style_.font.weight()), style_.horizontalInset,
                                          style_.withIcon, style_.maxLines, style_.minimumScale, style_.lineSpacing,
                                          fill.rgba(), style_.cornerRadius);
        drawCachedLayer(p, key, r, [&](QPainter& layer) {
            // Drawn from the origin and not from the row's place in the list, so the picture does
            // not depend on where the row stands.
            const QRectF local(QPointF(0, 0), r.size());
            layer.fillPath(continuousRoundedRect(local, style_.cornerRadius), fill);
            QRectF inner = local.adjusted(style_.horizontalInset, 0, -style_.horizontalInset, 0);
            if (style_.withIcon) {
                const QRectF box(inner.left(), local.center().y() - iconBox / 2, iconBox, iconBox);
                drawSymbol(layer, row.icon, box.center(), iconSize, withOpacity(Qt::white, 0.8));
                inner.setLeft(box.right() + iconGap);
            }
            drawLines(&layer, inner, row.text, text, style_.maxLines, style_.lineSpacing);
        });
    }
}

void DrawerRowList::mousePressEvent(QMouseEvent* event)
{
    // Another button clears the remembered row, so its release cannot complete a click begun with
    // the left one.
    pressed_ = event->button() == Qt::LeftButton ? rowAt(event->position()) : -1;
}

// A click counts only when the left button is released over the row it was pressed on; dragging
// off the row before letting go cancels it.
void DrawerRowList::mouseReleaseEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position());
    const bool hit = event->button() == Qt::LeftButton && row >= 0 && row == pressed_;
    // Cleared before the signal, whose receivers may replace the rows: in the control drawer,
    // choosing an option can lead back to setRows.
    pressed_ = -1;
    if (hit)
        emit activated(row);
}

// ---- settings bar -------------------------------------------------------------

std::vector<double> drawerBarWidths(const std::vector<DrawerBarItem>& items, const QFont& captionFont, double room)
{
    using Kind = DrawerBarItem::Kind;
    // Fits one row in three steps: all at full width, then captions narrowed, then captions
    // dropped and controls narrowed. Take controls of 100 and 60, a gap of 10 and captions
    // totalling 50: fixed is 170, so a room of 220 or more changes nothing.
    std::vector<double> widths(items.size(), 0);
    double fixed = 0, captions = 0, controls = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            fixed += items[i].spacingBefore;
        if (items[i].kind == Kind::Caption) {
            // Rounded up, so that a fraction of a pixel does not cut a caption that has its full
            // width.
            widths[i] = std::ceil(textWidth(captionFont, items[i].caption));
            captions += widths[i];
        } else {
            widths[i] = items[i].width;
            fixed += items[i].width;
            controls += items[i].width;
        }
    }
    if (room >= fixed + captions)
        return widths;
    // In the example a room of 200 leaves 30 for 50 of captions, so each keeps 0.6 of its width.
    // The division is sound: having failed the test above while still holding fixed, the room
    // proves captions to be above 0.
    if (room >= fixed) {
        // Shrinking to 80 % first, then eliding, both within the share each gets.
        const double share = (room - fixed) / captions;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].kind == Kind::Caption)
                widths[i] *= share;
        return widths;
    }
    // Gaps stay whole and the controls share the rest in proportion. In the example a room of 130
    // leaves 120 for 160, giving 75 and 45. Rounding down keeps their sum within the room, and a
    // room smaller than the gaps gives 0.
    const double left = std::max(0.0, room - (fixed - controls));
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind == Kind::Caption)
            widths[i] = 0;
        else if (controls > 0)
            widths[i] = std::floor(items[i].width * left / controls);
    }
    return widths;
}

DrawerSettingsBar::DrawerSettingsBar(QWidget* parent)
    : QWidget(parent)
    , captionFont_(paint::font(FontDesign::Default, 15, FontWeight::Bold))
{
}

void DrawerSettingsBar::setCaptionFont(const QFont& font)
{
    captionFont_ = font;
    layOut();
}

void DrawerSettingsBar::setItems(std::vector<DrawerBarItem> items)
{
    // Qt hides a widget when its parent changes, which is why the controls are shown again once
    // the items are stored. Controls of the former items are not touched; hiding them is up to the
    // caller.
    for (const DrawerBarItem& item : items)
        if (item.control && item.control->parentWidget() != this)
            item.control->setParent(this);
    items_ = std::move(items);
    for (const DrawerBarItem& item : items_)
        if (item.control)
            item.control->show();
    layOut();
}

std::vector<std::vector<size_t>> drawerBarRows(const std::vector<DrawerBarItem>& items, const QFont& captionFont,
                                               double room)
{
    std::vector<std::vector<size_t>> rows;
    std::vector<size_t> group;
    double used = 0, groupWidth = 0;
    // Adds the finished group to the current row, or opens a new one when it does not fit. With
    // captions of 30 and 25, "Axis:" takes 30 + 4 + 110 = 144 and "Dir:" 25 + 4 + 140 = 169;
    // joined by a gap of 12 they need 325, so a room of 300 puts them on two rows.
    auto place = [&] {
        if (group.empty())
            return;
        const double before = items[group.front()].spacingBefore;
        // A group wider than the room still gets its row, and drawerBarWidths narrows it there.
        // The 0.01 absorbs rounding in the sums, so a row that fits exactly is not broken.
        if (rows.empty() || (used > 0 && used + before + groupWidth > room + 0.01)) {
            rows.emplace_back();
            used = groupWidth;
        } else {
            used += before + groupWidth;
        }
        rows.back().insert(rows.back().end(), group.begin(), group.end());
        group.clear();
        groupWidth = 0;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        // A caption opens a new group and the controls after it join that group, so a label is
        // never parted from its control.
        if (items[i].kind == DrawerBarItem::Kind::Caption)
            place();
        // The gap before a group's first item is left out here; place adds it only when the group
        // joins others on a row.
        if (!group.empty())
            groupWidth += items[i].spacingBefore;
        groupWidth += items[i].kind == DrawerBarItem::Kind::Caption
                          ? std::ceil(textWidth(captionFont, items[i].caption))
                          : items[i].width;
        group.push_back(i);
    }
    // No caption follows the last group to push it out, so it is placed here.
    place();
    return rows;
}

// The caption's line height is the least a row can have, even without a caption in it; a taller
// control raises it.
double DrawerSettingsBar::rowHeight(const std::vector<size_t>& row) const
{
    double h = lineHeight(captionFont_);
    for (size_t i : row)
        if (items_[i].control)
            h = std::max(h, double(items_[i].control->sizeHint().height()));
    return std::ceil(h);
}

double DrawerSettingsBar::preferredHeight(double width) const
{
    // Wraps for the width asked about, not the current one, so a parent can learn the height
    // before resizing the bar.
    const auto rows = drawerBarRows(items_, captionFont_, width - 2 * horizontalInset);
    double h = verticalInset;
    for (const auto& row : rows)
        h += rowHeight(row) + verticalInset;
    // Each row brings one inset below it, added to the one on top. Without items the bar keeps the
    // height of a single caption row.
    return rows.empty() ? std::ceil(lineHeight(captionFont_) + 2 * verticalInset) : h;
}

void DrawerSettingsBar::layOut()
{
    const double room = width() - 2 * horizontalInset;
    // Kept parallel to items_, one rect for each item, since paintEvent finds a caption's rect by
    // the item's index.
    rects_.assign(items_.size(), QRectF());
    double top = verticalInset;
    for (const auto& row : drawerBarRows(items_, captionFont_, room)) {
        std::vector<DrawerBarItem> rowItems;
        // Widths are worked out on the row's own items, so the first one counts as first and its
        // gap is dropped, as in the placing below. Index k runs through the row, and row[k] leads
        // back to items_.
        for (size_t i : row)
            rowItems.push_back(items_[i]);
        const std::vector<double> widths = drawerBarWidths(rowItems, captionFont_, room);
        const double mid = top + rowHeight(row) / 2.0;
        double x = horizontalInset;
        for (size_t k = 0; k < row.size(); ++k) {
            const DrawerBarItem& item = items_[row[k]];
            if (k > 0)
                x += item.spacingBefore;
            const double h = item.control ? item.control->sizeHint().height() : lineHeight(captionFont_);
            // Each item is centred on the row's middle by its own height; its top is rounded so
            // that text and controls start on a whole pixel.
            const QRectF r(x, std::round(mid - h / 2), widths[k], h);
            rects_[row[k]] = r;
            if (item.control)
                item.control->setGeometry(r.toRect());
            x += widths[k];
        }
        top += rowHeight(row) + verticalInset;
    }
    update();
}

void DrawerSettingsBar::resizeEvent(QResizeEvent*) { layOut(); }

void DrawerSettingsBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const TextStyle style = TextStyle::label(captionFont_, Qt::white, Qt::AlignLeft | Qt::AlignVCenter);
    for (size_t i = 0; i < items_.size() && i < rects_.size(); ++i) {
        const DrawerBarItem& item = items_[i];
        if (item.kind != DrawerBarItem::Kind::Caption)
            continue;
        // A caption given no room at all is cut as surely as an elided one.
        if (rects_[i].width() < 1) {
            ElisionRecorder::note(&p, item.caption, QString(), rects_[i]);
            continue;
        }
        // The painter keeps its opacity from one caption to the next, so each caption sets its own
        // before it is drawn.
        p.setOpacity(item.opacity);
        drawLabel(p, rects_[i], item.caption, style, 1);
    }
}

} // namespace kestrune
