/*
 * Draws the main window's header and login-item banner, hosts the selected tab's content widget
 * below them, and covers the view with a progress card while work is running. Header and banner
 * are not child widgets: painting and hit testing compute the same layouts from the current state,
 * so what is drawn and what reacts agree. A press and release on one item leads through hitTest to
 * activate, which changes the tab or page, calls a service or emits a signal. A tab change first
 * passes the content's leave guard, then rebuilds the content and lays the view out again.
 */
#include "app/MainHostView.h"

#include "app/AppAssets.h"
#include "widgets/EditorLeaveGuard.h"
#include "app/LaunchAtLoginManager.h"
#include "widgets/ModalPopups.h"
#include "core/Settings.h"
#include "link/wifi/MultipeerHostManager.h"
#include "model/ConfigManager.h"
#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/Symbols.h"
#include "paint/TextLayout.h"
#include "platform/SystemSettingsPanes.h"
#include "platform/UrlOpener.h"
#include "widgets/controls/Spinner.h"

#include <QHelpEvent>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QTimer>
#include <QToolTip>
#include <cmath>

namespace kestrune {

using namespace paint;
using M = MainHostPalette;

namespace {

QFont sys(double size, FontWeight w = FontWeight::Regular) { return font(FontDesign::Default, size, w); }

QMap<HostTab, TabContentFactory>& factories()
{
    // One registry serves every view. Being built on first use, it can take a factory before any
    // view exists, even during static initialization.
    static QMap<HostTab, TabContentFactory> f;
    return f;
}

// The stand-in of a tab whose screen comes later.
class TabPlaceholder : public QWidget {
public:
    TabPlaceholder(QString title, std::function<QString()> subtitle, QWidget* parent)
        : QWidget(parent)
        , title_(std::move(title))
        , subtitle_(std::move(subtitle))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), M::screenBackground());
        const QRectF r = rect();
        drawLine(p, QRectF(0, r.center().y() - 22, r.width(), 24), title_,
                 {sys(16, FontWeight::Bold), withOpacity(Qt::white, 0.55), Qt::AlignCenter});
        // The subtitle is asked for at each paint, so the bank number follows the selection;
        // setSelectedPage repaints the content for that reason.
        drawLine(p, QRectF(0, r.center().y() + 4, r.width(), 18), subtitle_(),
                 {paint::font(FontDesign::Monospaced, 11), QColor(160, 160, 170), Qt::AlignCenter});
    }

private:
    QString title_;
    std::function<QString()> subtitle_;
};

} // namespace

// The card over the whole screen while the store or the network is busy; it
// takes every click so nothing under it can be used.
class ProgressOverlay : public QWidget {
public:
    explicit ProgressOverlay(QWidget* parent)
        : QWidget(parent)
        , spin_(new QTimer(this))
    {
        spin_->setInterval(controls::Spinner::stepMs);
        connect(spin_, &QTimer::timeout, this, [this] {
            // Wraps to 0 after the last spoke, so the phase stays between 0 and spokes - 1.
            phase_ = (phase_ + 1) % controls::Spinner::spokes;
            update();
        });
        hide();
    }
    // A text raises the overlay above its siblings and starts the animation; nothing hides it and
    // stops the timer, so no ticks run while idle.
    void setText(const std::optional<QString>& text)
    {
        text_ = text.value_or(QString());
        if (text) {
            raise();
            show();
            spin_->start();
        } else {
            hide();
            spin_->stop();
        }
        update();
    }
    QRectF cardRect() const
    {
        const QFont f = sys(14, FontWeight::Bold);
        const double spinner = 20 * 1.5;
        const double w = std::max(spinner, textWidth(f, text_)) + 48;
        const double h = 24 + spinner + 16 + std::ceil(lineHeight(f)) + 24;
        return QRectF(width() / 2.0 - w / 2, height() / 2.0 - h / 2, w, h);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), rgb(0, 0, 0, 0.6));
        const QRectF card = cardRect();
        const QPainterPath shape = roundedRect(card, 12);
        drawDropShadow(p, shape, rgb(0, 0, 0, 0.5), 10, {0, 5});
        p.fillPath(shape, M::progressCard());
        // The centre of the 30 point spinner, 39 points below the card's top. The text starts 31
        // points further down: half the spinner and the 16 point gap that cardRect allows for.
        const QPointF c(card.center().x(), card.top() + 24 + 15);
        controls::Spinner::paint(p, c, 30, phase_, Qt::white);
        drawLine(p, QRectF(card.left(), c.y() + 15 + 16, card.width(), std::ceil(lineHeight(sys(14, FontWeight::Bold)))),
                 text_, {sys(14, FontWeight::Bold), Qt::white, Qt::AlignCenter});
    }
    // A plain QWidget ignores mouse events and Qt then offers them to the parent. Accepting them
    // here keeps a click on the card from reaching the header's buttons in the view below.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void wheelEvent(QWheelEvent* e) override { e->accept(); }

private:
    QTimer* spin_;
    QString text_;
    int phase_ = 0;
};

MainHostView::MainHostView(MultipeerHostManager& host, ConfigManager& config, LaunchAtLoginManager* launchManager,
                           QWidget* parent)
    : QWidget(parent)
    , host_(host)
    , config_(config)
    , launch_(launchManager ? *launchManager : LaunchAtLoginManager::shared())
{
    ensureFontsLoaded();
    initAppAssets();
    // Move events are needed without a held button, as they drive the hover state and the cursor.
    setMouseTracking(true);
    // Qt no longer clears the background with this attribute, so paintEvent has to fill the whole
    // rectangle before anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto logo = std::make_unique<QSvgRenderer>(QString(":/assets/Logo_Shape1_3x1_Var1.svg"));
    // If the logo cannot be loaded, logo_ stays empty and paintHeader draws the name as text
    // instead.
    if (logo->isValid())
        logo_ = std::move(logo);
    // Must exist before rebuildContent, which positions and raises the overlay through this
    // pointer.
    overlay_ = new ProgressOverlay(this);
    connect(&config_, &ConfigManager::isProcessingChanged, this, &MainHostView::refreshOverlay);
    connect(&host_, &MultipeerHostManager::isRestartingNetworkChanged, this, &MainHostView::refreshOverlay);
    // The banner depends on this state and takes up height, so the content has to move as well as
    // be repainted.
    connect(&launch_, &LaunchAtLoginManager::isEnabledChanged, this, &MainHostView::relayout);
    rebuildContent();
    refreshOverlay();
}

MainHostView::~MainHostView() = default;

// Takes effect at the next rebuildContent; content already on screen stays as it is. An empty
// factory leaves the tab with its placeholder.
void MainHostView::setContentFactory(HostTab tab, TabContentFactory factory) { factories()[tab] = std::move(factory); }

QString MainHostView::websiteAddress() { return "https://kestrune.example/"; }

void MainHostView::setSelectedPage(int page)
{
    if (page == selectedPage_)
        return;
    selectedPage_ = page;
    update();
    // The content is a widget of its own and may show the page, as the placeholder does, so it
    // gets its own repaint request.
    if (content_)
        content_->update();
    emit selectedPageChanged(page);
}

void MainHostView::requestLeave(std::function<void()> proceed)
{
    // Content that is no guard, or no content at all, has nothing to hold back, so proceed runs
    // before this returns. A guard receives the callback and decides when to call it.
    if (auto* guard = dynamic_cast<EditorLeaveGuard*>(content_.data()))
        guard->requestLeave(std::move(proceed));
    else
        proceed();
}

void MainHostView::selectTab(HostTab tab)
{
    if (tab == selectedTab_)
        return;
    // Unsaved PAD edits get their guard before the editor goes away.
    requestLeave([this, tab, self = QPointer<MainHostView>(this)] {
        // The callback may come late: the view can be gone by then, or another request may already
        // have switched to this tab.
        if (!self || tab == selectedTab_)
            return;
        // Set before the rebuild, which looks up the factory by the selected tab.
        selectedTab_ = tab;
        rebuildContent();
        update();
        emit selectedTabChanged(tab);
    });
}

bool MainHostView::bannerVisible() const
{
    // The dismissal is read from the settings at each call instead of being cached, so painting,
    // hit testing and layout follow a change at once.
    return MainHostRules::bannerVisible(Settings::shared().value(MainHostRules::dismissedBannerKey).toBool(),
                                        launch_.isEnabled());
}

std::optional<QString> MainHostView::progressText() const
{
    return MainHostRules::progressText(config_.isProcessing(), host_.isRestartingNetwork());
}

void MainHostView::setHostMenuButtonVisible(bool visible)
{
    // A repaint is enough, because the header's height is fixed and the content below does not
    // move.
    hostMenuButton_ = visible;
    update();
}

MainHeaderLayout MainHostView::headerLayout() const
{
    return MainHeaderLayout::compute(width(), selectedTab_, hostMenuButton_);
}

MainBannerLayout MainHostView::bannerLayout() const
{
    return MainBannerLayout::compute(MainHeaderLayout::height + 1, width());
}

double MainHostView::contentTop() const
{
    double top = MainHeaderLayout::height + 1; // the divider under the header
    // Without the banner the content starts at 52 + 1 = 53. A banner 32 points high starts there
    // and moves the content to 85.
    if (bannerVisible())
        top = bannerLayout().frame.bottom();
    return top;
}

void MainHostView::rebuildContent()
{
    if (content_) {
        // Hidden at once but deleted later from the event loop, since the old content's leave
        // guard may be what called into this switch and can still be on the call stack.
        content_->hide();
        content_->deleteLater();
    }
    const auto it = factories().constFind(selectedTab_);
    if (it != factories().constEnd() && *it) {
        // A factory may return null. The later steps check for that, and the area then shows just
        // the view's background.
        content_ = (*it)(*this, host_, config_);
        if (content_)
            content_->setParent(this);
    } else if (selectedTab_ == HostTab::assign) {
        content_ = new TabPlaceholder("PAD Assign Editor",
                                      [this] { return QString("BANK %1 · the PAD editor is not built yet").arg(selectedPage_); },
                                      this);
    } else {
        content_ = new TabPlaceholder("Settings", [] { return QString("The settings screen is not built yet"); }, this);
    }
    // Geometry comes before show, so the content appears at its final size. The show is needed in
    // any case, because setParent leaves a widget hidden.
    relayout();
    if (content_)
        content_->show();
    // A newly added child is stacked above its siblings, so the overlay has to be put back on top
    // or the content would stay usable while work runs.
    overlay_->raise();
}

QSize MainHostView::minimumSizeHint() const
{
    QSize floor(987, 550);
    if (content_) {
        // Content may state its minimum as a fixed size or as a hint, so the larger of the two
        // counts. If it needs 600 points below a top of 85, the view's minimum height becomes 685
        // instead of 550.
        const QSize content = content_->minimumSize().expandedTo(content_->minimumSizeHint());
        floor = floor.expandedTo({content.width(), int(std::ceil(contentTop())) + content.height()});
    }
    return floor;
}

void MainHostView::refreshMinimumSize()
{
    const QSize floor = minimumSizeHint();
    // Raising the minimum can resize the widget, and resizeEvent leads back here through relayout.
    // The comparison ends that round trip.
    if (floor != minimumSize())
        setMinimumSize(floor);
}

void MainHostView::relayout()
{
    // Comes first because it can enlarge the widget, and the geometry below is taken from the
    // current size.
    refreshMinimumSize();
    // The height is clamped at zero for a view that is shorter than header and banner together.
    if (content_)
        content_->setGeometry(QRectF(0, contentTop(), width(), std::max(0.0, height() - contentTop())).toRect());
    overlay_->setGeometry(rect());
    update();
}

void MainHostView::refreshOverlay()
{
    // Sized here as well as in relayout, so the card is centred on the current view when the text
    // shows it.
    overlay_->setGeometry(rect());
    overlay_->setText(progressText());
}

void MainHostView::resizeEvent(QResizeEvent*) { relayout(); }

void MainHostView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(rect(), M::screenBackground());
    paintHeader(p);
    if (bannerVisible())
        paintBanner(p);
}

void MainHostView::paintHeader(QPainter& p)
{
    const MainHeaderLayout l = headerLayout();
    p.fillRect(QRectF(0, 0, width(), MainHeaderLayout::height), M::headerBackground());
    // The divider under the header.
    p.fillRect(QRectF(0, MainHeaderLayout::height, width(), 1), withOpacity(Qt::white, 0.12));

    // Logo.
    if (logo_) {
        QSizeF s = logo_->defaultSize();
        // An empty size would make the ratio below divide by zero, so the logo slot's usual 120 by
        // 40 stands in.
        if (s.isEmpty())
            s = {120, 40};
        const double h = l.logo.height();
        // The height is fixed and the width follows the image's ratio up to the slot's limit of
        // 148 - 8 = 140. An image of 120 by 40 is drawn 120 wide, one of 200 by 40 is held to 140.
        const double w = std::min(l.logoSlot.width() - 8, s.width() / s.height() * h);
        logo_->render(&p, QRectF(l.logo.left(), l.logo.center().y() - h / 2, w, h));
    } else {
        drawLine(p, QRectF(l.logo.left(), l.logoSlot.top(), l.logoSlot.width() - 8, l.logoSlot.height()), "KESTRUNE",
                 {paint::font(FontDesign::Monospaced, 16, FontWeight::Black), Qt::white});
    }
    p.fillRect(l.firstDivider, withOpacity(Qt::white, 0.2));

    const QFont tabFont = sys(11, FontWeight::Bold);
    // The layout was built from the same list, so one index refers to the same tab in both.
    const QList<HostTab> tabs = HostTabInfo::allCases();
    for (int i = 0; i < tabs.size(); ++i) {
        const bool selected = tabs[i] == selectedTab_;
        const QRectF r = l.tabs[i];
        const QColor fg = selected ? QColor(Qt::white) : M::grey();
        p.fillPath(roundedRect(r, 6), selected ? M::accentRed() : withOpacity(Qt::white, 0.06));
        drawSymbol(p, HostTabInfo::icon(tabs[i]), QRectF(r.left() + 6, r.center().y() - 6, 12, 12), fg);
        TextStyle style(tabFont, fg);
        style.minimumScale = 0.8;
        // 28 is what the layout added around the label: 6 + 12 + 4 before it and 6 after it.
        // Change both places together.
        drawLine(p, QRectF(r.left() + 6 + 12 + 4, r.top(), r.width() - 28, r.height()), HostTabInfo::rawValue(tabs[i]),
                 style);
    }
    if (l.secondDivider)
        p.fillRect(*l.secondDivider, withOpacity(Qt::white, 0.2));
    const QFont bankFont = sys(9, FontWeight::Bold);
    const QFont numberFont = sys(15, FontWeight::Black);
    // The list is empty outside the Assign tab, so nothing is drawn there.
    for (int i = 0; i < l.banks.size(); ++i) {
        const QRectF r = l.banks[i];
        // Pages count from 1 and the buttons from 0: page 3 highlights index 2.
        const bool selected = selectedPage_ == i + 1;
        const QColor fg = selected ? QColor(Qt::white) : M::grey();
        p.fillPath(roundedRect(r, 6), selected ? withOpacity(M::accentRed(), 0.8) : withOpacity(Qt::white, 0.06));
        const double bankH = lineHeight(bankFont), numH = lineHeight(numberFont);
        const double total = bankH + numH - 2; // -2 points of spacing: the lines overlap slightly
        // Centres both lines as one block. With lines of 11 and 18 points the block is 27 high,
        // starts 13.5 above the centre, and the number begins 9 points below the top of "BANK".
        const double top = r.center().y() - total / 2;
        const QRectF inner = r.adjusted(10, 0, -10, 0);
        TextStyle s1(bankFont, fg, Qt::AlignCenter);
        s1.minimumScale = 0.8;
        TextStyle s2(numberFont, fg, Qt::AlignCenter);
        s2.minimumScale = 0.8;
        drawLine(p, QRectF(inner.left(), top, inner.width(), bankH), "BANK", s1);
        drawLine(p, QRectF(inner.left(), top + bankH - 2, inner.width(), numH), QString::number(i + 1), s2);
    }
    if (l.sync) {
        const QRectF r = *l.sync;
        p.fillPath(roundedRect(r, 6), M::accentRed());
        drawSymbol(p, "wifi", QRectF(r.left() + 8, r.center().y() - 6, 12, 12), Qt::white);
        TextStyle style(tabFont, Qt::white);
        style.minimumScale = 0.8;
        // 32 is the layout's 8 + 12 + 4 before the label and 8 after it.
        drawLine(p, QRectF(r.left() + 8 + 12 + 4, r.top(), r.width() - 32, r.height()), "Sync", style);
    }
    if (l.hostMenu) {
        const QRectF r = *l.hostMenu;
        // The one item whose look changes under the pointer; the others just change the cursor.
        p.fillPath(roundedRect(r, 6), withOpacity(Qt::white, hovered_.kind == Hit::HostMenu ? 0.12 : 0.06));
        drawSymbol(p, "network", QRectF(r.center().x() - 8, r.center().y() - 8, 16, 16), Qt::white);
    }
}

void MainHostView::paintBanner(QPainter& p)
{
    const MainBannerLayout b = bannerLayout();
    p.fillRect(b.frame, M::bannerBackground());
    // Drawn inside the frame's last point, so the line adds nothing to the banner's height and the
    // content still starts at the frame's bottom.
    p.fillRect(QRectF(b.frame.left(), b.frame.bottom() - 1, b.frame.width(), 1), withOpacity(M::accentRed(), 0.5));
    drawSymbol(p, "power.circle.fill", b.icon, M::accentRed());
    drawLine(p, b.text,
             "💡 Recommended: Add KESTRUNE to Login Items so it stays ready in the background for your iPad.",
             {sys(11, FontWeight::Medium), Qt::white});
    const QFont bf = sys(10, FontWeight::Bold);
    p.fillPath(roundedRect(b.addButton, 4), M::accentRed());
    drawLine(p, b.addButton, "Add to Login Items", {bf, Qt::white, Qt::AlignCenter});
    p.fillPath(roundedRect(b.openSettingsButton, 4), withOpacity(Qt::white, 0.12));
    const QRectF o = b.openSettingsButton;
    drawSymbol(p, "arrow.up.right.square", QRectF(o.left() + 6, o.center().y() - 5, 10, 10), Qt::white);
    // 25 is the layout's 6 + 10 + 3 before the label and 6 after it.
    drawLine(p, QRectF(o.left() + 6 + 10 + 3, o.top(), o.width() - 25, o.height()), "Open Settings", {bf, Qt::white});
    // The inset leaves a 10 point symbol, while the full 18 point square takes the click.
    drawSymbol(p, "xmark", b.closeButton.adjusted(4, 4, -4, -4), M::grey());
}

// Returns the first item under the point, with a zero-based index for tabs and banks. The layouts
// are computed anew, so a change of tab, width or banner counts from the next event on.
MainHostView::HitResult MainHostView::hitTest(QPointF pos) const
{
    const MainHeaderLayout l = headerLayout();
    // The whole slot reacts, including the part to the right of the drawn logo.
    if (l.logoSlot.contains(pos))
        return {Hit::Logo};
    for (int i = 0; i < l.tabs.size(); ++i)
        if (l.tabs[i].contains(pos))
            return {Hit::Tab, i};
    for (int i = 0; i < l.banks.size(); ++i)
        if (l.banks[i].contains(pos))
            return {Hit::Bank, i};
    if (l.sync && l.sync->contains(pos))
        return {Hit::Sync};
    if (l.hostMenu && l.hostMenu->contains(pos))
        return {Hit::HostMenu};
    // The content takes the banner's place when it is not shown. A mouse event the content ignores
    // arrives here, and without this check it could trigger an invisible button.
    if (bannerVisible()) {
        const MainBannerLayout b = bannerLayout();
        if (b.addButton.contains(pos))
            return {Hit::BannerAdd};
        if (b.openSettingsButton.contains(pos))
            return {Hit::BannerOpen};
        if (b.closeButton.contains(pos))
            return {Hit::BannerClose};
    }
    return {};
}

void MainHostView::activate(const HitResult& hit)
{
    switch (hit.kind) {
    case Hit::Logo: {
        const QUrl url(websiteAddress());
        if (url.isValid())
            UrlOpener::shared().open(url);
        break;
    }
    // value() would answer an index outside the list with the enum's zero value, assign, instead
    // of failing.
    case Hit::Tab: selectTab(HostTabInfo::allCases().value(hit.index)); break;
    case Hit::Bank: setSelectedPage(hit.index + 1); break;
    case Hit::Sync: host_.syncToPeers(); break;
    case Hit::HostMenu: {
        // The optional holds a value here: this hit arises only when hitTest found the button in a
        // layout computed from the same state. The receiver gets the rectangle in screen
        // coordinates.
        const QRectF r = *headerLayout().hostMenu;
        emit hostMenuRequested(QRect(mapToGlobal(r.topLeft().toPoint()), r.size().toSize()));
        break;
    }
    case Hit::BannerAdd:
        // The dismissal is stored only if launch at login is now in effect, so a failed attempt
        // leaves the banner up for another try.
        if (launch_.enable()) {
            Settings::shared().setValue(MainHostRules::dismissedBannerKey, true);
            Settings::shared().sync();
        }
        // The manager may publish its new state on a later turn of the main loop. The dismissal
        // just stored is what lets this call already remove the banner.
        relayout();
        break;
    case Hit::BannerOpen: showPaneNotice(this, openSystemSettingsLoginItems()); break;
    case Hit::BannerClose:
        Settings::shared().setValue(MainHostRules::dismissedBannerKey, true);
        Settings::shared().sync();
        relayout();
        break;
    case Hit::None: break;
    }
}

void MainHostView::mousePressEvent(QMouseEvent* event)
{
    // Pressing another button clears the remembered item, so it cancels a left click in progress.
    pressed_ = event->button() == Qt::LeftButton ? hitTest(event->position()) : HitResult {};
}

void MainHostView::mouseReleaseEvent(QMouseEvent* event)
{
    const HitResult hit = event->button() == Qt::LeftButton ? hitTest(event->position()) : HitResult {};
    const HitResult pressed = pressed_;
    // Forgotten before activate runs, so a press counts for one release at most, whatever the
    // action does.
    pressed_ = {};
    // Kind and index both have to match: pressing bank 1 and releasing over bank 2 does nothing,
    // which lets the user drag away to cancel.
    if (hit.kind != Hit::None && hit == pressed)
        activate(hit);
}

void MainHostView::mouseMoveEvent(QMouseEvent* event)
{
    const HitResult hit = hitTest(event->position());
    // Repaints only when the pointer enters another item, not at each movement within one.
    if (!(hit == hovered_)) {
        hovered_ = hit;
        setCursor(hit.kind == Hit::None ? Qt::ArrowCursor : Qt::PointingHandCursor);
        update();
    }
}

bool MainHostView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QString tip;
        switch (hitTest(help->pos()).kind) {
        case Hit::Logo: tip = "Open the KESTRUNE web page"; break;
        case Hit::Sync: tip = "Sync all settings to connected iPad remote"; break;
        case Hit::BannerClose: tip = "Dismiss this banner (you can configure it in Settings anytime)"; break;
        case Hit::HostMenu: tip = "Remotes, trigger history and Quit (the desktop has no system tray)"; break;
        default: break;
        }
        // An item without a tip also removes the one still showing for its neighbour.
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        // Reported as handled even when there is no tip, so the base class does not process the
        // event again.
        return true;
    }
    return QWidget::event(event);
}

} // namespace kestrune
