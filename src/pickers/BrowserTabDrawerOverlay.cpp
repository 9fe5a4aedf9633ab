/*
 * Presents the browser-tab scan as a searchable drawer: a change in the scan or the search text
 * runs refresh, which rebuilds the listed tabs, shows the widgets that fit the state and lays them
 * out. The state is worked out from the scan whenever it is needed, so sizing, visibility and
 * painting follow the same rule. Captions are painted while the spinner and the button are child
 * widgets, so layOutContent and paintEvent repeat the same column sums and must change together. A
 * pick writes the binding, prompts with the address and closes the drawer.
 */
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
    // In a state area 100 high the inset leaves 88; a column of 92 does not fit, so it gets the
    // full 100. The sides keep their inset either way, so heights measured for the wrapped text
    // stay right.
    QRectF inner = state.adjusted(messageInset, messageInset, -messageInset, -messageInset);
    if (total > inner.height())
        inner = state.adjusted(messageInset, 0, -messageInset, 0);
    return inner;
}
// In an area from 0 to 100, a column of 60 starts at 20; one of 140 would start at -20 and is held
// at 0, losing its end instead.
double messageTop(const QRectF& inner, double total) { return std::max(inner.top(), inner.center().y() - total / 2); }
constexpr double defaultInset = 16; // the platform's default padding

} // namespace

BrowserTabDrawerOverlay::BrowserTabDrawerOverlay(ButtonAssignPanelModel& model, QWidget* layer, Prompt prompt)
    : SearchListDrawer(DrawerKind::BrowserTab, PanelDrawer::TabList, model, layer, QStringLiteral("Search Web Tabs..."),
                       rowHeight, rowSpacing, std::move(prompt))
{
    // The search text lives in the field itself, and refresh reads it from there.
    connect(searchField(), &controls::TextField::textChanged, this, &BrowserTabDrawerOverlay::refresh);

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

    BrowserTabScanModel& scan = model.tabScan();
    connect(&scan, &BrowserTabScanModel::browserTabsChanged, this, &BrowserTabDrawerOverlay::refresh);
    connect(&scan, &BrowserTabScanModel::isScanningTabsChanged, this, &BrowserTabDrawerOverlay::refresh);
    connect(&scan, &BrowserTabScanModel::tabScanErrorMessageChanged, this, &BrowserTabDrawerOverlay::refresh);
    // Runs last because it uses the spinner and the button made above; it also shows what a scan
    // found before this drawer existed.
    refresh();
}

void BrowserTabDrawerOverlay::paintListRow(QPainter& p, int row, const QRectF& rect)
{
    if (row < filtered_.size())
        paintRow(p, rect, filtered_[row]);
}

void BrowserTabDrawerOverlay::rowActivated(int row)
{
    // The tab is copied because selectTab still needs it after writing the binding, when a refresh
    // could have refilled filtered_.
    if (row < filtered_.size())
        selectTab(BrowserTabItem(filtered_[row]));
}

TabDrawerState BrowserTabDrawerOverlay::state() const
{
    // The whole scan is passed, not the filtered tabs, so a search without hits does not claim
    // that there are no active tabs.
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
    // This must be the width the message is later painted at, or it would wrap into another number
    // of lines than the height allows for.
    const double width = placement().width - 2 * c.innerPadding - 2 * messageInset;
    const auto [messageHeight, hintHeight] = messageHeights(width);
    // The column's own inset may give way before the drawer grows.
    const double column = messageHeight + 8 + hintHeight + 8 + settings_->sizeHint().height();
    // The drawer adds its padding above and below, the field, the close bar and the two gaps
    // around the column. A short message keeps the height already asked for.
    return std::max(asked, 2 * c.innerPadding + searchField()->sizeHint().height() + 2 * c.columnSpacing + column
                               + closeBar()->sizeHint().height());
}

QString BrowserTabDrawerOverlay::message() const { return model_.tabScan().tabScanErrorMessage().value_or(QString()); }

void BrowserTabDrawerOverlay::refresh()
{
    // The filter's row numbers belong to this list, so they are turned into copies of the tabs at
    // once.
    const QList<BrowserTabItem>& tabs = model_.tabScan().browserTabs();
    filtered_.clear();
    for (int i : filteredTabRows(tabs, searchField()->text()))
        filtered_.append(tabs[i]);
    // Count and filtered tabs are settled before place(), because contentHeight() depends on them.
    list()->setCount(int(filtered_.size()));
    const TabDrawerState s = state();
    listArea()->setVisible(s == TabDrawerState::List);
    spinner_->setVisible(s == TabDrawerState::Scanning);
    // The spinner runs only while it is shown.
    if (s == TabDrawerState::Scanning)
        spinner_->start();
    else
        spinner_->stop();
    settings_->setVisible(s == TabDrawerState::Message);
    place();
    // Scanning and an empty result both ask for 150, so placing the drawer may change no size; the
    // children are laid out and the captions repainted all the same.
    layOutContent();
    update();
}

void BrowserTabDrawerOverlay::selectTab(const BrowserTabItem& tab)
{
    // Only the address and label of the current binding are replaced; its other fields carry over.
    model_.writeBinding(pickedTabRecord(model_.binding(), tab));
    prompt(tab.url);
    closeDrawer();
}

std::pair<double, double> BrowserTabDrawerOverlay::messageHeights(double width) const
{
    // Without a painter the text is only measured, and the height of 1e6 keeps it from being cut.
    // The styles must be those paintEvent draws with.
    return {drawWrapped(nullptr, QRectF(0, 0, width, 1e6), message(), messageStyle(), 0),
            drawWrapped(nullptr, QRectF(0, 0, width, 1e6), hintText, hintStyle(), 0)};
}

void BrowserTabDrawerOverlay::layOutContent()
{
    // Kept for paintEvent, which clips to it and centres the captions in it.
    stateRect_ = layOutColumn();

    // Indicators only where the list was cut to the room there is.
    const auto available = placement().availableHeight;
    // With 300 available, a list asking for 350 gets indicators and one asking for 250 does not;
    // when no available height is given there are none.
    listArea()->setIndicatorVisible(available && *available <= contentHeight());
    listArea()->setGeometry(stateRect_.toRect());

    const double spin = spinner_->sizeHint().height();
    // Spinner, a gap of 12 and one caption line are centred as a block: a spinner of 20 and a line
    // of 14 make 46, so the spinner starts 23 above the centre.
    const double column = spin + 12 + lineHeight(grayCaption().font);
    spinner_->setGeometry(QRectF(stateRect_.center().x() - spin / 2, stateRect_.center().y() - column / 2, spin, spin).toRect());

    // The button is positioned in every state, shown or not; refresh decides its visibility.
    const auto [messageHeight, hintHeight] = messageHeights(stateRect_.width() - 2 * messageInset);
    const QSize button = settings_->sizeHint();
    const double total = messageHeight + 8 + hintHeight + 8 + button.height();
    const QRectF inner = messageArea(stateRect_, total);
    // The button follows the message and the hint with 8 between each, starting from the same top
    // that paintEvent uses for the texts.
    const double buttonTop = messageTop(inner, total) + messageHeight + 8 + hintHeight + 8;
    settings_->setGeometry(QRectF(inner.center().x() - button.width() / 2.0, buttonTop, button.width(), button.height()).toRect());
}

void BrowserTabDrawerOverlay::paintEvent(QPaintEvent* event)
{
    // The frame is painted first, so the captions land on top of it.
    DrawerFrameView::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A message too long for its room is cut here instead of running over the close bar.
    p.setClipRect(stateRect_);
    switch (state()) {
    case TabDrawerState::Scanning: {
        const double spin = spinner_->sizeHint().height();
        const double column = spin + 12 + lineHeight(grayCaption().font);
        // The top of the centred block, then past the spinner widget and its gap.
        const double textTop = stateRect_.center().y() - column / 2 + spin + 12;
        drawLine(p, QRectF(stateRect_.left() + defaultInset, textTop, stateRect_.width() - 2 * defaultInset,
                           lineHeight(grayCaption().font)),
                 findingText, grayCaption());
        break;
    }
    case TabDrawerState::Message: {
        // Measured at the same width as in layOutContent, so the hint ends 8 above the button.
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
        // A symbol of 24, a gap of 8 and the caption are centred together. The symbol is placed by
        // its centre, hence top + 12, and the caption starts at 24 + 8 = 32.
        const double top = stateRect_.center().y() - (24 + 8 + caption) / 2;
        drawSymbol(p, QStringLiteral("safari"), QPointF(stateRect_.center().x(), top + 12), 24, palette::gray());
        drawLine(p, QRectF(stateRect_.left() + defaultInset, top + 32, stateRect_.width() - 2 * defaultInset, caption),
                 emptyText, grayCaption());
        break;
    }
    // The rows are drawn by the list through paintListRow.
    case TabDrawerState::List:
        break;
    }
}

void BrowserTabDrawerOverlay::paintRow(QPainter& p, const QRectF& rect, const BrowserTabItem& tab)
{
    p.fillPath(continuousRoundedRect(rect, 4), withOpacity(Qt::white, 0.04));
    const QRectF inner = rect.adjusted(6, 4, -6, -4);
    // The name has to match exactly; any other browser gets the green globe.
    const bool safari = tab.browser == u"Safari";
    drawSymbol(p, safari ? QStringLiteral("safari.fill") : QStringLiteral("globe"),
               QRectF(inner.left(), inner.center().y() - 8, 16, 16), safari ? palette::blue() : palette::green());
    const TextStyle title(paint::font(FontDesign::Default, 11, FontWeight::Bold), Qt::white);
    const TextStyle address(paint::font(FontDesign::Default, 9), palette::gray());
    const double titleHeight = lineHeight(title.font);
    const double addressHeight = lineHeight(address.font);
    // Text starts 6 + 16 + 8 = 30 from the row's left, past the icon and its gap.
    const double textLeft = inner.left() + 16 + 8;
    const double top = inner.center().y() - (titleHeight + 2 + addressHeight) / 2;
    // Only the drawn title is filtered; a pick still stores the title as the scan gave it.
    drawLine(p, QRectF(textLeft, top, inner.right() - textLeft, titleHeight), shownTabTitle(tab.title), title);
    drawLine(p, QRectF(textLeft, top + titleHeight + 2, inner.right() - textLeft, addressHeight), tab.url, address);
}

} // namespace kestrune
