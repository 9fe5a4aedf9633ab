#pragma once
#include "pickers/ControlCatalog.h"
#include "pickers/DrawerDraft.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

namespace kestrune {

// The CONTROL drawer without its view: the category, display and scroll
// selections, the catalogue they shape, the marking of the draft's option,
// a chosen option's write, and the rewrites of a dimmer or scroll URL in
// the draft when its bar changes. Opening reads the draft back without
// writing it. Main thread.
class ControlDrawerModel : public CatalogueDrawerModel {
    Q_OBJECT
public:
    using ScreenCount = std::function<int()>;

    static constexpr const char* dimmerCategory = "DISPLAY\nDIMMER";
    static constexpr const char* scrollCategory = "SCROLL\n(X / Y)";
    static constexpr const char* volumeCategory = "SYSTEM\nVOL";
    static constexpr const char* customCategory = "CUSTOM\nSHORTCUT";
    static constexpr double customContentHeight = 380;

    // A choice of a bar: the text shown and the value stored.
    struct Choice {
        const char* title;
        const char* value;
    };
    static const QList<Choice>& axisChoices();      // "X (H)" = "x", "Y (V)" = "y"
    static const QList<Choice>& directionChoices(); // "↻ CW (+)" = "cw_plus", "↺ CCW (+)" = "ccw_plus"
    static const QList<Choice>& dpiChoices();       // "0.5x (Slow)" = "0.5" ... "3.0x (Turbo)" = "3.0"

    // screens counts the displays of the display menu, at every reading.
    explicit ControlDrawerModel(DrawerDraft draft, ScreenCount screens = {}, QObject* parent = nullptr);

    const QString& selectedCategoryName() const { return selectedCategoryName_; }
    uint8_t selectedDisplayId() const { return inputs_.selectedDisplayId; }
    const QString& scrollAxis() const { return inputs_.scrollAxis; }
    const QString& scrollDirection() const { return inputs_.scrollDirection; }
    const QString& scrollDPI() const { return inputs_.scrollDPI; }
    // Each runs its change handler after storing, and only for a new value:
    // the display and scroll setters rewrite a draft of their kind.
    void setSelectedCategoryName(const QString& name);
    void setSelectedDisplayId(uint8_t id);
    void setScrollAxis(const QString& axis);
    void setScrollDirection(const QString& direction);
    void setScrollDPI(const QString& dpi);

    const QList<ControlDrawerCategory>& categories() const { return categories_; }
    const ControlDrawerCategory* selectedCategory() const;
    bool isCustomShown() const { return selectedCategoryName_ == QLatin1String(customCategory); }
    double contentHeight() const;

    // The display menu: its title, and its items with the display each sets.
    QString displayMenuTitle() const;
    QList<std::pair<QString, uint8_t>> displayMenuItems() const;
    QString dpiMenuTitle() const { return inputs_.scrollDPI + u'x'; }

    bool isOptionSelected(const QString& optionURL) const;
    // Writes the option's URL and label and an empty emoji; the drawer stays open.
    void chooseOption(const ControlDrawerOption& option);

protected:
    void readBack(const QString& actionURL) override;

private:
    void rebuild();
    void applyDisplayChange(uint8_t target);
    void applyScrollChange();

    ScreenCount screens_;
    ControlCatalogInputs inputs_;
    QList<ControlDrawerCategory> categories_;
    QString selectedCategoryName_ = QString::fromLatin1(dimmerCategory);
};

} // namespace kestrune
