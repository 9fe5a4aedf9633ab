#pragma once
#include "app/MainHostModel.h"

#include <QPointer>
#include <QUndoStack>
#include <QWidget>
#include <functional>
#include <memory>

class QSvgRenderer;
class QTimer;
class QUndoStack;

namespace kestrune {

class ConfigManager;
class MultipeerHostManager;
class LaunchAtLoginManager;
class MainHostView;

// Builds the content of a tab; later the PAD editor and the settings screen.
// The Assign content follows selectedPage (and may set it through the view);
// when the widget is an EditorLeaveGuard it is asked before it goes away.
using TabContentFactory = std::function<QWidget*(MainHostView& view, MultipeerHostManager& host,
                                                 ConfigManager& config)>;

// The editor window's root: header with logo, tabs, BANK selector and Sync,
// the login-item banner, the tab content and the blocking progress card.
class MainHostView : public QWidget {
    Q_OBJECT
public:
    MainHostView(MultipeerHostManager& host, ConfigManager& config,
                 LaunchAtLoginManager* launchManager = nullptr, QWidget* parent = nullptr);
    ~MainHostView() override;

    static void setContentFactory(HostTab tab, TabContentFactory factory);
    // The product's web page the logo opens.
    static QString websiteAddress();

    HostTab selectedTab() const { return selectedTab_; }
    int selectedPage() const { return selectedPage_; }
    // The two-way binding of the editor's BANK.
    void setSelectedPage(int page);
    // As a tab button click does; asks the content's leave guard first.
    void selectTab(HostTab tab);
    bool bannerVisible() const;
    std::optional<QString> progressText() const;
    QWidget* content() const { return content_; }
    // Asks the content whether it may go away; proceed runs when it may.
    void requestLeave(std::function<void()> proceed);
    // The window's undo list (none outside a window); it outlives the content.
    QUndoStack* undoStack() const { return undoStack_; }
    void setUndoStack(QUndoStack* stack) { undoStack_ = stack; }

    // Without a system tray the header carries a button that opens the host menu.
    void setHostMenuButtonVisible(bool visible);
    MainHeaderLayout headerLayout() const;
    MainBannerLayout bannerLayout() const;

    // At least 987 x 550, and tall enough that the header, the banner while it
    // shows and the tab content's own minimum all fit: the window takes it.
    QSize minimumSizeHint() const override;

signals:
    void selectedPageChanged(int page);
    void selectedTabChanged(kestrune::HostTab tab);
    // The host menu button was clicked; its rectangle in global coordinates.
    void hostMenuRequested(const QRect& globalRect);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    enum class Hit { None, Logo, Tab, Bank, Sync, HostMenu, BannerAdd, BannerOpen, BannerClose };
    struct HitResult {
        Hit kind = Hit::None;
        int index = -1;
        bool operator==(const HitResult&) const = default;
    };
    HitResult hitTest(QPointF pos) const;
    void activate(const HitResult& hit);
    void rebuildContent();
    void relayout();
    void refreshMinimumSize();
    void refreshOverlay();
    double contentTop() const;
    void paintHeader(QPainter& p);
    void paintBanner(QPainter& p);

    MultipeerHostManager& host_;
    ConfigManager& config_;
    LaunchAtLoginManager& launch_;
    HostTab selectedTab_ = HostTab::assign;
    int selectedPage_ = 1;
    bool hostMenuButton_ = false;
    QPointer<QWidget> content_;
    QPointer<QUndoStack> undoStack_;
    class ProgressOverlay* overlay_ = nullptr;
    std::unique_ptr<QSvgRenderer> logo_;
    HitResult pressed_;
    HitResult hovered_;
};

} // namespace kestrune
