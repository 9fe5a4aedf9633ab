/*
 * Draws the permission badge and wires the settings' switch to a value kept elsewhere. The badge
 * derives text, symbol and colour from isValid_ and limitation_ each time, so its setters only
 * store the new state and ask for a new size and a repaint.
 */
#include "app/settings/SettingsControls.h"

#include "paint/Fonts.h"
#include "paint/Palette.h"
#include "paint/Symbols.h"
#include "paint/TextLayout.h"

#include <QPainter>
#include <cmath>

namespace kestrune {

using namespace paint;

namespace {
QFont badgeFont() { return font(FontDesign::Default, 11, FontWeight::Bold); }
constexpr double badgeGap = 4;
} // namespace

PermissionBadge::PermissionBadge(bool isValid, QWidget* parent)
    : QWidget(parent)
    , isValid_(isValid)
{
    ensureFontsLoaded();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PermissionBadge::setValid(bool valid)
{
    if (valid == isValid_)
        return;
    isValid_ = valid;
    // "Enabled" and "Disabled" differ in width and the size policy is fixed, so the layout must
    // ask for the size hint again.
    updateGeometry();
    update();
}

void PermissionBadge::setLimitation(const QString& limitation)
{
    if (limitation == limitation_)
        return;
    limitation_ = limitation;
    setToolTip(limitation);
    updateGeometry();
    update();
}

QString PermissionBadge::symbol() const
{
    return isValid_ && !isLimited() ? QStringLiteral("checkmark.circle.fill")
                                    : QStringLiteral("exclamationmark.triangle.fill");
}

QColor PermissionBadge::color() const { return isValid_ && !isLimited() ? palette::green() : palette::orange(); }

QSize PermissionBadge::sizeHint() const
{
    const QFont f = badgeFont();
    const double h = std::ceil(lineHeight(f));
    // The symbol takes a square of the line height h. With h 14 and a text 40.3 wide, 14 + 4 +
    // 40.3 + 1 is 59.3, rounded up to 60.
    return QSize(int(std::ceil(h + badgeGap + textWidth(f, text()) + 1)), int(h));
}

void PermissionBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont f = badgeFont();
    const double h = std::ceil(lineHeight(f));
    const double top = (height() - h) / 2;
    // The symbol takes the size of the text beside it.
    drawSymbol(p, symbol(), QPointF(h / 2, height() / 2.0), fontSize(f), color(), FontWeight::Bold);
    drawLine(p, QRectF(h + badgeGap, top, width() - h - badgeGap, h), text(), {f, color()});
}

SolidToggleButton::SolidToggleButton(const QString& title, BoolLink isOn, bool isDisabled, const QColor& accentColor,
                                     QWidget* parent)
    : controls::ToggleSwitch(title, parent)
    , isOn_(std::move(isOn))
{
    setFace(Face::Solid);
    setAccentColor(accentColor);
    setEnabled(!isDisabled);
    refresh();
    // The switch does not flip itself: it writes the negated value, then reads it back. If the
    // owner keeps the old value, the switch goes on showing that.
    connect(this, &controls::ToggleSwitch::toggleRequested, this, [this] {
        if (!isEnabled() || !isOn_.get || !isOn_.set)
            return;
        isOn_.set(!isOn_.get());
        refresh();
    });
}

// With no getter the switch shows off.
void SolidToggleButton::refresh() { setOn(isOn_.get && isOn_.get()); }

} // namespace kestrune
