/*
 * Hosts a drawer's content in a widget that places, clips and frames itself. place() turns the
 * layer's size, the trigger's frame and the content's height into a geometry; the resize that
 * follows updates the border and the mask and then calls layOutContent. An event filter on the
 * layer runs place() again when the layer is resized. The border is a separate child that has to
 * stay above children added later.
 */
#include "pickers/DrawerFrameView.h"

#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/HitRegion.h"

#include <QChildEvent>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>

namespace kestrune {

using namespace paint;

namespace {

// The border lies over the content, so it is a child of its own, kept on top.
class DrawerBorder : public QWidget {
public:
    DrawerBorder(QWidget* drawer, const DrawerChrome& chrome)
        : QWidget(drawer)
        , chrome_(chrome)
    {
        // This child covers the whole drawer, so without the attribute it would take the clicks
        // meant for the content.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        chrome_.paintBorder(p, QSizeF(size()));
    }

private:
    // Refers to the drawer's own chrome_, which is initialized before the constructor body makes
    // the border.
    const DrawerChrome& chrome_;
};

} // namespace

DrawerFrameView::DrawerFrameView(DrawerKind kind, QWidget* layer, std::function<QRectF()> trigger,
                                 const QColor& accent)
    : QWidget(layer)
    , kind_(kind)
    , chrome_(DrawerChrome::of(kind, accent))
    , accent_(accent)
    , trigger_(std::move(trigger))
{
    border_ = new DrawerBorder(this, chrome_);
    // The drawer is not placed here: place() needs contentHeight(), which is pure virtual and has
    // no override yet while this constructor runs.
    if (layer)
        layer->installEventFilter(this);
}

DrawerPlacement DrawerFrameView::placement() const
{
    const QSizeF layer = parentWidget() ? QSizeF(parentWidget()->size()) : QSizeF(size());
    return drawerPlacement(kind_, layer, trigger_ ? trigger_() : QRectF());
}

void DrawerFrameView::place()
{
    const QRectF r = placement().rect(contentHeight());
    // Whole points, the top edge and the height rounded as the rule gives them.
    setGeometry(QRect(int(std::lround(r.x())), int(std::lround(r.y())), int(std::lround(r.width())),
                      std::max(0, int(std::lround(r.height())))));
}

void DrawerFrameView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    chrome_.paintFill(p, QSizeF(size()));
}

void DrawerFrameView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    border_->setGeometry(rect());
    border_->raise();
    const double dpr = devicePixelRatioF();
    // The mask limits both what is visible and where clicks land, so it is rebuilt for each new
    // size.
    const QRegion shape = controls::hitRegion(chrome_.shape(QSizeF(size())), size(), dpr);
    if (shape.isEmpty())
        clearMask();
    else
        setMask(shape);
    layOutContent();
}

void DrawerFrameView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    border_->raise();
}

void DrawerFrameView::childEvent(QChildEvent* event)
{
    QWidget::childEvent(event);
    // border_ is still null while the border itself is being added. The raise is queued because a
    // child reports itself from its base constructor, before it is fully built.
    if (event->added() && border_ && event->child() != border_)
        QMetaObject::invokeMethod(border_, &QWidget::raise, Qt::QueuedConnection);
}

bool DrawerFrameView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

DrawerCloseBar::DrawerCloseBar(QWidget* parent)
    : QWidget(parent)
{
    controls::FlatButton::Style style = controls::FlatButton::Style::filled(withOpacity(Qt::white, 0.15));
    style.border = rgbF(0.48, 0.48, 0.49);
    style.font = paint::font(FontDesign::Default, 13, FontWeight::Bold);
    style.padding = {8, 8, 8, 8};
    button_ = new controls::FlatButton(QStringLiteral("Close"), style, this);
    connect(button_, &controls::FlatButton::clicked, this, &DrawerCloseBar::clicked);
}

// The 8 is the margin of 4 on either side that resizeEvent takes off again.
QSize DrawerCloseBar::sizeHint() const { return {button_->sizeHint().width() + 8, button_->sizeHint().height()}; }

void DrawerCloseBar::resizeEvent(QResizeEvent*) { button_->setGeometry(rect().adjusted(4, 0, -4, 0)); }

} // namespace kestrune
