#pragma once
#include "pickers/DrawerColumns.h"
#include "pickers/DrawerFrameView.h"

#include <QList>
#include <QPointer>

namespace kestrune {

namespace controls {
class FlatButton;
class ScrollArea;
} // namespace controls

// What the MONITOR and CONTROL drawers look alike in: a settings bar (when
// it has items), the category column on 40 % of the width on black at 20 %,
// a divider, the option column, a divider and a footer with its buttons at
// the trailing end, 12 apart. The option column can give way to a view of
// the drawer's own.
class CatalogueDrawerView : public DrawerFrameView {
    Q_OBJECT
public:
    // What the panel hands a catalogue drawer besides its draft.
    struct Frame {
        std::function<QRectF()> trigger; // the opening control, in the layer
        std::function<void()> close;     // lowers the drawer's flag
        QColor accent = QColor(255, 45, 85);
    };

    CatalogueDrawerView(DrawerKind kind, QWidget* layer, const Frame& frame, bool indicators, bool dividerAfterBar);

    DrawerSettingsBar* settingsBar() const { return bar_; }
    DrawerRowList* categoryList() const { return categories_; }
    DrawerRowList* optionList() const { return options_; }
    controls::ScrollArea* categoryArea() const { return categoryArea_; }
    controls::ScrollArea* optionArea() const { return optionArea_; }
    // Where a view of the drawer's own stands in for the option rows.
    controls::ScrollArea* contentArea() const { return contentArea_; }
    // The two columns' frames in the drawer.
    QRectF categoryColumn() const { return categoryColumn_; }
    QRectF optionColumn() const { return optionColumn_; }

    // The footer's "Close" (and "Apply"): bold 12-point white on the accent at 80 %.
    static controls::FlatButton* makeFooterButton(const QString& text, const QColor& accent, QWidget* parent);

protected:
    // A click on a category row selects it; one on an option row hands the
    // selected category's option to pick.
    template <typename Model, typename Pick>
    void connectColumns(Model& model, Pick pick)
    {
        connect(categories_, &DrawerRowList::activated, this, [&model](int row) {
            if (row < model.categories().size())
                model.setSelectedCategoryName(QString(model.categories()[row].name));
        });
        connect(options_, &DrawerRowList::activated, this, [&model, pick](int row) {
            const auto* c = model.selectedCategory();
            if (c && row < c->options.size())
                pick(c->options[row]);
        });
    }
    // The category column's rows: the selected one on the accent at 80 %.
    template <typename Category>
    void showCategories(const QList<Category>& categories, const QString& selected)
    {
        QList<DrawerRow> rows;
        for (const Category& c : categories)
            rows.append({c.icon, c.name, c.name == selected ? 0.8 : 0.2});
        categories_->setRows(rows);
    }

    // The footer's buttons, trailing, in order.
    void setFooterButtons(const QList<controls::FlatButton*>& buttons);
    // A view in place of the option column, 6 in from its sides as the rows
    // are, scrolling where it is taller (its heightForWidth) than the column;
    // null shows the options again.
    void setOptionContent(QWidget* content);
    void closeDrawer();

    void layOutContent() override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Frame frame_;
    bool dividerAfterBar_;
    DrawerSettingsBar* bar_ = nullptr;
    DrawerRowList* categories_ = nullptr;
    DrawerRowList* options_ = nullptr;
    controls::ScrollArea* categoryArea_ = nullptr;
    controls::ScrollArea* optionArea_ = nullptr;
    controls::ScrollArea* contentArea_ = nullptr;
    QPointer<QWidget> optionContent_;
    QList<controls::FlatButton*> footer_;
    QRectF categoryColumn_, optionColumn_;
    QList<QRectF> dividers_;
};

} // namespace kestrune
