#pragma once
#include "panel/ButtonAssignPanelModel.h"
#include "pickers/DrawerFrameView.h"

#include <functional>

class QPainter;

namespace kestrune {

class DrawerItemList;
namespace controls {
class ScrollArea;
class SearchField;
} // namespace controls

// What the application and browser-tab drawers are made of: a search field
// in the drawers' look (no magnifier, no clear button, no focus ring), a
// list of equal rows in a scroll area under it, and the close bar last,
// which lowers the drawer's flag. Each opens against its own anchor and hands a pick to the
// panel's promptRecommendedIcon unless given another.
class SearchListDrawer : public DrawerFrameView {
    Q_OBJECT
public:
    using Prompt = std::function<void(const QString&)>;

    controls::SearchField* searchField() const { return field_; }
    controls::ScrollArea* listArea() const { return area_; }
    DrawerItemList* list() const { return list_; }
    DrawerCloseBar* closeBar() const { return closeBar_; }

protected:
    SearchListDrawer(DrawerKind kind, PanelDrawer flag, ButtonAssignPanelModel& model, QWidget* layer,
                     const QString& placeholder, double rowHeight, double rowSpacing, Prompt prompt);

    virtual void paintListRow(QPainter& p, int row, const QRectF& rect) = 0;
    virtual void rowActivated(int row) = 0;
    // Puts the field at the top and the close bar at the bottom of the
    // content column; returns the room between them.
    QRectF layOutColumn();
    void prompt(const QString& source) const { prompt_(source); }
    void closeDrawer();

    ButtonAssignPanelModel& model_;

private:
    PanelDrawer flag_;
    Prompt prompt_;
    controls::SearchField* field_ = nullptr;
    controls::ScrollArea* area_ = nullptr;
    DrawerItemList* list_ = nullptr;
    DrawerCloseBar* closeBar_ = nullptr;
};

} // namespace kestrune
