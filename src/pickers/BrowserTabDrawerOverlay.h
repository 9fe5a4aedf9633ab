#pragma once
#include "pickers/BrowserTabDrawerModel.h"
#include "pickers/SearchListDrawer.h"

#include <functional>

namespace kestrune {

namespace controls {
class FlatButton;
class Spinner;
} // namespace controls

// The browser-tab drawer: a search field of its own, then what the panel's
// tab scan has to show (its progress, its message with the way to System
// Settings, the tabs, or that there are none), then the close bar. A click
// on a tab makes the PAD open its address under its title. It starts no
// scan: each opening of the panel's button scans anew.
class BrowserTabDrawerOverlay : public SearchListDrawer {
    Q_OBJECT
public:
    static constexpr double rowHeight = 38;  // 4 above and below the title and the address
    static constexpr double rowSpacing = 2;

    // prompt: the panel's promptRecommendedIcon unless given.
    BrowserTabDrawerOverlay(ButtonAssignPanelModel& model, QWidget* layer, Prompt prompt = {});

    TabDrawerState state() const;
    // The tabs listed now, in scan order.
    const QList<BrowserTabItem>& filteredTabs() const { return filtered_; }
    void selectTab(const BrowserTabItem& tab);
    double contentHeight() const override;

    controls::Spinner* spinner() const { return spinner_; }
    controls::FlatButton* settingsButton() const { return settings_; }
    // The area under the field that the state's content fills.
    QRectF stateRect() const { return stateRect_; }

    static void paintRow(QPainter& p, const QRectF& rect, const BrowserTabItem& tab);

protected:
    void paintListRow(QPainter& p, int row, const QRectF& rect) override;
    void rowActivated(int row) override;
    void layOutContent() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    QString message() const;
    // The message column's heights: the message, the hint.
    std::pair<double, double> messageHeights(double width) const;

    QList<BrowserTabItem> filtered_;
    controls::Spinner* spinner_ = nullptr;
    controls::FlatButton* settings_ = nullptr;
    QRectF stateRect_;
};

} // namespace kestrune
