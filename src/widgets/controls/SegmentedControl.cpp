/*
 * Draws a row of equally wide segments with at most one marked, and reports clicks on the others.
 * Painting, hit testing and segmentRect() all take their geometry from segmentRects(), so the
 * areas that react are the ones drawn. A click is a press that stores its segment in pressed_ and
 * a release over the same segment. It is only reported through activated; the mark moves when the
 * owner calls setCurrentIndex().
 */
#include "widgets/controls/SegmentedControl.h"

#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/controls/ControlPalette.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <utility>

namespace kestrune::controls {

using namespace paint;

SegmentedControl::Style SegmentedControl::Style::modeTabs()
{
    ensureFontsLoaded();
    Style s;
    s.rowFill = withOpacity(Qt::white, 0.1);
    s.rowBorder = ControlPalette::defaultBorderColor();
    s.segmentFill = withOpacity(Qt::white, 0.06);
    s.selectedFill = ControlPalette::accentRed();
    s.textColor = ControlPalette::grey();
    s.font = paint::font(FontDesign::Monospaced, 11, FontWeight::Bold);
    return s;
}

SegmentedControl::SegmentedControl(QWidget* parent)
    : SegmentedControl(QStringList {}, parent)
{
}

SegmentedControl::SegmentedControl(const QStringList& titles, QWidget* parent)
    : QWidget(parent)
    , titles_(titles)
    , style_(Style::modeTabs())
{
    setCursor(Qt::PointingHandCursor);
}

void SegmentedControl::setSegments(const QStringList& titles)
{
    titles_ = titles;
    // A press under way refers to the old titles, so it is dropped; current_ is kept as it is.
    pressed_ = -1;
    updateGeometry();
    update();
}

void SegmentedControl::setCurrentIndex(int index)
{
    if (index < 0 || index >= count())
        index = -1;
    if (index == current_)
        return;
    current_ = index;
    update();
}

void SegmentedControl::setSegmentStyle(const Style& style)
{
    style_ = style;
    updateGeometry();
    update();
}

QList<QRectF> SegmentedControl::segmentRects(const QRectF& bounds, int n, double padding, double spacing)
{
    QList<QRectF> out;
    if (n <= 0)
        return out;
    const QRectF inner = bounds.adjusted(padding, padding, -padding, -padding);
    // The gaps are taken off before dividing: a width of 308 with padding 4, spacing 6 and three
    // segments gives (300 - 12) / 3 = 96, with left edges at 4, 106 and 208. A control too narrow
    // for its gaps gets segments of zero width rather than negative ones.
    const double w = std::max(0.0, (inner.width() - (n - 1) * spacing) / n);
    for (int i = 0; i < n; ++i)
        out << QRectF(inner.left() + i * (w + spacing), inner.top(), w, inner.height());
    return out;
}

QRectF SegmentedControl::segmentRect(int index) const
{
    const QList<QRectF> rects = segmentRects(rect(), count(), style_.padding, style_.spacing);
    return index >= 0 && index < rects.size() ? rects[index] : QRectF();
}

int SegmentedControl::segmentAt(QPointF pos) const
{
    const QList<QRectF> rects = segmentRects(rect(), count(), style_.padding, style_.spacing);
    // A point in the padding or in a gap belongs to no segment. QRectF::contains() includes the
    // edges, so where two segments touch, the left one wins.
    for (int i = 0; i < rects.size(); ++i)
        if (rects[i].contains(pos))
            return i;
    return -1;
}

QSize SegmentedControl::sizeHint() const
{
    double widest = 0;
    for (const QString& t : titles_)
        widest = std::max(widest, textWidth(style_.font, t));
    // Counting at least one segment gives an empty control a usable size and keeps the spacing
    // term from going negative.
    const int n = std::max(1, count());
    // Each segment gets room for the widest title plus 16, since they share one width. A widest
    // title of 40.2 with three segments, padding 4 and spacing 6 gives 8 + 3 * 57 + 12 = 191.
    const double w = 2 * style_.padding + n * (std::ceil(widest) + 16) + (n - 1) * style_.spacing;
    const double h = 2 * style_.padding + 2 * style_.verticalPadding + std::ceil(lineHeight(style_.font));
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

QSize SegmentedControl::minimumSizeHint() const { return QSize(2 * int(style_.padding) + 10 * count(), sizeHint().height()); }

void SegmentedControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (!isEnabled())
        p.setOpacity(ControlPalette::disabledOpacity);
    // Drawn in by half a pixel, so the border, 1 wide and centred on this path, stays inside the
    // widget.
    const QPainterPath row = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), style_.rowRadius);
    p.fillPath(row, style_.rowFill);
    const QList<QRectF> rects = segmentRects(rect(), count(), style_.padding, style_.spacing);
    for (int i = 0; i < rects.size(); ++i) {
        const bool marked = i == current_;
        const QPainterPath seg = continuousRoundedRect(rects[i], style_.segmentRadius);
        p.fillPath(seg, marked ? style_.selectedFill : style_.segmentFill);
        // The marked segment shows no press, as a click on it reports nothing.
        if (i == pressed_ && !marked)
            p.fillPath(seg, withOpacity(Qt::white, 0.08));
        TextStyle text(style_.font, marked ? style_.selectedTextColor : style_.textColor, Qt::AlignCenter);
        text.minimumScale = 0.7;
        drawLabel(p, rects[i].adjusted(2, 0, -2, 0), titles_[i], text);
    }
    // Stroked last, so the segment fills cannot cover the border.
    p.strokePath(row, makePen(style_.rowBorder, 1));
}

void SegmentedControl::mousePressEvent(QMouseEvent* event)
{
    // Another button stores -1, so pressing it while the left one is held cancels the click.
    pressed_ = event->button() == Qt::LeftButton ? segmentAt(event->position()) : -1;
    update();
    event->accept();
}

void SegmentedControl::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before the checks and the signal, so the pressed look ends however the release turns
    // out.
    const int pressed = std::exchange(pressed_, -1);
    update();
    event->accept();
    if (event->button() != Qt::LeftButton || pressed < 0 || segmentAt(event->position()) != pressed)
        return;
    // The marked segment again changes nothing.
    if (pressed != current_)
        emit activated(pressed);
}

void SegmentedControl::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The disabled opacity is applied in paintEvent(), so a change of state needs a repaint.
    if (event->type() == QEvent::EnabledChange)
        update();
}

} // namespace kestrune::controls
