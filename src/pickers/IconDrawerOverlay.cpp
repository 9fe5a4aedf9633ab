/*
 * Shows the icon drawer and passes clicks on to its controller, which holds the state. A change
 * there runs refresh, which recomputes layout_ and repaints. Painting and hit testing both read
 * that same layout_, so what is drawn and what reacts stay in step. The footer is handled in the
 * drawer's own coordinates, the two columns in those of a content widget inside the scroll area.
 * Frames are requested from the ticker just while an outline pulses or the spinner turns.
 * makeIconDrawer at the end ties the drawer to the panel's model and its icon search.
 */
#include "pickers/IconDrawerOverlay.h"

#include "icons/ImageCropStrategy.h"
#include "paint/Animation.h"
#include "paint/Fonts.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/Symbols.h"
#include "paint/TextLayout.h"
#include "pickers/CatalogueDrawerFactories.h"
#include "panel/PanelParts.h"
#include "widgets/controls/ScrollArea.h"
#include "widgets/controls/Spinner.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;

namespace {

const NeonOutlineStyle kButtonOutline {4, -3, 3, 4};

QColor white(double opacity) { return withOpacity(Qt::white, opacity); }
QColor black(double opacity) { return withOpacity(Qt::black, opacity); }
QColor gray(double opacity) { return withOpacity(palette::gray(), opacity); }
QColor red(double opacity) { return withOpacity(palette::red(), opacity); }

// A plain button's face: a fill clipped to continuous corners of radius 4.
void fillButton(QPainter& p, const QRectF& r, const QColor& fill)
{
    p.fillPath(continuousRoundedRect(r, 4), fill);
}

} // namespace

// The scroll area's content: it paints the source and preview columns and
// hands its clicks to the drawer.
class IconDrawerContent : public QWidget {
public:
    explicit IconDrawerContent(IconDrawerOverlay& drawer)
        : drawer_(drawer)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The painter starts at the content's corner, so the content rectangles of layout_ can be
        // used as they are, however far the area is scrolled.
        drawer_.paintContent(p);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Qt sends the release to the widget that got the press, even when the pointer has left
        // it. The rect test drops such a release.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            drawer_.clickContent(e->position());
    }

private:
    IconDrawerOverlay& drawer_;
};

// The base class is initialised before the members, so it receives trigger while that is still
// intact; the move into trigger_ comes afterwards. Both need it, as relayout calls trigger_
// itself.
IconDrawerOverlay::IconDrawerOverlay(DrawerDraft draft, std::function<QRectF()> trigger, std::function<void()> close,
                                     QWidget* layer, IconDrawerServices services, Ticker& ticker)
    : DrawerFrameView(DrawerKind::Icon, layer, trigger)
    , trigger_(std::move(trigger))
    , controller_(std::move(draft), std::move(close), std::move(services))
    , clock_(ticker.clock())
    , blink_(ticker.clock())
{
    scroll_ = new controls::ScrollArea(this);
    scroll_->setIndicatorVisible(true);
    content_ = new IconDrawerContent(*this);
    scroll_->setWidget(content_);
    // Each frame repaints the drawer and the content, which are separate widgets, and then works
    // out when the next one is due. Without that last call a pulse or the spinner would stop after
    // one step.
    frames_ = ticker.subscribe([this](double) {
        update();
        content_->update();
        scheduleFrames();
    });
    // Connected before loadCurrentIcon so that a change it signals at once already reaches
    // refresh. The refresh below gives the first layout even if nothing was signalled.
    connect(&controller_, &IconDrawerController::changed, this, &IconDrawerOverlay::refresh);
    controller_.loadCurrentIcon();
    refresh();
}

// Notes when loading began and keeps that time through further changes while loading goes on, so
// the spinner doesn't jump back to its start. Zero stands for not loading. The layout is redone on
// every change because the suggestions or the crop settings may have come or gone, which moves the
// rest.
void IconDrawerOverlay::refresh()
{
    if (controller_.previewState().isLoading() && loadingSince_ <= 0)
        loadingSince_ = clock_();
    else if (!controller_.previewState().isLoading())
        loadingSince_ = 0;
    relayout();
    update();
    content_->update();
    scheduleFrames();
}

void IconDrawerOverlay::relayout()
{
    QList<QSize> sizes;
    // The sizes are converted to int just as paintContent does for its labels, so the text
    // measured for a button's width is the text drawn in it.
    for (const IconCandidate& c : controller_.recommendedIconCandidates())
        sizes.append(QSize(int(c.width), int(c.height)));
    const QSizeF layer = parentWidget() ? QSizeF(parentWidget()->size()) : QSizeF(size());
    // The trigger's frame is asked for anew on each layout rather than stored, since the control
    // may have moved. Without a trigger function an empty rectangle is used.
    layout_ = IconDrawerLayout::compute(layer, trigger_ ? trigger_() : QRectF(), sizes,
                                        controller_.isCropSettingsShown());
    place();
    layOutContent();
}

void IconDrawerOverlay::layOutContent()
{
    if (!scroll_)
        return;
    // Widgets need whole numbers, so both roundings go outward: a content height of 321.4 becomes
    // 322 and the last fraction of a row isn't cut off.
    scroll_->setGeometry(layout_.scrollArea.toAlignedRect());
    content_->setFixedHeight(int(std::ceil(layout_.contentHeight)));
}

// Asks for the next frame at the earliest time anything needs one. Any suggestion keeps the
// outlines pulsing; a crop mode counts just while its buttons are shown. The spinner adds its own
// step, converted from milliseconds to the clock's seconds. With neither, next stays without a
// finite time and the pending frame is cancelled, so an idle drawer isn't repainted.
void IconDrawerOverlay::scheduleFrames()
{
    bool outlined = !controller_.recommendedIconCandidates().isEmpty();
    for (const CropModeOption& o : cropModeCatalogue())
        outlined = outlined || (controller_.isCropSettingsShown() && controller_.isCropModeOutlined(o.id));
    // The blink is switched on or off before its next frame time is read below, so that time
    // belongs to the current state.
    blink_.setActive(outlined);
    const double now = clock_();
    double next = outlined ? blink_.nextFrameTime() : kNoFrame;
    if (controller_.previewState().isLoading())
        next = std::min(next, now + controls::Spinner::stepMs / 1000.0);
    if (!std::isfinite(next))
        frames_.cancel();
    else
        frames_.requestFrame(next);
}

void IconDrawerOverlay::paintEvent(QPaintEvent* event)
{
    // The base class paints first; the footer goes over it.
    DrawerFrameView::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(layout_.footerDivider, white(0.1));
    p.fillRect(layout_.footer, black(0.3));

    fillButton(p, layout_.cancelButton, gray(0.4));
    drawLine(p, layout_.cancelButton, QStringLiteral("Cancel"),
             TextStyle(paint::font(FontDesign::Default, 11), Qt::white, Qt::AlignCenter));
    // The same test guards the click in clickDrawer, so a greyed button is also one that does
    // nothing.
    const bool enabled = controller_.isConfirmEnabled();
    fillButton(p, layout_.confirmButton, enabled ? red(0.8) : gray(0.3));
    drawLine(p, layout_.confirmButton, QStringLiteral("Confirm"),
             TextStyle(paint::font(FontDesign::Default, 11, FontWeight::Bold), enabled ? QColor(Qt::white) : palette::gray(),
                       Qt::AlignCenter));
}

void IconDrawerOverlay::paintContent(QPainter& p) const
{
    const IconDrawerLayout& l = layout_;
    p.fillRect(l.sourceColumn, black(0.2));
    p.fillRect(l.columnDivider, white(0.1));

    static const char* const titles[] = {"Select from File", "Clipboard", "Select Screen Area"};
    static const char* const symbols[] = {"folder", "doc.on.clipboard", "viewfinder"};
    const QFont font11 = paint::font(FontDesign::Default, 11);
    for (int i = 0; i < l.sourceButtons.size(); ++i) {
        const QRectF r = l.sourceButtons[i];
        fillButton(p, r, white(0.1));
        // The symbol is centred in its frame of 16 after a padding of 10, hence 10 + 8. The text
        // starts past padding, frame and a gap of 8, at 34 from the button's left edge.
        drawSymbol(p, QString::fromLatin1(symbols[i]), QPointF(r.left() + 10 + 8, r.center().y()), 11, Qt::white);
        drawLine(p, r.adjusted(10 + 16 + 8, 0, -10, 0), QString::fromLatin1(titles[i]), TextStyle(font11, Qt::white));
    }

    if (!l.suggestionButtons.isEmpty()) {
        p.fillRect(l.suggestionDivider, white(0.1));
        const QFont font8 = paint::font(FontDesign::Default, 8);
        const QList<IconCandidate>& candidates = controller_.recommendedIconCandidates();
        // Bounded by both lists, as the rectangles come from the last layout and the candidates
        // straight from the controller.
        for (int i = 0; i < l.suggestionButtons.size() && i < candidates.size(); ++i) {
            const QRectF r = l.suggestionButtons[i];
            fillButton(p, r, white(0.1));
            drawSymbol(p, QStringLiteral("star.fill"), QPointF(r.left() + 10 + 8, r.center().y()), 11,
                       palette::yellow());
            const QRectF text = r.adjusted(10 + 16 + 8, 6, -10, -6);
            const double h1 = lineHeight(font11);
            // The extra 10 gives the text the right padding back, so a line slightly wider than
            // measured, or one in a button capped in width, has more room.
            drawLine(p, QRectF(text.left(), text.top(), text.width() + 10, h1), IconDrawerLayout::suggestionTitle(i),
                     TextStyle(font11, palette::yellow()));
            drawLine(p, QRectF(text.left(), text.top() + h1, text.width() + 10, text.height() - h1),
                     IconDrawerLayout::suggestionSize(QSize(int(candidates[i].width), int(candidates[i].height))),
                     TextStyle(font8, palette::gray()));
            drawNeonOutline(p, r, kButtonOutline, blink_.strength());
        }
    }

    paintPreview(p);

    if (controller_.isCropSettingsShown()) {
        drawLine(p, l.cropTitle, QStringLiteral("Crop & Resize Settings"),
                 TextStyle(paint::font(FontDesign::Default, 10, FontWeight::Bold), palette::gray()));
        const QList<CropModeOption>& modes = cropModeCatalogue();
        for (int i = 0; i < l.cropButtons.size() && i < modes.size(); ++i) {
            const QRectF r = l.cropButtons[i];
            // With no mode chosen the optional is empty and equals no id, so no button is filled.
            // The outline further down is a separate question that the controller answers.
            const bool selected = controller_.selectedCropModeId() == modes[i].id;
            fillButton(p, r, selected ? red(0.8) : white(0.1));
            drawSymbol(p, modes[i].symbol, r.center(), 18, selected ? QColor(Qt::white) : palette::gray());
            if (controller_.isCropModeOutlined(modes[i].id))
                drawNeonOutline(p, r, kButtonOutline, blink_.strength());
        }
    }
}

namespace {

// The preview's base: gray at 5 %, squares of 10 from the corner at 15 %
// where row + column is even, in a box at the origin.
void paintChecker(QPainter& p, const QSizeF& size)
{
    p.fillRect(QRectF(QPointF(0, 0), size), gray(0.05));
    // One row and column more than fit whole, so a remainder is covered too. For a side of 160
    // that makes 17, the last lying outside the box, where the caller's clip removes it.
    const int rows = int(std::floor(size.height() / 10)) + 1;
    const int columns = int(std::floor(size.width() / 10)) + 1;
    // Smoothing is off so that neighbouring translucent squares don't blend along their shared
    // edges, and on again for whatever the caller draws next.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if ((r + c) % 2 == 0)
                p.fillRect(QRectF(10 * c, 10 * r, 10, 10), gray(0.15));
    p.setRenderHint(QPainter::Antialiasing);
}

} // namespace

// Paints in three layers: the cached base with the checker and any icon, then what the state adds,
// then the border. The base is the costly part and would otherwise be scaled again on every frame
// of a pulse or the spinner.
void IconDrawerOverlay::paintPreview(QPainter& p) const
{
    const QRectF box = layout_.previewBox;
    const QPainterPath clip = continuousRoundedRect(box, 8);
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const IconPreviewState& state = controller_.previewState();
    // The base, and a previewed icon scaled over it, drawn once per image.
    const bool showsImage = state.isSuccess() && !state.image.isNull();
    // The key follows the image's cacheKey, which differs for a different or altered QImage, so a
    // new preview gets its own layer. All states without an image share the plain checker.
    const LayerKey key = showsImage ? LayerKey::of(QStringLiteral("icon_drawer.preview"), state.image.cacheKey())
                                    : LayerKey(QStringLiteral("icon_drawer.checker"));
    const QImage base = LayerCache::shared().layer(key, box.size(), dpr, [&](QPainter& q) {
        const QRectF r(QPointF(0, 0), box.size());
        q.setClipPath(continuousRoundedRect(r, 8));
        paintChecker(q, box.size());
        if (!showsImage)
            return;
        // Fill the square, aspect kept, the overflow cut off.
        const QSizeF s = QSizeF(state.image.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
        // A 200 by 100 image gives s as 320 by 160, drawn from x -80 so that 80 is lost on either
        // side. The checker painted before it shows through transparent parts.
        q.setRenderHint(QPainter::SmoothPixmapTransform);
        q.drawImage(QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height()),
                    state.image);
    });
    p.drawImage(box, base);

    p.save();
    // Keeps the state's drawing, such as the error's dark fill, inside the rounded corners. The
    // restore after the switch lifts this clip before the border is stroked.
    p.setClipPath(clip);

    switch (state.kind) {
    case IconPreviewState::Kind::initial: {
        drawSymbol(p, QStringLiteral("photo"), QPointF(box.center().x(), box.center().y() - 10), 32, gray(0.8));
        const QFont bold = paint::font(FontDesign::Default, 12, FontWeight::Bold);
        drawLine(p, QRectF(box.left(), box.center().y() + 10, box.width(), lineHeight(bold)), QStringLiteral("No Image"),
                 TextStyle(bold, gray(0.8), Qt::AlignCenter));
        break;
    }
    case IconPreviewState::Kind::loading: {
        // The phase comes from the time since loading began, not from a count of frames, so late
        // or skipped repaints don't slow the spinner. The clock runs in seconds, phaseAt takes
        // milliseconds.
        const double elapsed = loadingSince_ > 0 ? clock_() - loadingSince_ : 0;
        controls::Spinner::paint(p, box.center(), 30, controls::Spinner::phaseAt(qint64(elapsed * 1000)),
                                 palette::gray());
        break;
    }
    case IconPreviewState::Kind::success:
        break; // in the base
    case IconPreviewState::Kind::error: {
        p.fillRect(box, black(0.6));
        const QFont f10 = paint::font(FontDesign::Default, 10);
        TextStyle style(f10, palette::red(), Qt::AlignHCenter | Qt::AlignTop);
        const QRectF textRect = box.adjusted(4, 0, -4, 0);
        // A first pass without a painter just measures the message, so that symbol and text can be
        // centred as one block. With a text height of 24 the block is 54 high and starts 27 above
        // the middle; the text begins 30 below that start, after the symbol's 24 and a gap of 6.
        const double textHeight = drawWrapped(nullptr, textRect, state.message, style, 0);
        const double total = 24 + 6 + textHeight;
        const double top = box.center().y() - total / 2;
        drawSymbol(p, QStringLiteral("exclamationmark.triangle.fill"), QPointF(box.center().x(), top + 12), 24,
                   palette::red());
        drawWrapped(&p, QRectF(textRect.left(), top + 30, textRect.width(), textHeight + 1), state.message, style, 0);
        break;
    }
    }
    p.restore();
    // Inset by half the pen's width, so the line of 1 lies wholly within the box.
    p.strokePath(continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8), makePen(gray(0.3), 1));
}

// Finds the part under a point in content coordinates and starts at most one action; a click in a
// gap does nothing. The three source buttons are addressed by index, so their order must match
// both the layout and the titles in paintContent.
void IconDrawerOverlay::clickContent(QPointF at)
{
    const IconDrawerLayout& l = layout_;
    if (l.sourceButtons.size() == 3) {
        if (l.sourceButtons[0].contains(at))
            return controller_.pickImageFile();
        if (l.sourceButtons[1].contains(at))
            return controller_.pasteClipboardImage();
        if (l.sourceButtons[2].contains(at))
            return controller_.captureScreenArea();
    }
    // The buttons were laid out in the candidates' order, so the index is the position the
    // controller expects.
    for (int i = 0; i < l.suggestionButtons.size(); ++i)
        if (l.suggestionButtons[i].contains(at))
            return controller_.pickSuggestion(i);
    if (controller_.isCropSettingsShown()) {
        const QList<CropModeOption>& modes = cropModeCatalogue();
        for (int i = 0; i < l.cropButtons.size() && i < modes.size(); ++i)
            if (l.cropButtons[i].contains(at))
                return controller_.applyCropMode(modes[i].id);
    }
}

// Takes drawer coordinates, unlike clickContent. The controller call comes last in each branch, as
// it may close the drawer.
void IconDrawerOverlay::clickDrawer(QPointF at)
{
    if (layout_.cancelButton.contains(at))
        controller_.cancel();
    else if (layout_.confirmButton.contains(at) && controller_.isConfirmEnabled())
        controller_.confirm();
}

void IconDrawerOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        clickDrawer(event->position());
}

bool IconDrawerOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // The layer's height moves the scroll limit as well as the top.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // relayout already places the drawer again, so the event then skips DrawerFrameView's own
        // filter. QWidget's filter returns false, which lets the layer go on to handle its resize.
        relayout();
        return QWidget::eventFilter(watched, event);
    }
    return DrawerFrameView::eventFilter(watched, event);
}

// Builds the drawer on the layer and keeps it fed by the model. The functions handed over hold a
// plain pointer to the model, so the model has to outlive the drawer. The connections have the
// drawer as their context object, and Qt drops them when it is destroyed.
QWidget* makeIconDrawer(PanelPartContext& context, QWidget* layer)
{
    ButtonAssignPanelModel* model = &context.model;
    auto* drawer = new IconDrawerOverlay(
        panelDrawerDraft(*model), [model] { return model->anchorRect(PanelAnchor::IconDrawer); },
        [model] { model->setDrawerOpen(PanelDrawer::Icon, false, FlagAnimation::EaseOut); }, layer);
    IconCandidateSearch* search = &model->iconSearch();
    auto suggestions = [drawer, search] {
        drawer->controller().setRecommendedIcons(search->recommendedIconCandidates(),
                                                 search->recommendedIconSourceType());
    };
    // Run once by hand, because the signals tell of later changes and the search may already have
    // results. Either signal passes on candidates and source type together, so the controller gets
    // them as a pair.
    suggestions();
    QObject::connect(search, &IconCandidateSearch::candidatesChanged, drawer, suggestions);
    QObject::connect(search, &IconCandidateSearch::sourceTypeChanged, drawer, suggestions);
    QObject::connect(model, &ButtonAssignPanelModel::draftChanged, drawer,
                     [drawer] { drawer->controller().draftChanged(); });
    QObject::connect(model, &ButtonAssignPanelModel::anchorsChanged, drawer, [drawer] { drawer->anchorMoved(); });
    return drawer;
}

} // namespace kestrune
