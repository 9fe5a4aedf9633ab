#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QMenu>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <optional>

namespace kestrune::controls {

// Gives a menu the dark panels' look: near-black, a thin light outline,
// white items, the hovered one on the accent.
void applyDarkMenuStyle(QMenu* menu);

// A borderless menu button: a label and a chevron on a small rounded fill;
// a click opens a dark menu of its items, the current one checked, and after
// them any extra entries. The label is the current item's text unless a
// title is set (the drawers' "ALL" for "ALL (All Displays)"). Picking an item
// reports it through activated; the picker shows a new current item only
// when its owner sets one. Disabled, it is drawn at 30 % and does not open.
class MenuPicker : public QAbstractButton {
    Q_OBJECT
public:
    struct Style {
        QFont font;
        QColor textColor = Qt::white;
        QColor fill;
        double cornerRadius = 4;
        QMarginsF padding {8, 4, 8, 4};
        bool chevron = true;

        // The drawers' menus: white text on the opaque grey of white level
        // 0.4, 8 points either side and 4 above and below, corner radius 4.
        static Style borderless();
    };

    explicit MenuPicker(QWidget* parent = nullptr);

    // Items, in menu order; a value identifies an item (the text when none is given).
    int addItem(const QString& text, const QVariant& value = {});
    void clear();
    int count() const { return int(items_.size()); }
    QString itemText(int index) const;
    QVariant itemValue(int index) const;
    int indexOfValue(const QVariant& value) const;

    // -1 (or a value no item carries) leaves no item current; the label is
    // then empty unless a title is set.
    void setCurrentIndex(int index);
    void setCurrentValue(const QVariant& value);
    int currentIndex() const { return current_; }
    QVariant currentValue() const;

    // A fixed label in place of the current item's text; none restores it.
    void setTitle(const std::optional<QString>& title);
    QString displayedTitle() const;

    // Entries after the items, below a separator: a text and what it does.
    void addExtraEntry(const QString& text, std::function<void()> action);
    void clearExtraEntries();

    void setPickerStyle(const Style& style);
    const Style& pickerStyle() const { return style_; }

    // Opens the menu under the picker (what a click does). The menu lives
    // while it is shown; nullptr otherwise.
    void showMenu();
    QMenu* menu() const { return menu_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void activated(int index, const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Item {
        QString text;
        QVariant value;
    };
    struct Extra {
        QString text;
        std::function<void()> action;
    };
    QList<Item> items_;
    QList<Extra> extras_;
    int current_ = -1;
    std::optional<QString> title_;
    Style style_;
    QPointer<QMenu> menu_;
};

} // namespace kestrune::controls
