/*
 * Draws the fixed pieces around the panel's sections: a header with a divider and title, a framed
 * name for a slot without a section, and a column that can turn its content into a card. The
 * header's two rectangles and its size hint come from the same constants and must be changed
 * together. The widgets keep no link to the model; their owner passes in the texts and contents.
 */
#include "panel/PanelSectionWidgets.h"

#include "panel/PanelLayout.h"

#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/controls/ControlPalette.h"

#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace kestrune {

using namespace paint;

namespace {
constexpr double dividerGap = 4;   // the caller's stack spacing
constexpr double titlePadding = 4; // above the title
} // namespace

PanelSectionHeader::PanelSectionHeader(const QString& title, double topPadding, double bottomPadding,
                                       QWidget* parent)
    : QWidget(parent)
    , title_(title)
    , top_(topPadding)
    , bottom_(bottomPadding)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PanelSectionHeader::setTitle(const QString& title)
{
    if (title == title_)
        return;
    title_ = title;
    // A repaint is enough, since the height does not depend on the title's text.
    update();
}

QRectF PanelSectionHeader::dividerRect() const { return QRectF(0, top_, width(), 1); }

QRectF PanelSectionHeader::titleRect() const
{
    // With a top padding of 10 the divider covers 10 to 11, and the title starts at 11 + 4 + 4 =
    // 19.
    const double y = dividerRect().bottom() + dividerGap + titlePadding;
    return QRectF(0, y, width(), std::ceil(lineHeight(PanelStyle::sectionTitleFont())));
}

QSize PanelSectionHeader::sizeHint() const
{
    // The same sum as in titleRect(), with the bottom padding added. A top of 10, a title line of
    // 14 and a bottom of 6 give 10 + 1 + 4 + 4 + 14 + 6 = 39.
    const double h = top_ + 1 + dividerGap + titlePadding + std::ceil(lineHeight(PanelStyle::sectionTitleFont())) + bottom_;
    return QSize(200, int(std::ceil(h)));
}

void PanelSectionHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    drawPanelDivider(p, dividerRect(), withOpacity(PanelStyle::accentRed(), 0.8));
    drawLine(p, titleRect(), title_, TextStyle(PanelStyle::sectionTitleFont(), PanelStyle::accentRed()));
}

PanelSlotPlaceholder::PanelSlotPlaceholder(const QString& name, QWidget* parent)
    : QWidget(parent)
    , name_(name)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PanelSlotPlaceholder::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so the outline of width 1 runs through pixel centres and is
    // not cut at the edges.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.strokePath(continuousRoundedRect(r, 6), makePen(withOpacity(Qt::white, 0.12), 1));
    drawLine(p, r.adjusted(8, 0, -8, 0), name_,
             TextStyle(paint::font(FontDesign::Default, 11), controls::ControlPalette::grey(), Qt::AlignCenter));
}

PanelModeContent::PanelModeContent(QWidget* content, double spacing, bool card, QWidget* parent)
    : QWidget(parent)
    , content_(content)
    , card_(card)
{
    auto* column = new QVBoxLayout(this);
    column->setSpacing(int(spacing));
    const int padding = card ? 16 : 0;
    column->setContentsMargins(padding, padding, padding, padding);
    // The column takes ownership of the content, which must not be null.
    content->setParent(this);
    column->addWidget(content);
}

void PanelModeContent::paintEvent(QPaintEvent*)
{
    if (!card_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6);
    p.fillPath(shape, withOpacity(Qt::white, 0.05));
    p.strokePath(shape, makePen(PanelStyle::defaultBorderColor(), 1));
}

} // namespace kestrune
