/*
 * Paints the menu-bar popover by hand and turns clicks on it into calls on the peer host or into
 * the owner's callbacks. refresh() takes a new snapshot of both hosts, builds the model and
 * computes the layout from it. Painting, hit testing and tooltips then read that stored pair, so
 * model and layout have to be replaced together. Several paddings and gaps are written out both in
 * compute() and in paintEvent(), and must be changed in both places. Hover, press and scroll
 * offset live in the view and carry over from one refresh to the next.
 */
#include "app/HostMenuView.h"

#include "link/usb/USBMuxHostManager.h"
#include "widgets/ModalPopups.h"
#include "link/wifi/MultipeerHostManager.h"
#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/Symbols.h"
#include "paint/TextLayout.h"
#include "platform/SystemSettingsPanes.h"
#include "widgets/controls/ScrollArea.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

namespace kestrune {

using namespace paint;
using P = HostMenuPalette;

namespace {

QFont mono(double size, FontWeight w = FontWeight::Regular) { return font(FontDesign::Monospaced, size, w); }

// The member initialisers create the fonts, so constructing this struct already needs the font
// files loaded.
struct Fonts {
    QFont title = mono(13, FontWeight::Bold);
    QFont version = mono(9);
    QFont header = mono(10, FontWeight::Semibold);
    QFont count = mono(10, FontWeight::Bold);
    QFont waiting = mono(10);
    QFont helpTitle = mono(10, FontWeight::Bold);
    QFont helpBody = mono(9);
    QFont rowName = mono(11, FontWeight::Semibold);
    QFont rowStatus = mono(8);
    QFont badge = mono(8, FontWeight::Bold);
    QFont history = mono(9);
    QFont historyBold = mono(9, FontWeight::Bold);
    QFont button = mono(11, FontWeight::Medium);
    QFont buttonBold = mono(11, FontWeight::Bold);
};

const Fonts& fonts()
{
    static const Fonts f = [] {
        // Loading has to come before Fonts() is built. The static makes both happen once, at the
        // first call of fonts().
        ensureFontsLoaded();
        return Fonts();
    }();
    return f;
}

// rowSpacing separates device rows and history rows alike, and the history painting steps by it
// too; another value there would put the rows out of line with the computed content height.
constexpr double cardPadding = 10;
constexpr double cardSpacing = 6;
constexpr double rowSpacing = 4;
constexpr double buttonSpacing = 8;
const QString helpTitleText = "Connection Issue?";
// Linux has no Local Network permission pane; what blocks remotes here is a
// firewall in front of the file server's ports or a missing usbmuxd.
const QString helpBodyText = "Firewall › Allow TCP 8000-8010\n› USB: run usbmuxd, trust this PC";

// Rounded up to whole pixels. Layout and painting both measure lines through this function, which
// keeps text inside the rectangles reserved for it.
double lh(const QFont& f) { return std::ceil(lineHeight(f)); }

double buttonHeight(double vpad) { return lh(fonts().button) + 2 * vpad; }

void drawCard(QPainter& p, const QRectF& r)
{
    const QPainterPath card = roundedRect(r, 8);
    fillAndStroke(p, card, P::cardBg(), makePen(withOpacity(Qt::white, 0.08), 1));
}

void drawDot(QPainter& p, QPointF center, double diameter, const QColor& color, std::optional<QColor> glow = {},
             double glowRadius = 0)
{
    const QPainterPath dot = circle(center, diameter / 2);
    // The glow goes first so that the dot covers its centre.
    if (glow)
        drawGlow(p, dot, *glow, glowRadius);
    p.fillPath(dot, color);
}

} // namespace

// Walks down the popover with y as the top of the next block and cy as the position inside the
// current card. A card's frame can be set only after its content, since its height follows from
// where cy ended.
HostMenuLayout HostMenuLayout::compute(const HostMenuModel& model)
{
    const Fonts& f = fonts();
    HostMenuLayout l;
    const double x = padding;
    const double w = width - 2 * padding;
    double y = padding;

    // At least 10 high, the diameter of the status dot painted in this line.
    l.title = QRectF(x, y, w, std::max(lh(f.title), 10.0));
    y = l.title.bottom() + 2 + sectionSpacing;

    // Devices card.
    const double cx = x + cardPadding, cw = w - 2 * cardPadding;
    double cy = y + cardPadding;
    l.devicesHeader = QRectF(cx, cy, cw, lh(f.header));
    cy = l.devicesHeader.bottom() + cardSpacing;
    const QList<DeviceRow> rows = model.deviceRows();
    if (rows.isEmpty()) {
        // waitingText and helpButton are set together and only without device rows; painting tests
        // the first and then reads both.
        l.waitingText = QRectF(cx, cy, cw, lh(f.waiting) + 4);
        cy = l.waitingText->bottom() + cardSpacing;
        // Room for a title and exactly two body lines, with 8 above and below. A third line in
        // helpBodyText would need this sum extended.
        const double helpH = 8 + lh(f.helpTitle) + 2 + 2 * lh(f.helpBody) + 8;
        l.helpButton = QRectF(cx, cy, cw, helpH);
        cy = l.helpButton->bottom();
    } else {
        for (int i = 0; i < rows.size(); ++i) {
            if (i > 0)
                cy += rowSpacing;
            Row row;
            // With line heights of 14 and 10 the row is 2 + 14 + 1 + 10 + 2 = 29 high, and the 16
            // pixel icon starts 6.5 below its top.
            const double h = 2 + lh(f.rowName) + 1 + lh(f.rowStatus) + 2;
            row.frame = QRectF(cx, cy, cw, h);
            row.icon = QRectF(cx, cy + (h - 16) / 2, 16, 16);
            // Left padding 6, dot 6, gap 4, the word, right padding 6: a word 50 wide makes a
            // badge of 72. The width follows the word, so permitting or blocking a device also
            // changes the room left for its name.
            const double badgeW = 6 + 6 + 4 + textWidth(f.badge, rows[i].badgeWord()) + 6;
            const double badgeH = std::max(6.0, lh(f.badge)) + 6;
            row.badge = QRectF(cx + cw - badgeW, cy + (h - badgeH) / 2, badgeW, badgeH);
            const double tx = row.icon.right() + 6;
            // Held at zero so that a very wide badge cannot give the name a negative width.
            const double tw = std::max(0.0, row.badge.left() - 6 - tx);
            row.name = QRectF(tx, cy + 2, tw, lh(f.rowName));
            row.status = QRectF(tx, row.name.bottom() + 1, tw, lh(f.rowStatus));
            l.rows << row;
            cy += h;
        }
    }
    l.devicesCard = QRectF(x, y, w, cy + cardPadding - y);
    y = l.devicesCard.bottom() + sectionSpacing;

    // History card.
    cy = y + cardPadding;
    l.historyHeader = QRectF(cx, cy, cw, lh(f.header));
    cy = l.historyHeader.bottom() + cardSpacing;
    // The viewport has a fixed height, so a growing history scrolls instead of stretching the
    // popover.
    l.historyViewport = QRectF(cx, cy, cw, historyHeight);
    // Two pixels above the text, two below and one for the separator line.
    l.historyRowHeight = 2 + lh(f.history) + 2 + 1;
    const qsizetype n = model.snapshot().triggerLogs.size();
    // n rows have n - 1 gaps: with a line height of 12 a row is 17, and three rows take 51 + 8 =
    // 59. The empty case leaves 10 above and below its one line.
    l.historyContentHeight = n == 0 ? lh(f.waiting) + 20 : n * l.historyRowHeight + (n - 1) * rowSpacing;
    l.historyCard = QRectF(x, y, w, l.historyViewport.bottom() + cardPadding - y);
    y = l.historyCard.bottom() + sectionSpacing;

    // Commands.
    l.openEditorButton = QRectF(x, y, w, buttonHeight(7));
    y = l.openEditorButton.bottom() + buttonSpacing;
    l.restartButton = QRectF(x, y, w, buttonHeight(6));
    y = l.restartButton.bottom() + buttonSpacing;
    l.quitButton = QRectF(x, y, w, buttonHeight(7));
    y = l.quitButton.bottom() + padding;
    // Rounded up here so that the int conversion in sizeHint() cuts nothing off.
    l.fittingHeight = std::ceil(y);
    return l;
}

// Both hosts are kept by reference and must outlive the view. The first snapshot is taken in the
// initialiser list, so there is content before any signal arrives.
HostMenuView::HostMenuView(MultipeerHostManager& host, USBMuxHostManager& usb, QWidget* parent)
    : QWidget(parent)
    , host_(host)
    , usb_(usb)
    , model_(HostMenuSnapshot::take(host, usb))
{
    // Without tracking, Qt sends move events only while a button is held, and hover would not
    // work.
    setMouseTracking(true);
    // Tells Qt not to clear the background, which obliges paintEvent() to fill the whole rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The list needs signals of one and the same type. They all belong to the peer host; USB
    // figures are read again whenever one of these leads to a refresh.
    for (auto sig : {&MultipeerHostManager::connectedPeersChanged, &MultipeerHostManager::allowedPeersChanged,
                     &MultipeerHostManager::knownPeersChanged, &MultipeerHostManager::triggerLogsChanged,
                     &MultipeerHostManager::totalTriggersCountChanged, &MultipeerHostManager::isAdvertisingChanged,
                     &MultipeerHostManager::isRestartingNetworkChanged})
        connect(&host_, sig, this, &HostMenuView::refresh);
    layout_ = HostMenuLayout::compute(model_);
    setFixedWidth(int(HostMenuLayout::width));
}

HostMenuModel HostMenuView::model() const { return model_; }

QSize HostMenuView::sizeHint() const
{
    return {int(HostMenuLayout::width), int(layout_.fittingHeight)};
}

void HostMenuView::refresh()
{
    model_ = HostMenuModel(HostMenuSnapshot::take(host_, usb_));
    const double before = layout_.fittingHeight;
    layout_ = HostMenuLayout::compute(model_);
    // A shorter history may leave the old offset past the end. With content of 300 in a viewport
    // of 100 the limit is 200, so an offset of 250 comes back to 200.
    historyScroll_ = std::clamp(historyScroll_, 0.0,
                                std::max(0.0, layout_.historyContentHeight - layout_.historyViewport.height()));
    updateGeometry();
    update();
    // Emitted last, when the new layout is stored, so a receiver asking for sizeHint() gets the
    // new height. An unchanged height sends nothing.
    if (layout_.fittingHeight != before)
        emit fittingHeightChanged(layout_.fittingHeight);
}

QStringList HostMenuView::localNetworkHelpAddresses()
{
    return {"x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_LocalNetwork",
            "x-apple.systempreferences:com.apple.preference.security?Privacy_LocalNetwork"};
}

void HostMenuView::openLocalNetworkHelp()
{
    // The second address is the older name of the same pane.
    const QStringList addresses = localNetworkHelpAddresses();
    // The newer address is used unless settingsPaneFor() does not recognise it and answers
    // "other".
    const QString address = settingsPaneFor(addresses[0]) == SettingsPane::other ? addresses[1] : addresses[0];
    showPaneNotice(this, SystemSettingsPanes::shared().open(address));
}

void HostMenuView::paintEvent(QPaintEvent*)
{
    const Fonts& f = fonts();
    const HostMenuLayout& l = layout_;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(rect(), P::bgColor());

    // 1. Title line.
    const bool connected = model_.connectedCount() > 0;
    const QPointF dotCenter(l.title.left() + 5, l.title.center().y());
    drawDot(p, dotCenter, 10, model_.titleDotColor(),
            withOpacity(model_.titleDotColor(), connected ? 0.8 : 0.6), 4);
    const double versionW = textWidth(f.version, model_.snapshot().versionLine) + 1;
    drawLine(p, QRectF(l.title.left() + 16, l.title.top(), l.title.width() - 16 - versionW - 6, l.title.height()),
             "KESTRUNE Host", {f.title, Qt::white});
    drawLine(p, QRectF(l.title.right() - versionW, l.title.top(), versionW, l.title.height()),
             model_.snapshot().versionLine, {f.version, P::textGray(), Qt::AlignRight | Qt::AlignVCenter});

    // 2. Devices card.
    drawCard(p, l.devicesCard);
    drawLine(p, l.devicesHeader, "Connected Devices:", {f.header, P::textGray()});
    // Shares the header's rectangle, one text aligned left and the other right.
    drawLine(p, l.devicesHeader, model_.connectedText(),
             {f.count, model_.connectedTextColor(), Qt::AlignRight | Qt::AlignVCenter});
    if (l.waitingText) {
        drawLine(p, *l.waitingText, "Waiting for iPad connection...", {f.waiting, P::gray()});
        const QRectF& b = *l.helpButton;
        const bool hot = hovered_.kind == Hit::Help;
        fillAndStroke(p, roundedRect(b, 6), withOpacity(P::orange(), hot ? 0.14 : 0.08),
                      makePen(withOpacity(P::orange(), 0.3), 1));
        const QRectF inner = b.adjusted(8, 8, -8, -8);
        drawSymbol(p, "network.badge.shield.half.filled", QRectF(inner.left(), inner.center().y() - 9, 18, 18),
                   P::orange());
        drawSymbol(p, "arrow.up.right.square", QRectF(inner.right() - 14, inner.center().y() - 7, 14, 14),
                   withOpacity(P::orange(), 0.6));
        const double tx = inner.left() + 18 + 8;
        const double tw = inner.right() - 14 - 6 - tx;
        drawLine(p, QRectF(tx, inner.top(), tw, lh(f.helpTitle)), helpTitleText, {f.helpTitle, P::orange()});
        const QStringList body = helpBodyText.split('\n');
        for (int i = 0; i < body.size(); ++i)
            drawLine(p, QRectF(tx, inner.top() + lh(f.helpTitle) + 2 + i * lh(f.helpBody), tw, lh(f.helpBody)),
                     body[i], {f.helpBody, withOpacity(P::orange(), 0.85)});
    }
    const QList<DeviceRow> rows = model_.deviceRows();
    // Bounded by both lists because rows and their rectangles are matched by index.
    for (int i = 0; i < rows.size() && i < l.rows.size(); ++i) {
        const DeviceRow& row = rows[i];
        const HostMenuLayout::Row& r = l.rows[i];
        drawSymbol(p, row.iconSymbol(), r.icon, row.iconColor());
        drawLine(p, r.name, row.name, {f.rowName, row.nameColor()});
        drawLine(p, r.status, row.statusWord(), {f.rowStatus, row.statusColor()});
        const bool hot = hovered_.kind == Hit::Badge && hovered_.row == i;
        const QColor fill = row.permitted ? withOpacity(P::neonGreen(), hot ? 0.2 : 0.12)
                                          : withOpacity(Qt::white, hot ? 0.1 : 0.06);
        const QColor border = row.permitted ? withOpacity(P::neonGreen(), 0.3) : withOpacity(Qt::white, 0.1);
        fillAndStroke(p, roundedRect(r.badge, 4), fill, makePen(border, 1));
        const QColor dot = row.permitted ? P::neonGreen() : withOpacity(P::gray(), 0.5);
        drawDot(p, QPointF(r.badge.left() + 6 + 3, r.badge.center().y()), 6, dot);
        // Starts after padding, dot and gap, 16 in all, and leaves the right padding of 6: the
        // same split as in compute().
        drawLine(p, QRectF(r.badge.left() + 6 + 6 + 4, r.badge.top(), r.badge.width() - 16 - 6, r.badge.height()),
                 row.badgeWord(), {f.badge, row.permitted ? P::neonGreen() : P::gray()});
    }

    // 3. History card.
    drawCard(p, l.historyCard);
    drawLine(p, l.historyHeader, "Trigger History", {f.header, P::textGray()});
    drawLine(p, l.historyHeader, model_.totalText(), {f.count, P::accentRed(), Qt::AlignRight | Qt::AlignVCenter});
    p.save();
    // Rows scrolled partly out must not paint over the header or the card's edge; the restore
    // below lifts the clip again for the buttons.
    p.setClipRect(l.historyViewport);
    const auto& logs = model_.snapshot().triggerLogs;
    if (logs.isEmpty()) {
        drawLine(p, QRectF(l.historyViewport.left(), l.historyViewport.top() + 10, l.historyViewport.width(),
                           lh(f.waiting)),
                 "Waiting for triggers...", {f.waiting, P::gray(), Qt::AlignCenter});
    } else {
        double y = l.historyViewport.top() - historyScroll_;
        const double x = l.historyViewport.left();
        const double w = l.historyViewport.width() - 6; // room for the scroll indicator
        for (const TriggerLogItem& item : logs) {
            // Everything further down is hidden as well, so the loop can end. Rows above the
            // viewport are skipped but still advance y.
            if (y > l.historyViewport.bottom())
                break;
            if (y + l.historyRowHeight >= l.historyViewport.top()) {
                const QRectF line(x, y + 2, w, lh(f.history));
                const QString time = HostMenuModel::historyTime(item.timestamp);
                const QString id = "[" + item.buttonId + "]";
                const double timeW = textWidth(f.history, time) + 1;
                // A long status is cut to a quarter of the width. The id may then take what time,
                // status and three gaps of 6 leave, and the target gets the remainder. At width
                // 300 with time 60 and status 40, the id can reach 182, which leaves the target
                // nothing.
                const double statusW = std::min(textWidth(f.history, item.status) + 1, w / 4);
                const double idW = std::min(textWidth(f.historyBold, id) + 1, w - timeW - statusW - 18);
                double cx = x;
                drawLine(p, QRectF(cx, line.top(), timeW, line.height()), time, {f.history, P::gray()});
                cx += timeW + 6;
                drawLine(p, QRectF(cx, line.top(), std::max(0.0, idW), line.height()), id,
                         {f.historyBold, P::accentRed()});
                // idW can turn negative when time and status fill the line; the same limit as in
                // the drawing above keeps the next column from moving left.
                cx += std::max(0.0, idW) + 6;
                const double targetW = std::max(0.0, x + w - statusW - 6 - cx);
                drawLine(p, QRectF(cx, line.top(), targetW, line.height()), item.target, {f.history, Qt::white});
                drawLine(p, QRectF(x + w - statusW, line.top(), statusW, line.height()), item.status,
                         {f.history, P::neonGreen(), Qt::AlignRight | Qt::AlignVCenter});
                // The separator is the row's last pixel line and spans the full viewport,
                // including the strip kept free for the scroll indicator.
                p.fillRect(QRectF(x, y + l.historyRowHeight - 1, l.historyViewport.width(), 1),
                           withOpacity(Qt::white, 0.05));
            }
            y += l.historyRowHeight + rowSpacing;
        }
        // The scroll indicator, while the rows do not fit.
        const QRectF bar = controls::scrollIndicatorRect(l.historyViewport, l.historyContentHeight, historyScroll_, 3, 0);
        // An empty rectangle means there is no indicator to draw.
        if (!bar.isEmpty())
            p.fillPath(capsule(bar), withOpacity(Qt::white, 0.3));
    }
    p.restore();

    // 4. Commands.
    auto button = [&](const QRectF& r, const QString& symbol, const QString& text, const QFont& font,
                      const QColor& textColor, const QColor& fill, std::optional<QColor> border,
                      std::optional<QColor> glow, bool hot) {
        const QPainterPath shape = roundedRect(r, 6);
        if (glow)
            drawGlow(p, shape, *glow, 4);
        // On hover the fill becomes 25 percent brighter.
        p.fillPath(shape, hot ? fill.lighter(125) : fill);
        if (border)
            p.strokePath(shape, makePen(*border, 1));
        const double iconS = lh(font);
        const double tw = textWidth(font, text) + 1;
        // Icon, gap and text are centred as one group: an icon of 14 and a text of 101 make 121,
        // so the group starts 60.5 left of the middle.
        const double total = iconS + 6 + tw;
        const double sx = r.center().x() - total / 2;
        drawSymbol(p, symbol, QRectF(sx, r.center().y() - iconS / 2, iconS, iconS), textColor);
        drawLine(p, QRectF(sx + iconS + 6, r.top(), tw, r.height()), text, {font, textColor});
    };
    button(l.openEditorButton, "slider.horizontal.below.rectangle", "Open PAD Assign Editor", f.buttonBold,
           Qt::white, withOpacity(P::red(), 0.8), std::nullopt, withOpacity(P::red(), 0.4),
           hovered_.kind == Hit::OpenEditor);
    button(l.restartButton, "network", "Restart P2P Network", f.button, Qt::white, withOpacity(P::orange(), 0.3),
           withOpacity(P::orange(), 0.5), std::nullopt, hovered_.kind == Hit::Restart);
    button(l.quitButton, "xmark.circle", "Quit KESTRUNE", f.button, P::accentRed(), withOpacity(P::accentRed(), 0.12),
           withOpacity(P::accentRed(), 0.3), std::nullopt, hovered_.kind == Hit::Quit);
}

// Badges are the only active part of a device row; its icon and name yield no hit. The result
// carries the row index for badges, which hover and click compare as well.
HostMenuView::HitResult HostMenuView::hitTest(QPointF pos) const
{
    const HostMenuLayout& l = layout_;
    for (int i = 0; i < l.rows.size(); ++i)
        if (l.rows[i].badge.contains(pos))
            return {Hit::Badge, i};
    if (l.helpButton && l.helpButton->contains(pos))
        return {Hit::Help};
    if (l.openEditorButton.contains(pos))
        return {Hit::OpenEditor};
    if (l.restartButton.contains(pos))
        return {Hit::Restart};
    if (l.quitButton.contains(pos))
        return {Hit::Quit};
    return {};
}

void HostMenuView::mousePressEvent(QMouseEvent* event)
{
    // Any other button clears the remembered press, so a later left release finds nothing to
    // match.
    pressed_ = event->button() == Qt::LeftButton ? hitTest(event->position()) : HitResult {};
}

void HostMenuView::mouseReleaseEvent(QMouseEvent* event)
{
    const HitResult hit = event->button() == Qt::LeftButton ? hitTest(event->position()) : HitResult {};
    const HitResult pressed = pressed_;
    // Cleared before activate(), which may run the owner's callbacks, so no old press is left
    // while they run.
    pressed_ = {};
    // A click counts when press and release meet the same target, row included; dragging off a
    // button before letting go cancels it.
    if (hit.kind != Hit::None && hit == pressed)
        activate(hit);
}

void HostMenuView::mouseMoveEvent(QMouseEvent* event)
{
    const HitResult hit = hitTest(event->position());
    // Repaints and cursor changes happen only when the target changes, not on every mouse move.
    if (!(hit == hovered_)) {
        hovered_ = hit;
        setCursor(hit.kind == Hit::None ? Qt::ArrowCursor : Qt::PointingHandCursor);
        update();
    }
}

void HostMenuView::leaveEvent(QEvent*)
{
    // No move event follows once the pointer is outside, so the last button would stay highlighted
    // without this.
    hovered_ = {};
    update();
}

void HostMenuView::wheelEvent(QWheelEvent* event)
{
    if (!layout_.historyViewport.contains(event->position()))
        return;
    const double max = std::max(0.0, layout_.historyContentHeight - layout_.historyViewport.height());
    // Devices that report pixels scroll by those; otherwise one wheel notch, 120 units, moves 20
    // pixels. The sign is turned because rolling down reports a negative delta while the offset
    // has to grow.
    const double delta = event->pixelDelta().isNull() ? -event->angleDelta().y() / 120.0 * 20 : -event->pixelDelta().y();
    historyScroll_ = std::clamp(historyScroll_ + delta, 0.0, max);
    update();
}

bool HostMenuView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const HitResult hit = hitTest(help->pos());
        const QList<DeviceRow> rows = model_.deviceRows();
        // The row index comes from the layout and is checked against the model's rows before use.
        if (hit.kind == Hit::Badge && hit.row < rows.size())
            QToolTip::showText(help->globalPos(), rows[hit.row].badgeTooltip(), this);
        else
            QToolTip::hideText();
        // The tooltip event counts as handled even where no tooltip applies.
        return true;
    }
    return QWidget::event(event);
}

void HostMenuView::activate(const HitResult& hit)
{
    switch (hit.kind) {
    case Hit::Badge: {
        const QList<DeviceRow> rows = model_.deviceRows();
        // The new permission is the opposite of what the row showed, not of a value read afresh
        // from the host.
        if (hit.row >= 0 && hit.row < rows.size())
            host_.setPeerAllowed(rows[hit.row].name, !rows[hit.row].permitted);
        // Shows the new badge at once. The word changes its width, so the layout is computed again
        // too.
        refresh();
        break;
    }
    case Hit::Help: openLocalNetworkHelp(); break;
    case Hit::OpenEditor:
        // The callback is optional: while the owner has set none, the click has no effect. Quit
        // below works the same way.
        if (onOpenEditor)
            onOpenEditor();
        break;
    case Hit::Restart: host_.restartNetwork(); break;
    case Hit::Quit:
        if (onQuit)
            onQuit();
        break;
    case Hit::None: break;
    }
}

} // namespace kestrune
