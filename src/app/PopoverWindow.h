#pragma once
#include <QElapsedTimer>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <optional>

namespace kestrune {

class HostMenuView;

// The popover: a frameless popup that closes when the user clicks outside
// it, 320 points wide and at least 420 high, hanging under the tray icon.
class PopoverWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int popoverWidth = 320;
    static constexpr int popoverMinimumHeight = 420;

    PopoverWindow();
    void setContent(HostMenuView* view);
    HostMenuView* content() const { return content_; }

    // Under the anchor (the tray icon), above it when the panel is at the
    // bottom, or at the pointer without one; always inside the screen.
    static QPoint placement(QSize popover, std::optional<QRect> anchor, QPoint pointer, QRect screen);
    static int heightFor(double fittingHeight);

    void showAt(std::optional<QRect> anchor);
    // True for a little while after the popup closed: a click on the tray
    // icon that closed it should not open it again.
    bool justClosed() const;

signals:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    HostMenuView* content_ = nullptr;
    QElapsedTimer sinceHide_;
};

} // namespace kestrune
