/*
 * Builds the settings tab as three scrolling columns and keeps it in step with the rest of the
 * program. The sections are made once, in the constructor; afterwards signals from the permission
 * watch, the launch manager, the peer host and the configuration refresh them in place, and only
 * the device rows are replaced. Switches hold a getter and a setter, so the stored value stays
 * with its owner and the view keeps no copy. Clearing and restoring go from a button to a
 * show-alert setter, then to a popup, and reach the configuration only from the popup's confirm
 * callback.
 */
#include "app/settings/SystemSettingsView.h"

#include "actions/script/SafeAppleScriptRunner.h"
#include "app/AppDelegate.h"
#include "app/AutomationPermission.h"
#include "app/LaunchAtLoginManager.h"
#include "widgets/ModalPopups.h"
#include "app/settings/OperationManual.h"
#include "app/settings/SettingsControls.h"
#include "app/settings/SettingsSections.h"
#include "link/wifi/MultipeerHostManager.h"
#include "model/ConfigManager.h"
#include "paint/Fonts.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "paint/Symbols.h"
#include "paint/TextLayout.h"
#include "platform/InputSynth.h"
#include "platform/SystemSettingsPanes.h"
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/ScrollArea.h"
#include "widgets/controls/TextLabel.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QShowEvent>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <cmath>

namespace kestrune {

using namespace paint;
using P = SettingsPalette;
using controls::FlatButton;

namespace {

QFont sys(double size, FontWeight w = FontWeight::Regular) { return font(FontDesign::Default, size, w); }

TextBlock* description(const QString& text, QWidget* parent)
{
    return new TextBlock(text, MarkdownStyle::of(12, FontWeight::Regular, palette::gray(), 4), parent);
}

// The layout has no owner yet: it must be handed to rowWidget or to a widget's setLayout, or it
// leaks.
QHBoxLayout* row(int spacing, QMargins margins = {})
{
    auto* r = new QHBoxLayout;
    r->setContentsMargins(margins);
    r->setSpacing(spacing);
    return r;
}

QWidget* rowWidget(QHBoxLayout* layout, QWidget* parent)
{
    auto* w = new QWidget(parent);
    // setLayout moves the widgets already in the layout under w, so buttons first created with the
    // panel as parent end up as children of their row.
    w->setLayout(layout);
    return w;
}

// The column's content: sections 24 points apart from the top.
QWidget* columnContent(const QList<QWidget*>& sections)
{
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(24);
    for (QWidget* s : sections) {
        s->setParent(content);
        stack->addWidget(s);
    }
    stack->addStretch(1);
    return content;
}

// One remote of Active Devices: its symbol, name and state, "Pair" and the
// permit switch. Updated in place while the list keeps its names.
class DeviceRowWidget : public QWidget {
public:
    // Name and symbol are painted rather than laid out, so the layout only reserves their place.
    // The handlers keep the name by value and the host through a QPointer: once the host is gone a
    // click does nothing and the switch reads off.
    DeviceRowWidget(const ActiveDeviceRow& row, MultipeerHostManager& host, QWidget* parent)
        : QWidget(parent)
        , row_(row)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 4, 0, 4);
        layout->setSpacing(8);
        // Reserves 16 + 8 + 60 = 84 points for the painted symbol, the gap and a short piece of
        // the name; the stretch after it adds whatever the row has left.
        layout->addSpacing(int(leadingWidth()));
        layout->addStretch(1);

        FlatButton::Style s = FlatButton::Style::filled(withOpacity(palette::purple(), 0.18), palette::purple());
        s.border = withOpacity(palette::purple(), 0.4);
        s.cornerRadius = 4;
        s.font = sys(10, FontWeight::Bold);
        s.padding = {6, 4, 6, 4};
        pair = new FlatButton("Pair", s, this);
        pair->setSymbol("badge.plus.radiowaves.right");
        const QString name = row.name;
        QPointer<MultipeerHostManager> h(&host);
        connect(pair, &QAbstractButton::clicked, this, [h, name] {
            if (h)
                h->broadcastPairingRequest(name);
        });
        layout->addWidget(pair, 0, Qt::AlignVCenter);

        toggle = new SolidToggleButton(
            {},
            {[h, name] { return h && h->allowedPeers().contains(name); },
             [h, name](bool on) {
                 if (h)
                     h->setPeerAllowed(name, on);
             }},
            false, P::accentRed(), this);
        toggle->setFixedWidth(80);
        layout->addWidget(toggle, 0, Qt::AlignVCenter);
        setState(row);
    }

    // Must be given a row of the same name: the click handlers still hold the name from
    // construction, while the tooltip and the painting would take the new one. rebuildDevices
    // comes here only while the list of names is unchanged.
    void setState(const ActiveDeviceRow& row)
    {
        row_ = row;
        pair->setToolTip(row.pairHelp());
        toggle->refresh();
        update();
    }
    const QString& name() const { return row_.name; }

    FlatButton* pair;
    SolidToggleButton* toggle;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const double cy = height() / 2.0;
        drawSymbol(p, "ipad", QRectF(0, cy - symbolSize / 2, symbolSize, symbolSize), row_.symbolColor());
        const QFont nameFont = sys(12, FontWeight::Medium);
        const QFont statusFont = paint::font(FontDesign::Monospaced, 9);
        const double nh = std::ceil(lineHeight(nameFont)), sh = std::ceil(lineHeight(statusFont));
        const double top = cy - (nh + 1 + sh) / 2;
        const double x = symbolSize + 8;
        // The text ends 8 points before the Pair button: with the button at 150 it gets 150 - 8 -
        // 24 = 118. A row too narrow for that gets width 0, never a negative one.
        const double w = std::max(0.0, pair->geometry().left() - 8 - x);
        drawLine(p, QRectF(x, top, w, nh), row_.name, {nameFont, Qt::white});
        drawLine(p, QRectF(x, top + nh + 1, w, sh), row_.statusText(), {statusFont, row_.statusColor()});
    }

private:
    static constexpr double symbolSize = 16;
    double leadingWidth() const { return symbolSize + 8 + 60; }

    ActiveDeviceRow row_;
};

} // namespace

// The host, configuration and launch manager are used by reference and must outlive the view;
// without a launch manager the shared one is taken. The columns have to be built before the first
// rebuildDevices and refreshGrants, because those write to the label, panel and badges that the
// section builders create.
SystemSettingsView::SystemSettingsView(MultipeerHostManager& host, ConfigManager& config,
                                       LaunchAtLoginManager* launchManager, PermissionProbes probes, QWidget* parent)
    : QWidget(parent)
    , host_(host)
    , config_(config)
    , launch_(launchManager ? *launchManager : LaunchAtLoginManager::shared())
    , watch_(std::move(probes))
{
    ensureFontsLoaded();
    // Promises Qt that paintEvent covers every pixel, so Qt does not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QWidget* contents[3] = {buildFirstColumn(), buildSecondColumn(), nullptr};
    manual_ = new OperationManualPanel;
    auto* manualContent = new QWidget;
    auto* manualStack = new QVBoxLayout(manualContent);
    manualStack->setContentsMargins(0, 0, 0, 0);
    manualStack->addWidget(manual_);
    manualStack->addStretch(1);
    contents[2] = manualContent;
    connect(manual_, &OperationManualPanel::linkActivated, this, &SystemSettingsView::openSettingsPane);
    for (int i = 0; i < 3; ++i) {
        columns_[i] = new controls::ScrollArea(this);
        columns_[i]->setWidget(contents[i]);
    }
    // From here on changes arrive by signal; the calls below fill in the state that held before
    // the connections existed.
    connect(&watch_, &PermissionWatch::grantsChanged, this, &SystemSettingsView::refreshGrants);
    connect(&launch_, &LaunchAtLoginManager::isEnabledChanged, this, &SystemSettingsView::refreshLaunch);
    for (auto sig : {&MultipeerHostManager::connectedPeersChanged, &MultipeerHostManager::allowedPeersChanged,
                     &MultipeerHostManager::knownPeersChanged})
        connect(&host_, sig, this, &SystemSettingsView::rebuildDevices);
    rebuildDevices();
    refreshGrants();
    layoutColumns();
}

SystemSettingsView::~SystemSettingsView() = default;

// The widget comes back without a parent, so whoever calls the factory takes ownership of it. The
// launch manager and probes are left to the constructor's defaults, and the main view is not used.
TabContentFactory SystemSettingsView::tabFactory()
{
    return [](MainHostView&, MultipeerHostManager& host, ConfigManager& config) -> QWidget* {
        return new SystemSettingsView(host, config);
    };
}

// Each browser has its own try block, so an error from Safari, for instance because it is not
// installed, does not keep Chrome from being asked.
QString SystemSettingsView::consentProbeScript()
{
    return QStringLiteral("try\n"
                          "    tell application \"Safari\" to get version\n"
                          "end try\n"
                          "try\n"
                          "    tell application \"Google Chrome\" to get version\n"
                          "end try");
}

// Does not wait for the script; its outcome goes to AutomationPermission's log function. No badge
// is set here: the automation badge changes when the permission watch reports new grants.
void SystemSettingsView::requestInitialAutomationPermission(double timeoutSeconds)
{
    SafeAppleScriptRunner::runAsync(consentProbeScript(), timeoutSeconds,
                                    [](std::optional<QString> output, std::optional<QString> error) {
                                        AutomationPermission::logAutomationCheckResultOnMain(output, error);
                                    });
}

QString SystemSettingsView::backgroundNotice(bool trayAvailable)
{
    return trayAvailable ? "KESTRUNE runs in the system tray and remains active when this window is closed. "
                           "(Quit from the tray menu)"
                         : "KESTRUNE remains active when this window is closed. (Quit from the menu of the network "
                           "button in the header)";
}

// ---- first column ------------------------------------------------------

QWidget* SystemSettingsView::buildFirstColumn()
{
    return columnContent({startupSection(), trackpadSection(), browserSection(), audioSection()});
}

QWidget* SystemSettingsView::startupSection()
{
    auto* panel = new SectionPanel(P::panelBg());
    panel->addRow(description("Start KESTRUNE automatically when logging in to this computer.", panel));
    // The setter does not touch the badge. When the launch manager reports a change, refreshLaunch
    // re-reads both switch and badge, so an attempt that changes nothing leaves the badge as it
    // was.
    launchToggle_ = new SolidToggleButton(
        "Launch at Login",
        {[this] { return launch_.isEnabled(); },
         [this](bool on) {
             if (on)
                 launch_.enable();
             else
                 launch_.disable();
         }},
        false, P::accentRed(), panel);
    panel->addRow(launchToggle_);
    panel->addRow(new DividerLine(panel));
    // The real state is at hand here, unlike for the permission badges of the other sections,
    // which start as not valid until refreshGrants runs at the end of the constructor.
    auto* status = new StatusRow("Status:", launch_.isEnabled(), panel);
    launchBadge_ = status->badge();
    panel->addRow(status);
    auto* open = makeLinkButton("arrow.up.right.square", "Open Login Items Settings", 6, 11, std::nullopt, panel);
    connect(open, &QAbstractButton::clicked, this, [this] { showPaneNotice(this, openSystemSettingsLoginItems()); });
    panel->addRow(open);
    panel->addRow(new DividerLine(panel));
    const AppDelegate* app = AppDelegate::shared();
    // The application knows whether it has a tray icon; without an AppDelegate the best answer is
    // whether the desktop offers a tray at all.
    auto* notice = new TextBlock(backgroundNotice(app ? app->hasTray() : QSystemTrayIcon::isSystemTrayAvailable()),
                                 MarkdownStyle::of(11, FontWeight::Regular, palette::gray(), 3), panel);
    notice->setLeadingSymbol("info.circle", 11, 6, 2);
    panel->addRow(notice);
    return makeSection(new SectionHeader("power", "Startup & Background"), panel);
}

QWidget* SystemSettingsView::trackpadSection()
{
    auto* panel = new SectionPanel(P::panelBg());
    panel->addRow(description("Enables remote trackpad and clicking from iPad.", panel));
    auto* mouse = new SolidToggleButton(
        "Enable Trackpad Control",
        {[] { return SettingsKeys::value(SettingsKeys::mouseEnabled); },
         [this](bool on) {
             SettingsKeys::setValue(SettingsKeys::mouseEnabled, on);
             // The dependent switch is created further down in this method, so its pointer is
             // tested before use.
             if (autoFocusToggle_)
                 autoFocusToggle_->setDisabled(!on);
         }},
        false, P::accentRed(), panel);
    panel->addRow(mouse);
    panel->addRow(new DividerLine(panel));
    auto* status = new StatusRow("Accessibility Status:", false, panel);
    accessibilityBadge_ = status->badge();
    // XTest on a Wayland desktop without a remote desktop interface.
    accessibilityBadge_->setLimitation(InputSynth::shared().limitation());
    panel->addRow(status);
    auto* open = makeLinkButton("arrow.up.right.square", "Open Accessibility Settings", 6, 11, std::nullopt, panel);
    connect(open, &QAbstractButton::clicked, this, [this] { openSettingsPane(accessibilityPaneAddress); });
    panel->addRow(open);
    panel->addRow(new DividerLine(panel));
    // Greyed while trackpad control is off, yet its stored value stays in force.
    autoFocusToggle_ = new SolidToggleButton(
        "Center cursor on App/URL launch",
        {[] { return SettingsKeys::value(SettingsKeys::autoFocusEnabled); },
         [](bool on) { SettingsKeys::setValue(SettingsKeys::autoFocusEnabled, on); }},
        !SettingsKeys::value(SettingsKeys::mouseEnabled), P::accentRed(), panel);
    panel->addRow(autoFocusToggle_);
    return makeSection(new SectionHeader("cursorarrow.click.2", "Trackpad Control"), panel);
}

QWidget* SystemSettingsView::browserSection()
{
    auto* panel = new SectionPanel(P::panelBg());
    panel->addRow(description(
        "Enables browser tab automation features (Firefox; Safari and Chrome through the script interpreter).", panel));
    panel->addRow(new SolidToggleButton("Enable Browser Control",
                                        {[] { return SettingsKeys::value(SettingsKeys::browserEnabled); },
                                         [](bool on) { SettingsKeys::setValue(SettingsKeys::browserEnabled, on); }},
                                        false, P::accentRed(), panel));
    panel->addRow(new DividerLine(panel));
    auto* status = new StatusRow("Automation Status:", false, panel);
    automationBadge_ = status->badge();
    panel->addRow(status);
    QHBoxLayout* buttons = row(8);
    auto* open = makeLinkButton("arrow.up.right.square", "Open Automation Settings", 4, 10, std::nullopt, panel);
    connect(open, &QAbstractButton::clicked, this, [this] { showPaneNotice(this, openAutomationSettings()); });
    auto* ask = makeLinkButton("lock.shield", "Request Initial OS Permission", 4, 10, P::accentRed(), panel);
    connect(ask, &QAbstractButton::clicked, this, [] { requestInitialAutomationPermission(); });
    buttons->addWidget(open, 1);
    buttons->addWidget(ask, 1);
    panel->addRow(rowWidget(buttons, panel));
    return makeSection(new SectionHeader("safari", "Browser Control"), panel);
}

QWidget* SystemSettingsView::audioSection()
{
    auto* panel = new SectionPanel(P::panelBg());
    panel->addRow(description("Enables real-time system audio VU meters on iPad encoders.", panel));
    panel->addRow(new DividerLine(panel));
    auto* status = new StatusRow("Screen Recording Status:", false, panel);
    screenRecordingBadge_ = status->badge();
    panel->addRow(status);
    auto* open = makeLinkButton("arrow.up.right.square", "Open Screen Recording Settings", 6, 11, std::nullopt, panel);
    connect(open, &QAbstractButton::clicked, this, [this] { openSettingsPane(screenRecordingPaneAddress); });
    panel->addRow(open);
    return makeSection(new SectionHeader("waveform", "Audio VU Meter"), panel);
}

// ---- second column -----------------------------------------------------

QWidget* SystemSettingsView::buildSecondColumn()
{
    return columnContent({devicesSection(), bankSection(), dataSection()});
}

// Only the frame is made here. The count label stays empty and the panel without rows until
// rebuildDevices fills them, which needs both pointers set.
QWidget* SystemSettingsView::devicesSection()
{
    auto* header = new SectionHeader("ipad.and.arrow.forward", "Active Devices");
    FlatButton::Style s = FlatButton::Style::filled(withOpacity(Qt::white, 0.1));
    s.border = Qt::transparent;
    s.borderWidth = 0;
    s.cornerRadius = 4;
    s.font = sys(10, FontWeight::Bold);
    s.padding = {8, 4, 8, 4};
    auto* restart = new FlatButton("Restart Connection", s, header);
    restart->setSymbol("arrow.triangle.2.circlepath");
    restart->setToolTip("Force restart P2P connection and restart advertising");
    connect(restart, &QAbstractButton::clicked, this, [this] { host_.restartNetwork(); });
    header->trailing()->addWidget(restart, 0, Qt::AlignVCenter);
    header->trailing()->addSpacing(8);
    connectedCount_ = new controls::TextLabel({}, sys(11), palette::gray(), header);
    header->trailing()->addWidget(connectedCount_, 0, Qt::AlignVCenter);
    devicesPanel_ = new SectionPanel(P::panelBg());
    return makeSection(header, devicesPanel_);
}

// Takes a fresh snapshot of the host and then goes one of two ways: with the same names in the
// same order it updates the rows in place, otherwise it replaces them all. Updating in place keeps
// the switches and buttons alive while they are being used.
void SystemSettingsView::rebuildDevices()
{
    const ActiveDevicesModel model = ActiveDevicesModel::take(host_);
    connectedCount_->setText(model.connectedText());
    QStringList names;
    for (const ActiveDeviceRow& r : model.rows)
        names << r.name;
    // The second test matters on the first call: with no remotes both name lists are empty and
    // equal, and without it the "No active devices" row would not be made.
    if (names == shownDevices_ && !deviceRows_.isEmpty()) {
        // i counts device rows only. In the list help, A, B the help text fails the cast and is
        // passed over, so A gets rows[0] and B rows[1]; the empty row fails it too, and then
        // nothing is indexed.
        int i = 0;
        for (QWidget* w : deviceRows_)
            if (auto* r = dynamic_cast<DeviceRowWidget*>(w))
                r->setState(model.rows[i++]);
        return;
    }
    // A switch may be the sender of this change: the old rows go once it has returned.
    for (QWidget* w : deviceRows_) {
        // deleteLater leaves the old rows alive until control is back in the event loop, so they
        // leave the layout and the screen now and do not stand among the new ones.
        devicesPanel_->rows()->removeWidget(w);
        w->hide();
        w->deleteLater();
    }
    deviceRows_.clear();
    shownDevices_ = names;
    if (model.rows.isEmpty()) {
        QHBoxLayout* empty = row(8, {0, 8, 0, 8});
        auto* symbol = new TextBlock({}, MarkdownStyle::of(12, FontWeight::Regular, palette::gray()), devicesPanel_);
        symbol->setText("No active devices");
        symbol->setLeadingSymbol("antenna.radiowaves.left.and.right.slash", 14, 8, 0);
        empty->addWidget(symbol);
        deviceRows_ << rowWidget(empty, devicesPanel_);
    } else {
        auto* help = new TextBlock(ActiveDevicesModel::explanation(),
                                   MarkdownStyle::of(11, FontWeight::Regular, palette::gray(), 3), devicesPanel_);
        deviceRows_ << help;
        for (const ActiveDeviceRow& r : model.rows)
            deviceRows_ << new DeviceRowWidget(r, host_, devicesPanel_);
    }
    for (QWidget* w : deviceRows_)
        devicesPanel_->addRow(w);
}

QWidget* SystemSettingsView::bankSection()
{
    auto* panel = new SectionPanel(P::panelBg());
    panel->addRow(description("Import, export, or clear individual banks.", panel));
    // Banks are counted from 1 to 5, and each handler captures its own n by value, because the
    // loop variable is gone by the time a button is clicked.
    for (int n = 1; n <= BankManagementTexts::bankRows; ++n) {
        QHBoxLayout* r = row(8, {0, 4, 0, 4});
        auto* label = new controls::TextLabel(QString("BANK %1").arg(n), sys(12, FontWeight::Bold), Qt::white, panel);
        label->setFixedWidth(55);
        r->addWidget(label, 0, Qt::AlignVCenter);
        auto* import = makeToolButton("square.and.arrow.down", "Import", palette::green(), 11, {8, 6, 8, 6}, 4, 4, panel);
        connect(import, &QAbstractButton::clicked, this, [this, n] { config_.importBank(n, nullptr); });
        auto* exportButton =
            makeToolButton("square.and.arrow.up", "Export", palette::orange(), 11, {8, 6, 8, 6}, 4, 4, panel);
        connect(exportButton, &QAbstractButton::clicked, this, [this, n] { config_.exportBank(n, nullptr); });
        auto* clear = makeToolButton({}, "Clear", palette::red(), 11, {10, 6, 10, 6}, 4, 4, panel);
        connect(clear, &QAbstractButton::clicked, this, [this, n] {
            // The bank must be stored before the alert opens: its title and message, and later
            // confirmBankClear, read it from here.
            activeBankIndexToClear_ = n;
            setShowBankClearAlert(true);
        });
        r->addWidget(import, 0, Qt::AlignVCenter);
        r->addWidget(exportButton, 0, Qt::AlignVCenter);
        r->addStretch(1);
        r->addWidget(clear, 0, Qt::AlignVCenter);
        panel->addRow(rowWidget(r, panel));
    }
    return makeSection(new SectionHeader("square.grid.3x2.fill", "BANK Management (KS1)"), panel);
}

QWidget* SystemSettingsView::dataSection()
{
    auto* panel = new SectionPanel(P::panelBg());
    panel->addRow(description("Manage all banks (KS5), restore presets, or clean up unused icons.", panel));
    const QMarginsF pad {8, 8, 8, 8};
    QHBoxLayout* files = row(8);
    auto* importAll = makeToolButton("square.and.arrow.down", "Import All (.ks5)", palette::green(), 12, pad, 6, 4, panel);
    auto* exportAll = makeToolButton("square.and.arrow.up", "Export All (.ks5)", palette::orange(), 12, pad, 6, 4, panel);
    connect(importAll, &QAbstractButton::clicked, this, [this] { config_.importAllBanks(nullptr); });
    connect(exportAll, &QAbstractButton::clicked, this, [this] { config_.exportAllBanks(nullptr); });
    files->addWidget(importAll, 1);
    files->addWidget(exportAll, 1);
    panel->addRow(rowWidget(files, panel));
    QHBoxLayout* divider = row(0, {0, 4, 0, 4});
    divider->addWidget(new DividerLine(panel));
    panel->addRow(rowWidget(divider, panel));
    // One entry per confirmation: the buttons differ in symbol, text, colour and the alert they
    // open, and none acts on the data directly.
    struct Tool {
        const char* symbol;
        const char* text;
        QColor color;
        DataAlert alert;
    };
    for (const Tool& t : {Tool {"sparkles", "Restore Default Preset", palette::blue(), DataAlert::restoreDefaultPreset},
                          Tool {"sparkles", "Clean Up Unused Icons", palette::blue(), DataAlert::cleanUpIcons},
                          Tool {"trash.fill", "Clear All Assignments", palette::red(), DataAlert::clearAll}}) {
        auto* b = makeToolButton(t.symbol, t.text, t.color, 12, pad, 6, 8, panel);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Copied out because t refers into a list that ends with the loop, while the handler runs
        // later.
        const DataAlert alert = t.alert;
        connect(b, &QAbstractButton::clicked, this, [this, alert] { setShowDataAlert(alert, true); });
        panel->addRow(b);
    }
    // What the last store operation did, "Import Failed: ..." included.
    statusLine_ = new TextBlock(config_.statusMessage(), MarkdownStyle::of(11, FontWeight::Regular, palette::gray(), 3),
                                panel);
    // An empty message hides the line, so it takes no row in the panel.
    statusLine_->setVisible(!config_.statusMessage().isEmpty());
    // The label is the context object, so the connection ends with it and the handler cannot run
    // on a deleted label.
    connect(&config_, &ConfigManager::statusMessageChanged, statusLine_, [this] {
        statusLine_->setText(config_.statusMessage());
        statusLine_->setVisible(!config_.statusMessage().isEmpty());
    });
    panel->addRow(statusLine_);
    return makeSection(new SectionHeader("arrow.counterclockwise.circle.fill", "Data Management"), panel);
}

// ---- state -------------------------------------------------------------

void SystemSettingsView::refreshGrants()
{
    const PermissionGrants& g = watch_.grants();
    accessibilityBadge_->setValid(g.accessibility);
    automationBadge_->setValid(g.automation);
    screenRecordingBadge_->setValid(g.screenRecording);
}

void SystemSettingsView::refreshLaunch()
{
    launchToggle_->refresh();
    launchBadge_->setValid(launch_.isEnabled());
}

// Panes opened by address come through here, those of the manual's links included, so
// showPaneNotice gets the outcome of each attempt.
void SystemSettingsView::openSettingsPane(const QString& address)
{
    showPaneNotice(this, SystemSettingsPanes::shared().open(address));
}

void SystemSettingsView::present(ModalPopup* popup)
{
    // popup_ holds a single popup, so the one before it must go first; otherwise it would stay on
    // screen with nothing pointing to it.
    dismissPopup();
    popup_ = popup;
    popup->show();
    popup->raise();
}

void SystemSettingsView::dismissPopup()
{
    if (popup_) {
        popup_->hide();
        // The call can come from inside the popup, through the callback it was given, so the popup
        // must not be destroyed until that code has returned. Clearing popup_ makes a second
        // dismissal do nothing.
        popup_->deleteLater();
        popup_ = nullptr;
    }
}

// Both the Clear buttons and the popup itself come through here: a button passes true, and the
// popup reports its own state through the callback, where false takes it down.
void SystemSettingsView::setShowBankClearAlert(bool on)
{
    showBankClearAlert_ = on;
    if (!on) {
        dismissPopup();
        return;
    }
    const int m = BankManagementTexts::alertBank(activeBankIndexToClear_);
    present(new ConfirmPopup(
        this, [this](bool presented) { setShowBankClearAlert(presented); }, BankManagementTexts::clearTitle(m),
        BankManagementTexts::clearMessage(m), "Clear BANK", true, [this] { confirmBankClear(); }));
}

void SystemSettingsView::confirmBankClear()
{
    // alertBank falls back to BANK 1 for the wording only; without a bank that was asked for,
    // nothing is cleared.
    if (!activeBankIndexToClear_)
        return;
    const int n = *activeBankIndexToClear_;
    if (config_.clearBank(n))
        config_.setStatusMessage(BankManagementTexts::clearedStatus(n));
}

// One setter serves the three confirmations: each has its own flag, but they share the single
// popup. The callbacks capture alert by value, so the popup comes back to the same case.
void SystemSettingsView::setShowDataAlert(DataAlert alert, bool on)
{
    switch (alert) {
    case DataAlert::restoreDefaultPreset: showDefaultPresetAlert_ = on; break;
    case DataAlert::cleanUpIcons: showCleanupAlert_ = on; break;
    case DataAlert::clearAll: showResetAlert_ = on; break;
    }
    if (!on) {
        dismissPopup();
        return;
    }
    const DataAlertTexts t = DataAlertTexts::of(alert);
    present(new ConfirmPopup(
        this, [this, alert](bool presented) { setShowDataAlert(alert, presented); }, t.title, t.message, t.confirm,
        t.destructive, [this, alert] { confirmDataAlert(alert); }));
}

void SystemSettingsView::confirmDataAlert(DataAlert alert)
{
    switch (alert) {
    case DataAlert::restoreDefaultPreset:
        if (config_.restoreInitialPresets())
            config_.setStatusMessage(DataAlertTexts::restoredStatus());
        break;
    case DataAlert::cleanUpIcons: config_.cleanupOrphanIcons(); break;
    case DataAlert::clearAll:
        if (config_.clearAllPads())
            config_.setStatusMessage(DataAlertTexts::clearedStatus());
        break;
    }
}

// ---- lookups -------------------------------------------------------------

ModalPopup* SystemSettingsView::presentedPopup() const { return popup_; }

// 0 is the first column, 1 the second and 2 the manual; any other index gives nullptr.
controls::ScrollArea* SystemSettingsView::column(int index) const
{
    return index >= 0 && index < 3 ? columns_[index] : nullptr;
}

// Matches the label exactly. The device switches are made with an empty label, so they are looked
// up through deviceToggle instead.
SolidToggleButton* SystemSettingsView::toggle(const QString& title) const
{
    for (SolidToggleButton* t : findChildren<SolidToggleButton*>())
        if (t->text() == title)
            return t;
    return nullptr;
}

// occurrence counts from 0. The short-circuit lets it fall only for a button with the right text
// that is not hidden, so button("Clear", 2) gives the third such "Clear" found, and nullptr comes
// back when there are fewer.
FlatButton* SystemSettingsView::button(const QString& text, int occurrence) const
{
    for (FlatButton* b : findChildren<FlatButton*>())
        if (b->text() == text && !b->isHidden() && occurrence-- == 0)
            return b;
    return nullptr;
}

// The texts must match, colon included, those given to StatusRow in the section builders; a label
// changed there and not here gives nullptr.
PermissionBadge* SystemSettingsView::badge(const QString& statusLabel) const
{
    if (statusLabel == "Status:")
        return launchBadge_;
    if (statusLabel == "Accessibility Status:")
        return accessibilityBadge_;
    if (statusLabel == "Automation Status:")
        return automationBadge_;
    if (statusLabel == "Screen Recording Status:")
        return screenRecordingBadge_;
    return nullptr;
}

// Help text and empty row fail the cast and are passed over. The pointer lasts only until
// rebuildDevices next replaces the rows, so callers should not keep it.
SolidToggleButton* SystemSettingsView::deviceToggle(const QString& name) const
{
    for (QWidget* w : deviceRows_)
        if (auto* r = dynamic_cast<DeviceRowWidget*>(w); r && r->name() == name)
            return r->toggle;
    return nullptr;
}

FlatButton* SystemSettingsView::pairButton(const QString& name) const
{
    for (QWidget* w : deviceRows_)
        if (auto* r = dynamic_cast<DeviceRowWidget*>(w); r && r->name() == name)
            return r->pair;
    return nullptr;
}

QStringList SystemSettingsView::deviceNames() const { return shownDevices_; }

QString SystemSettingsView::connectedCountText() const { return connectedCount_->text(); }

// ---- geometry and life ---------------------------------------------------

QSize SystemSettingsView::minimumSizeHint() const { return {0, 0}; }

// The columns are placed by hand, with no layout, so this has to run after each resize. toRect
// rounds the fractions that the percentages produce to whole pixels.
void SystemSettingsView::layoutColumns()
{
    const SettingsColumns c = columns();
    const QRectF rects[3] = {c.first, c.second, c.manual};
    for (int i = 0; i < 3; ++i)
        columns_[i]->setGeometry(rects[i].toRect());
}

void SystemSettingsView::resizeEvent(QResizeEvent*) { layoutColumns(); }

void SystemSettingsView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), P::bgColor());
}

void SystemSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A repeated show event must not connect again: the second connection would overwrite
    // activation_ and leave the first with no handle to disconnect it by.
    if (onScreen_)
        return;
    onScreen_ = true;
    // The platform's will-become-active: the application turns active again,
    // listened to only while this view is on screen.
    activation_ = connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive)
            watch_.refreshPermissions();
    });
    // Grants may have changed while the view was hidden and not listening, so they are read at
    // once.
    watch_.refreshPermissions();
}

void SystemSettingsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!onScreen_)
        return;
    onScreen_ = false;
    disconnect(activation_);
}

} // namespace kestrune
