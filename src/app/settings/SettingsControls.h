#pragma once
#include "widgets/controls/ToggleSwitch.h"

#include <QColor>
#include <QWidget>
#include <functional>

namespace kestrune {

// Whether a permission is in place: a green check mark and "Enabled", or an
// orange warning triangle and "Disabled", in 11-point bold.
class PermissionBadge : public QWidget {
    Q_OBJECT
public:
    explicit PermissionBadge(bool isValid, QWidget* parent = nullptr);

    bool isValid() const { return isValid_; }
    void setValid(bool valid);
    // What the granted service still cannot do here ("Native Wayland windows
    // are not reached..."): an enabled badge then says so, in orange, with
    // the whole sentence as its tool tip.
    void setLimitation(const QString& limitation);
    bool isLimited() const { return isValid_ && !limitation_.isEmpty(); }
    QString text() const
    {
        if (!isValid_)
            return QStringLiteral("Disabled");
        return isLimited() ? QStringLiteral("XWayland only") : QStringLiteral("Enabled");
    }
    QString symbol() const;
    QColor color() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isValid_;
    QString limitation_;
};

// A two-way link to a Boolean its owner keeps.
struct BoolLink {
    std::function<bool()> get;
    std::function<void(bool)> set;
};

// The settings' on/off switch: the kit's solid switch, drawn from the linked
// value as the owner reports it. A tap writes the negated value through the
// link, once, unless the switch is disabled (caption grey, taps ignored).
class SolidToggleButton : public controls::ToggleSwitch {
    Q_OBJECT
public:
    SolidToggleButton(const QString& title, BoolLink isOn, bool isDisabled, const QColor& accentColor,
                      QWidget* parent = nullptr);

    bool isDisabled() const { return !isEnabled(); }
    void setDisabled(bool disabled) { setEnabled(!disabled); }
    // Reads the linked value again; owners call it when the value may have changed.
    void refresh();

private:
    BoolLink isOn_;
};

} // namespace kestrune
