/*
 * Keeps a list of items, draws a button labelled with the current one and builds a fresh popup
 * menu from the list at each opening. Changes that can alter the size ask for a new layout and a
 * repaint; a new current index asks for the repaint alone. A pick in the menu goes out as
 * activated and leaves the current index as it was, so the owner has to set it for the label and
 * the check mark to follow. While a menu exists, menu_ blocks a second one and keeps the button
 * drawn as pressed.
 */
#include "widgets/controls/MenuPicker.h"

#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/controls/ControlPalette.h"
#include "widgets/controls/ControlDrawing.h"

#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <cmath>

namespace kestrune::controls {

using namespace paint;

namespace {
constexpr double chevronGap = 6;
// The chevron grows with the text and is rounded to a whole size: a line height of 16 gives 9.6,
// so 10.
double chevronSize(const QFont& f) { return std::round(lineHeight(f) * 0.6); }
} // namespace

void applyDarkMenuStyle(QMenu* menu)
{
    if (!menu)
        return;
    menu->setStyleSheet(QStringLiteral(
        "QMenu { background-color: rgb(28, 28, 34); border: 1px solid rgba(255, 255, 255, 51);"
        "  padding: 4px 0px; color: white; }"
        "QMenu::item { padding: 4px 16px 4px 8px; background: transparent; }"
        "QMenu::item:selected { background-color: rgba(255, 45, 85, 230); color: white; }"
        "QMenu::item:disabled { color: rgba(255, 255, 255, 77); }"
        "QMenu::separator { height: 1px; background: rgba(255, 255, 255, 31); margin: 4px 8px; }"
        "QMenu::indicator { width: 14px; height: 14px; padding-left: 6px; }"));
}

// Sets only the font and the fill; the other fields keep the struct's defaults, so a change to
// those defaults shows up here too.
MenuPicker::Style MenuPicker::Style::borderless()
{
    ensureFontsLoaded();
    Style s;
    s.font = paint::font(FontDesign::Default, 13);
    s.fill = ControlPalette::menuGrey();
    return s;
}

MenuPicker::MenuPicker(QWidget* parent)
    : QAbstractButton(parent)
    , style_(Style::borderless())
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, &MenuPicker::showMenu);
}

int MenuPicker::addItem(const QString& text, const QVariant& value)
{
    items_.append({text, value.isValid() ? value : QVariant(text)});
    updateGeometry();
    update();
    // Items are only appended, so this index stays good until clear().
    return int(items_.size()) - 1;
}

void MenuPicker::clear()
{
    items_.clear();
    // Has to go together with the items, or a later item added at the old index would become
    // current by itself.
    current_ = -1;
    updateGeometry();
    update();
}

QString MenuPicker::itemText(int index) const
{
    return index >= 0 && index < count() ? items_[index].text : QString();
}

QVariant MenuPicker::itemValue(int index) const
{
    return index >= 0 && index < count() ? items_[index].value : QVariant();
}

int MenuPicker::indexOfValue(const QVariant& value) const
{
    // The first match wins: of two items with equal values, only the earlier one can be found by
    // value.
    for (int i = 0; i < count(); ++i)
        if (items_[i].value == value)
            return i;
    return -1;
}

void MenuPicker::setCurrentIndex(int index)
{
    // Brought to -1 before the comparison, so an index out of range changes nothing when no item
    // is current.
    if (index < 0 || index >= count())
        index = -1;
    if (index == current_)
        return;
    current_ = index;
    update();
}

void MenuPicker::setCurrentValue(const QVariant& value) { setCurrentIndex(indexOfValue(value)); }

QVariant MenuPicker::currentValue() const { return itemValue(current_); }

void MenuPicker::setTitle(const std::optional<QString>& title)
{
    title_ = title;
    updateGeometry();
    update();
}

// An empty title still counts as a title and gives a blank label; only std::nullopt brings the
// item's text back.
QString MenuPicker::displayedTitle() const { return title_ ? *title_ : itemText(current_); }

void MenuPicker::addExtraEntry(const QString& text, std::function<void()> action)
{
    // Extra entries appear only in the menu, which reads them when it is built, so neither the
    // size nor the label needs refreshing.
    extras_.append({text, std::move(action)});
}

void MenuPicker::clearExtraEntries() { extras_.clear(); }

void MenuPicker::setPickerStyle(const Style& style)
{
    style_ = style;
    updateGeometry();
    update();
}

void MenuPicker::showMenu()
{
    if (!isEnabled() || menu_)
        return;
    auto* menu = new QMenu(this);
    // Closing deletes the menu, which sets the QPointer menu_ back to null and lets showMenu()
    // open another.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    applyDarkMenuStyle(menu);
    menu->setFont(style_.font);
    for (int i = 0; i < count(); ++i) {
        QAction* a = menu->addAction(items_[i].text);
        a->setCheckable(true);
        a->setChecked(i == current_);
        // Captures the index rather than the item and checks it again, because the list may have
        // become shorter while the menu was open.
        connect(a, &QAction::triggered, this, [this, i] {
            if (i < count())
                emit activated(i, items_[i].value);
        });
    }
    if (!extras_.isEmpty()) {
        if (!items_.isEmpty())
            menu->addSeparator();
        // Each entry holds its own copy of the action, so clearExtraEntries() leaves a menu that
        // is already open working.
        for (const Extra& e : extras_)
            connect(menu->addAction(e.text), &QAction::triggered, this, [action = e.action] {
                if (action)
                    action();
            });
    }
    menu->setMinimumWidth(width());
    // The button is darkened while menu_ is set, so it has to be painted again once the menu is
    // gone.
    connect(menu, &QObject::destroyed, this, qOverload<>(&QWidget::update));
    menu_ = menu;
    // popup() returns at once; a pick arrives later through the connections made above.
    menu->popup(mapToGlobal(QPoint(0, height() + 2)));
}

QSize MenuPicker::sizeHint() const
{
    // Measures the label and all items, so the width stays the same whichever item is current.
    // With the default padding, a widest text of 50.3 and a chevron of 10, the width is 8 + 51 +
    // 16 + 8 = 83.
    double widest = textWidth(style_.font, displayedTitle());
    for (const Item& item : items_)
        widest = std::max(widest, textWidth(style_.font, item.text));
    const double chevron = style_.chevron ? chevronSize(style_.font) + chevronGap : 0;
    const double w = style_.padding.left() + std::ceil(widest) + chevron + style_.padding.right();
    const double h = style_.padding.top() + std::ceil(lineHeight(style_.font)) + style_.padding.bottom();
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

QSize MenuPicker::minimumSizeHint() const
{
    const double chevron = style_.chevron ? chevronSize(style_.font) + chevronGap : 0;
    // Leaves 12 for the label whatever its length, so a layout may make the picker much narrower
    // than its size hint.
    return QSize(int(std::ceil(style_.padding.left() + chevron + style_.padding.right() + 12)), sizeHint().height());
}

void MenuPicker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (!isEnabled())
        p.setOpacity(ControlPalette::disabledOpacity);
    const QPainterPath shape = continuousRoundedRect(rect(), style_.cornerRadius);
    p.fillPath(shape, style_.fill);
    if (isDown() || menu_)
        p.fillPath(shape, rgb(0, 0, 0, 0.15));
    if (showsKeyboardFocus(this))
        drawFocusRing(p, continuousRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), style_.cornerRadius));
    // The chevron takes its place at the right first and the text gets the rest. At a width of 83
    // with a chevron of 10, the inner area runs from 8 to 75, the chevron starts at 65 and the
    // text ends at 59.
    const QRectF inner = QRectF(rect()).marginsRemoved(style_.padding);
    QRectF textArea = inner;
    if (style_.chevron) {
        const double s = chevronSize(style_.font);
        drawControlSymbol(p, "chevron.down", QRectF(inner.right() - s, inner.center().y() - s / 2, s, s),
                          style_.textColor);
        textArea.setRight(inner.right() - s - chevronGap);
    }
    drawLabel(p, textArea, displayedTitle(), TextStyle::label(style_.font, style_.textColor));
}

void MenuPicker::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

} // namespace kestrune::controls
