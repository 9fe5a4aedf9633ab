#pragma once
#include "model/ButtonConfig.h"
#include "paint/Animation.h"
#include "paint/Ticker.h"
#include "pickers/AppSearch.h"
#include "pickers/SearchListDrawer.h"

#include <QList>
#include <functional>

namespace kestrune {

// The application drawer: a search field bound to the editor's search
// text, the installed applications it lists (icon and name), and the close
// bar. One letter or kana typed, perhaps repeated, jumps to the names that
// begin with it instead of filtering; a click on a row makes the PAD open
// that application. The search text, the field's focus and the last jump
// belong to the panel and outlive the drawer.
class AppDrawerOverlay : public SearchListDrawer {
    Q_OBJECT
public:
    static constexpr int firstFocusDelayMs = 150;
    static constexpr int reopenFocusDelayMs = 100;
    static constexpr double rowHeight = 26;  // 3 above and below the 20-point icon
    static constexpr double rowSpacing = 2;

    // prompt: the panel's promptRecommendedIcon unless given.
    AppDrawerOverlay(ButtonAssignPanelModel& model, QWidget* layer, paint::Ticker& ticker = paint::Ticker::shared(),
                     Prompt prompt = {});

    // The items listed now, in the editor's order.
    const QList<AppDrawerItem>& filteredAppItems() const { return filtered_; }
    // The pick: the draft opens the application, the drawer closes, the
    // panel looks for its icon.
    void selectApp(const AppDrawerItem& item);
    // What a pick writes, in one copy of the record.
    static ButtonConfig pickedRecord(ButtonConfig draft, const AppDrawerItem& item);

    // 32 per listed item and 110 for the field, the list's margins and the close bar.
    double contentHeight() const override { return 32.0 * filtered_.size() + 110; }

    // The listed row of a path, or -1.
    int rowOf(const QString& path) const;
    // Whether a jump's scroll is still moving or its last step is not shown yet.
    bool isScrolling() const;

    // The row's look, for any painter: through the layer cache, and drawn anew.
    static void paintRow(QPainter& p, const QRectF& rect, const AppDrawerItem& item);
    static void paintRowContent(QPainter& p, const QRectF& rect, const AppDrawerItem& item);

protected:
    void paintListRow(QPainter& p, int row, const QRectF& rect) override;
    void rowActivated(int row) override;
    void layOutContent() override;
    void showEvent(QShowEvent* event) override;

private:
    void reloadItems();
    void filterChanged();
    void refilter();
    void jumpToLetter(const QString& text);
    void scrollToRow(int row);
    void onFrame();
    void focusFieldLater(int delayMs);

    AppSearch search_;
    QList<AppDrawerItem> filtered_;
    paint::AnimatedValue scroll_;
    paint::Ticker::Subscription frames_;
    bool shownOnce_ = false;
};

} // namespace kestrune
