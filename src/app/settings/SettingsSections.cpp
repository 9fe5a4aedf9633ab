/*
 * Draws and lays out the building blocks of the settings tab: wrapped text with links, panels,
 * headers, status rows and two kinds of button. The widgets that paint their own text take their
 * size from the same measurements they paint with, so a change to one must reach the other. In
 * TextBlock the layout asks for a height at some width, painting lays the text out again at the
 * real width, and the mouse handlers look up links in that layout. SectionHeader keeps its
 * controls clear of the painted title through the margins of its layout, which it works out anew
 * on each resize.
 */
#include "app/settings/SettingsSections.h"

#include "app/settings/SettingsControls.h"
#include "app/settings/SettingsModel.h"
#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/Symbols.h"
#include "paint/TextLayout.h"
#include "widgets/controls/TextLabel.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace kestrune {

using namespace paint;

TextBlock::TextBlock(const QString& markdown, MarkdownStyle style, QWidget* parent)
    : QWidget(parent)
    , markdown_(markdown)
    , style_(style)
    , text_(markdown, std::move(style))
{
    ensureFontsLoaded();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
}

void TextBlock::setText(const QString& markdown)
{
    if (markdown == markdown_)
        return;
    markdown_ = markdown;
    // The new text is given the old one's width at once, so link lookups work before the next
    // layout or paint.
    const double w = text_.width();
    text_ = MarkdownText(markdown, style_);
    text_.setWidth(w);
    updateGeometry();
    update();
}

void TextBlock::setLeadingSymbol(const QString& name, double size, double gap, double topInset)
{
    symbol_ = name;
    symbolSize_ = size;
    symbolGap_ = gap;
    symbolTop_ = topInset;
    updateGeometry();
    update();
}

void TextBlock::setTopSpace(double points)
{
    topSpace_ = points;
    updateGeometry();
    update();
}

// Painting, link lookup and the text's width all start from this point: a symbol of 11 with a gap
// of 6 puts it at x = 17, no symbol at x = 0.
QPointF TextBlock::textOrigin() const
{
    return QPointF(symbol_.isEmpty() ? 0.0 : symbolSize_ + symbolGap_, topSpace_);
}

double TextBlock::textWidthFor(double width) const { return std::max(1.0, width - textOrigin().x()); }

// Lays the shared text out at the asked width, which need not be the widget's own. The taller of
// text and symbol counts: a symbol of 11 lowered by 2 needs 13, so a text 12 high still gives 13.
int TextBlock::heightForWidth(int width) const
{
    text_.setWidth(textWidthFor(width));
    const double symbol = symbol_.isEmpty() ? 0.0 : symbolTop_ + symbolSize_;
    return int(std::ceil(topSpace_ + std::max(text_.height(), symbol)));
}

QSize TextBlock::sizeHint() const
{
    const int w = width() > 0 ? width() : 240;
    return QSize(w, heightForWidth(w));
}

QSize TextBlock::minimumSizeHint() const { return QSize(0, heightForWidth(std::max(1, width()))); }

void TextBlock::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A height query may have left the text wrapped for another width, so the real one is set
    // again before drawing.
    text_.setWidth(textWidthFor(width()));
    if (!symbol_.isEmpty())
        drawSymbol(p, symbol_, QRectF(0, topSpace_ + symbolTop_, symbolSize_, symbolSize_), style_.color);
    text_.draw(p, textOrigin());
}

QString TextBlock::linkAt(QPointF pos) const { return text_.linkAt(pos - textOrigin()); }

void TextBlock::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(linkAt(event->position()).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void TextBlock::mousePressEvent(QMouseEvent* event)
{
    pressedLink_ = event->button() == Qt::LeftButton ? linkAt(event->position()) : QString();
    // An event ignored here goes on to the parent, so a press beside the links is not swallowed.
    if (pressedLink_.isEmpty())
        event->ignore();
}

void TextBlock::mouseReleaseEvent(QMouseEvent* event)
{
    // A link counts only if the release lands on the one that was pressed. The stored press is
    // cleared first, so a receiver of the signal finds no press pending.
    const QString pressed = pressedLink_;
    pressedLink_.clear();
    if (!pressed.isEmpty() && event->button() == Qt::LeftButton && linkAt(event->position()) == pressed)
        emit linkActivated(pressed);
}

DividerLine::DividerLine(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DividerLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The two fills add up: white at 12 % and then at 10 % cover about 21 % of what lies beneath.
    p.fillRect(rect(), SettingsPalette::borderGray());
    p.fillRect(rect(), withOpacity(Qt::white, 0.1));
}

SectionPanel::SectionPanel(const QColor& fill, QWidget* parent)
    : QWidget(parent)
    , fill_(fill)
    , rows_(new QVBoxLayout(this))
{
    rows_->setContentsMargins(16, 16, 16, 16);
    rows_->setSpacing(12);
}

void SectionPanel::addRow(QWidget* row) { rows_->addWidget(row); }

void SectionPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a point of inset keeps the 1-point outline inside the widget: at width 100 the path
    // runs from 0.5 to 99.5 and the stroke from 0 to 100.
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8);
    p.fillPath(shape, fill_);
    p.strokePath(shape, makePen(SettingsPalette::borderGray(), 1));
}

namespace {
QFont headerFont() { return font(FontDesign::Default, 14, FontWeight::Bold); }
constexpr double headerGap = 8;
} // namespace

SectionHeader::SectionHeader(const QString& symbol, const QString& title, QWidget* parent)
    : QWidget(parent)
    , symbol_(symbol)
    , title_(title)
    , trailing_(new QHBoxLayout(this))
{
    ensureFontsLoaded();
    trailing_->setContentsMargins(int(std::ceil(titleEnd() + headerGap)), 0, 0, 0);
    trailing_->setSpacing(0);
    // The stretch comes first, so controls added later gather at the trailing edge.
    trailing_->addStretch(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

double SectionHeader::titleEnd() const
{
    const QFont f = headerFont();
    return std::ceil(lineHeight(f)) + headerGap + textWidth(f, title_) + 1;
}

int SectionHeader::titleHeight() const { return int(std::ceil(lineHeight(headerFont()))); }

// The layout's hint includes the margins that hold the title's place; taking them off leaves the
// controls alone, so the result is the same stacked or not.
QSize SectionHeader::trailingSize() const
{
    const QMargins m = trailing_->contentsMargins();
    const QSize inner = trailing_->sizeHint();
    return {inner.width() - m.left() - m.right(), inner.height() - m.top() - m.bottom()};
}

// With a title that ends at 120 and controls 160 wide, 120 + 8 + 160 = 288 is needed: 287 stacks,
// 288 does not. A header without controls never stacks.
bool SectionHeader::stacksAt(int width) const
{
    const QSize inner = trailingSize();
    return inner.width() > 0 && std::ceil(titleEnd() + headerGap) + inner.width() > width;
}

QRectF SectionHeader::symbolRect() const
{
    const double s = titleHeight();
    const double row = stacksAt(width()) ? s : height();
    return QRectF(0, (row - s) / 2, s, s);
}

// The height follows the current width: a title 17 high over controls 22 high gives 17 + 8 + 22 =
// 47 stacked, 22 side by side. The width asked for is that of one row.
QSize SectionHeader::sizeHint() const
{
    const QSize inner = trailingSize();
    const int height = stacksAt(width()) ? titleHeight() + int(headerGap) + inner.height()
                                         : std::max(titleHeight(), inner.height());
    return QSize(int(std::ceil(titleEnd() + headerGap)) + inner.width(), height);
}

void SectionHeader::resizeEvent(QResizeEvent*)
{
    const QMargins wanted = stacksAt(width()) ? QMargins(0, titleHeight() + int(headerGap), 0, 0)
                                              : QMargins(int(std::ceil(titleEnd() + headerGap)), 0, 0, 0);
    if (trailing_->contentsMargins() != wanted) {
        trailing_->setContentsMargins(wanted);
        // Stacked or not, the header's height changes with it.
        updateGeometry();
    }
}

void SectionHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont f = headerFont();
    const QRectF s = symbolRect();
    drawSymbol(p, symbol_, s.center(), fontSize(f), SettingsPalette::accentRed());
    drawLabel(p, QRectF(s.right() + headerGap, s.top(), std::max(0.0, width() - s.right() - headerGap), s.height()),
              title_, TextStyle::label(f, Qt::white));
}

StatusRow::StatusRow(const QString& label, bool isValid, QWidget* parent)
    : QWidget(parent)
    , badge_(new PermissionBadge(isValid, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new controls::TextLabel(label, paint::font(FontDesign::Default, 12), Qt::white, this), 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(badge_, 0, Qt::AlignVCenter);
}

// Adding header and panel to the layout makes section their parent, so callers may create both
// without one.
QWidget* makeSection(SectionHeader* header, SectionPanel* panel, QWidget* parent)
{
    auto* section = new QWidget(parent);
    auto* stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    stack->addWidget(header);
    stack->addWidget(panel);
    return section;
}

controls::FlatButton* makeLinkButton(const QString& symbol, const QString& text, double spacing, double size,
                                     std::optional<QColor> fill, QWidget* parent)
{
    controls::FlatButton::Style s = controls::FlatButton::Style::filled(fill.value_or(withOpacity(Qt::white, 0.12)));
    s.border = Qt::transparent;
    s.borderWidth = 0;
    s.cornerRadius = 6;
    s.font = font(FontDesign::Default, size, FontWeight::Bold);
    s.padding = {6, 6, 6, 6};
    s.spacing = spacing;
    s.maxLines = 3;
    auto* b = new controls::FlatButton(text, s, parent);
    b->setSymbol(symbol);
    // Two side by side in a narrow column wrap their labels.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    b->setSizePolicy(policy);
    return b;
}

controls::FlatButton* makeToolButton(const QString& symbol, const QString& text, const QColor& color, double size,
                                     QMarginsF padding, double radius, double spacing, QWidget* parent)
{
    controls::FlatButton::Style s = controls::FlatButton::Style::filled(withOpacity(color, 0.8));
    s.border = Qt::transparent;
    s.borderWidth = 0;
    s.cornerRadius = radius;
    s.font = font(FontDesign::Default, size, FontWeight::Bold);
    s.padding = padding;
    s.spacing = spacing;
    auto* b = new controls::FlatButton(text, s, parent);
    b->setSymbol(symbol);
    return b;
}

} // namespace kestrune
