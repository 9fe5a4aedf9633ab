#pragma once
#include "app/HostMenuModel.h"

#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>

namespace kestrune {

class MultipeerHostManager;
class USBMuxHostManager;

// Where everything of the popover sits for one model, in the view's points.
struct HostMenuLayout {
    static constexpr double width = 320;
    static constexpr double padding = 14;
    static constexpr double sectionSpacing = 12;
    static constexpr double historyHeight = 90;

    QRectF title;
    QRectF devicesCard;
    QRectF devicesHeader;
    std::optional<QRectF> waitingText;
    std::optional<QRectF> helpButton;
    struct Row {
        QRectF frame;
        QRectF icon;
        QRectF name;
        QRectF status;
        QRectF badge;
    };
    QList<Row> rows;
    QRectF historyCard;
    QRectF historyHeader;
    QRectF historyViewport;
    double historyRowHeight = 0;
    double historyContentHeight = 0;
    QRectF openEditorButton;
    QRectF restartButton;
    QRectF quitButton;
    double fittingHeight = 0;

    static HostMenuLayout compute(const HostMenuModel& model);
};

// The popover's content: connection state, the remotes to permit or block,
// the trigger history and the three commands. Keeps no state of its own:
// every redraw is derived from the peer host (observed) and the USB host
// (read at each redraw).
class HostMenuView : public QWidget {
    Q_OBJECT
public:
    HostMenuView(MultipeerHostManager& host, USBMuxHostManager& usb, QWidget* parent = nullptr);

    // What the commands do beyond the peer host: set by the application delegate.
    std::function<void()> onOpenEditor;
    std::function<void()> onQuit;

    HostMenuModel model() const;
    const HostMenuLayout& currentLayout() const { return layout_; }
    double fittingHeight() const { return layout_.fittingHeight; }
    // Rebuilds from the hosts (every published change of the peer host calls it).
    void refresh();

    // The two System Settings addresses of the Local Network help, in the order tried.
    static QStringList localNetworkHelpAddresses();

    QSize sizeHint() const override;

signals:
    void fittingHeightChanged(double height);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    enum class Hit { None, Badge, Help, OpenEditor, Restart, Quit };
    struct HitResult {
        Hit kind = Hit::None;
        int row = -1;
        bool operator==(const HitResult&) const = default;
    };
    HitResult hitTest(QPointF pos) const;
    void activate(const HitResult& hit);
    void openLocalNetworkHelp();

    MultipeerHostManager& host_;
    USBMuxHostManager& usb_;
    HostMenuModel model_;
    HostMenuLayout layout_;
    double historyScroll_ = 0;
    HitResult pressed_;
    HitResult hovered_;
};

} // namespace kestrune
