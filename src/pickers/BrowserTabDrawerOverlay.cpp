#include "pickers/BrowserTabDrawerOverlay.h"

#include "paint/Fonts.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/Symbols.h"
#include "paint/TextLayout.h"
#include "panel/ButtonAssignPanelModel.h"
#include "pickers/DrawerItemList.h"
#include "platform/SystemSettingsPanes.h"
#include "widgets/ModalPopups.h"
#include "widgets/controls/ControlPalette.h"
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/ScrollArea.h"
#include "widgets/controls/Spinner.h"
#include "widgets/controls/TextField.h"

#include <QPainter>
#include <algorithm>

namespace kestrune {

using namespace paint;

namespace {

const QString findingText = QStringLiteral("Finding tabs...");
const QString hintText = QStringLiteral("Allow browser control in System Settings.");
const QString emptyText = QStringLiteral("No active tabs");

TextStyle messageStyle() { return TextStyle(paint::font(FontDesign::Default, 10, FontWeight::Bold), palette::red(), Qt::AlignHCenter | Qt::AlignTop); }
TextStyle hintStyle() { return TextStyle(paint::font(FontDesign::Default, 9), palette::gray(), Qt::AlignHCenter | Qt::AlignTop); }
TextStyle grayCaption() { return TextStyle(paint::font(FontDesign::Monospaced, 11), palette::gray(), Qt::AlignCenter); }

constexpr double messageInset = 6;

// The message column's room: inset by 6, less above and below when it is
// tight; centred, but its start stays in view when it is cut.
QRectF messageArea(const QRectF& state, double total)
{
    QRectF inner = state.adjusted(messageInset, messageInset, -messageInset, -messageInset);
    if (total > inner.height())
        inner = state.adjusted(messageInset, 0, -messageInset, 0);
    return inner;
}
double messageTop(const QRectF& inner, double total) { return std::max(inner.top(), inner.center().y() - total / 2); }
constexpr double defaultInset = 16; // the platform's default padding

} // namespace

BrowserTabDrawerOverlay::BrowserTabDrawerOverlay(ButtonAssignPanelModel& model, QWidget* layer,
                                                 std::function<void(const QString&)> prompt)
    : DrawerFrameView(
          DrawerKind::BrowserTab, layer, [&model] { return model.anchorRect(PanelAnchor::UrlDrawer); },
          controls::ControlPalette::accentRed())
    , model_(model)
    , prompt_(prompt ? std::move(prompt) : [&model](const QString& source) { model.promptRecommendedIcon(source); })
{
    field_ = new controls::SearchField(this);
    field_->setMagnifierVisible(false);
    field_->setClearButtonVisible(false);
    field_->setPlaceholderText(QStringLiteral("Search Web Tabs..."));
    connect(field_, &controls::TextField::textChanged, this, &BrowserTabDrawerOverlay::refresh);

    area_ = new controls::ScrollArea(this);
    list_ = new DrawerItemList(
        rowHeight, rowSpacing,
        [this](QPainter& p, int row, const QRectF& rect) {
            if (row < filtered_.size())
                paintRow(p, rect, filtered_[row]);
        },
        area_);
    area_->setWidget(list_);
    connect(list_, &DrawerItemList::activated, this, [this](int row) {
        if (row < filtered_.size())
            selectTab(BrowserTabItem(filtered_[row]));
    });

    spinner_ = new controls::Spinner(this);
    spinner_->setColor(palette::gray());

    controls::FlatButton::Style button = controls::FlatButton::Style::filled(withOpacity(palette::blue(), 0.8));
    button.border = Qt::transparent;
    button.borderWidth = 0;
    button.cornerRadius = 4;
    button.padding = {10, 4, 10, 4};
    button.font = paint::font(FontDesign::Default, 10, FontWeight::Bold);
    settings_ = new controls::FlatButton(QStringLiteral("Open System Settings"), button, this);
    // The answer is this desktop's: a tool opened, or a notice of what to set.
    connect(settings_, &controls::FlatButton::clicked, this,
            [this] { showPaneNotice(window(), openAutomationSettings()); });

    closeBar_ = new DrawerCloseBar(this);
    connect(closeBar_, &DrawerCloseBar::clicked, this, [this] { model_.setDrawerOpen(PanelDrawer::TabList, false); });

    BrowserTabScanModel& scan = model.tabScan();
    connect(&scan, &BrowserTabScanModel::browserTabsChanged, this, &BrowserTabDrawerOverlay::refresh);
    connect(&scan, &BrowserTabScanModel::isScanningTabsChanged, this, &BrowserTabDrawerOverlay::refresh);
    connect(&scan, &BrowserTabScanModel::tabScanErrorMessageChanged, this, &BrowserTabDrawerOverlay::refresh);
    connect(&model, &ButtonAssignPanelModel::anchorsChanged, this, &DrawerFrameView::place);
    refresh();
}

TabDrawerState BrowserTabDrawerOverlay::state() const
{
    BrowserTabScanModel& scan = model_.tabScan();
    return tabDrawerState(scan.isScanningTabs(), scan.tabScanErrorMessage(), scan.browserTabs());
}

double BrowserTabDrawerOverlay::contentHeight() const
{
    const TabDrawerState s = state();
    const double asked = tabDrawerContentHeight(s, int(filtered_.size()));
    if (s != TabDrawerState::Message)
        return asked;
    // A long message (a script's error with the hint) would be cut off in
    // 150 points: the drawer grows to show it whole, as far as there is room.
    const DrawerChrome& c = chrome();
    const double width = placement().width - 2 * c.innerPadding - 2 * messageInset;
    const auto [messageHeight, hintHeight] = messageHeights(width);
    // The column's own inset may give way before the drawer grows.
    const double column = messageHeight + 8 + hintHeight + 8 + settings_->sizeHint().height();
    return std::max(asked, 2 * c.innerPadding + field_->sizeHint().height() + 2 * c.columnSpacing + column
                               + closeBar_->sizeHint().height());
}

QString BrowserTabDrawerOverlay::message() const { return model_.tabScan().tabScanErrorMessage().value_or(QString()); }

void BrowserTabDrawerOverlay::refresh()
{
    const QList<BrowserTabItem>& tabs = model_.tabScan().browserTabs();
    filtered_.clear();
    for (int i : filteredTabRows(tabs, field_->text()))
        filtered_.append(tabs[i]);
    list_->setCount(int(filtered_.size()));
    const TabDrawerState s = state();
    area_->setVisible(s == TabDrawerState::List);
    spinner_->setVisible(s == TabDrawerState::Scanning);
    if (s == TabDrawerState::Scanning)
        spinner_->start();
    else
        spinner_->stop();
    settings_->setVisible(s == TabDrawerState::Message);
    place();
    layOutContent();
    update();
}

void BrowserTabDrawerOverlay::selectTab(const BrowserTabItem& tab)
{
    model_.writeBinding(pickedTabRecord(model_.binding(), tab));
    prompt_(tab.url);
    model_.setDrawerOpen(PanelDrawer::TabList, false);
}

std::pair<double, double> BrowserTabDrawerOverlay::messageHeights(double width) const
{
    return {drawWrapped(nullptr, QRectF(0, 0, width, 1e6), message(), messageStyle(), 0),
            drawWrapped(nullptr, QRectF(0, 0, width, 1e6), hintText, hintStyle(), 0)};
}

void BrowserTabDrawerOverlay::layOutContent()
{
    const QRectF c = contentRect();
    const double spacing = chrome().columnSpacing;
    const double fieldHeight = field_->sizeHint().height();
    const double barHeight = closeBar_->sizeHint().height();
    field_->setGeometry(QRectF(c.left(), c.top(), c.width(), fieldHeight).toRect());
    const double top = c.top() + fieldHeight + spacing;
    const double barTop = c.bottom() - barHeight;
    stateRect_ = QRectF(c.left(), top, c.width(), std::max(0.0, barTop - spacing - top));
    closeBar_->setGeometry(QRectF(c.left(), barTop, c.width(), barHeight).toRect());

    // Indicators only where the list was cut to the room there is.
    const auto available = placement().availableHeight;
    area_->setIndicatorVisible(available && *available <= contentHeight());
    area_->setGeometry(stateRect_.toRect());

    const double spin = spinner_->sizeHint().height();
    const double column = spin + 12 + lineHeight(grayCaption().font);
    spinner_->setGeometry(QRectF(stateRect_.center().x() - spin / 2, stateRect_.center().y() - column / 2, spin, spin).toRect());

    const auto [messageHeight, hintHeight] = messageHeights(stateRect_.width() - 2 * messageInset);
    const QSize button = settings_->sizeHint();
    const double total = messageHeight + 8 + hintHeight + 8 + button.height();
    const QRectF inner = messageArea(stateRect_, total);
    const double buttonTop = messageTop(inner, total) + messageHeight + 8 + hintHeight + 8;
    settings_->setGeometry(QRectF(inner.center().x() - button.width() / 2.0, buttonTop, button.width(), button.height()).toRect());
}

void BrowserTabDrawerOverlay::paintEvent(QPaintEvent* event)
{
    DrawerFrameView::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(stateRect_);
    switch (state()) {
    case TabDrawerState::Scanning: {
        const double spin = spinner_->sizeHint().height();
        const double column = spin + 12 + lineHeight(grayCaption().font);
        const double textTop = stateRect_.center().y() - column / 2 + spin + 12;
        drawLine(p, QRectF(stateRect_.left() + defaultInset, textTop, stateRect_.width() - 2 * defaultInset,
                           lineHeight(grayCaption().font)),
                 findingText, grayCaption());
        break;
    }
    case TabDrawerState::Message: {
        const auto [messageHeight, hintHeight] = messageHeights(stateRect_.width() - 2 * messageInset);
        const double total = messageHeight + 8 + hintHeight + 8 + settings_->sizeHint().height();
        const QRectF inner = messageArea(stateRect_, total);
        const double top = messageTop(inner, total);
        drawWrapped(&p, QRectF(inner.left(), top, inner.width(), messageHeight), message(), messageStyle(), 0);
        drawWrapped(&p, QRectF(inner.left(), top + messageHeight + 8, inner.width(), hintHeight), hintText,
                    hintStyle(), 0);
        break;
    }
    case TabDrawerState::Empty: {
        const double caption = lineHeight(grayCaption().font);
        const double top = stateRect_.center().y() - (24 + 8 + caption) / 2;
        drawSymbol(p, QStringLiteral("safari"), QPointF(stateRect_.center().x(), top + 12), 24, palette::gray());
        drawLine(p, QRectF(stateRect_.left() + defaultInset, top + 32, stateRect_.width() - 2 * defaultInset, caption),
                 emptyText, grayCaption());
        break;
    }
    case TabDrawerState::List:
        break;
    }
}

void BrowserTabDrawerOverlay::paintRow(QPainter& p, const QRectF& rect, const BrowserTabItem& tab)
{
    p.fillPath(continuousRoundedRect(rect, 4), withOpacity(Qt::white, 0.04));
    const QRectF inner = rect.adjusted(6, 4, -6, -4);
    const bool safari = tab.browser == u"Safari";
    drawSymbol(p, safari ? QStringLiteral("safari.fill") : QStringLiteral("globe"),
               QRectF(inner.left(), inner.center().y() - 8, 16, 16), safari ? palette::blue() : palette::green());
    const TextStyle title(paint::font(FontDesign::Default, 11, FontWeight::Bold), Qt::white);
    const TextStyle address(paint::font(FontDesign::Default, 9), palette::gray());
    const double titleHeight = lineHeight(title.font);
    const double addressHeight = lineHeight(address.font);
    const double textLeft = inner.left() + 16 + 8;
    const double top = inner.center().y() - (titleHeight + 2 + addressHeight) / 2;
    drawLine(p, QRectF(textLeft, top, inner.right() - textLeft, titleHeight), tab.title, title);
    drawLine(p, QRectF(textLeft, top + titleHeight + 2, inner.right() - textLeft, addressHeight), tab.url, address);
}

} // namespace kestrune
