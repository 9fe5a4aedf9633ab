/*
 * Builds the assign panel's widgets, shows the model's state in them and passes clicks and focus
 * changes back to the model. The constructor creates header, scroll content, footer and overlay
 * first, because the show functions it runs at the end use those widgets. Control positions travel
 * separately: a reader watches a control and its parents, asks the panel for a refresh, and one
 * posted step later writes the rectangles into the model. The model is held by reference, so it
 * has to stay alive as long as the panel's signals can reach it.
 */
#include "panel/ButtonAssignPanel.h"

#include "panel/PanelOverlayLayer.h"
#include "panel/PanelSectionWidgets.h"

#include "paint/Fonts.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "widgets/controls/ControlPalette.h"
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/ScrollArea.h"
#include "widgets/controls/SegmentedControl.h"
#include "widgets/controls/TextField.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QTextEdit>
#include <QVBoxLayout>

namespace kestrune {

using namespace paint;
using controls::FlatButton;

// Reads one control's frame in the band stack. The control and every
// widget between it and the panel report moves and resizes; the panel then
// posts one refresh of all anchors for the next turn.
class PanelAnchorReader : public QObject {
public:
    // The control is the reader's parent, so the reader is deleted with it; the panel holds
    // readers only through QPointers.
    PanelAnchorReader(ButtonAssignPanel& panel, QWidget* control, PanelAnchor anchor)
        : QObject(control)
        , panel_(panel)
        , control_(control)
        , anchor_(anchor)
    {
        watchChain();
    }

    // Stores nothing while the control is hidden or outside the panel, so the model keeps the last
    // rectangle. The ancestor test also protects mapTo, which is valid only towards a parent of
    // the widget.
    void refresh()
    {
        if (!control_ || !control_->isVisible() || !panel_.isAncestorOf(control_))
            return;
        const QPoint origin = control_->mapTo(&panel_, QPoint(0, 0));
        panel_.model().setAnchorRect(anchor_, QRectF(origin, QSizeF(control_->size())));
    }

protected:
    // The filter sits on the parents too, because a control gets no Move event of its own when
    // only a parent moves. It returns false so that the watched widgets still receive their
    // events.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ParentChange:
            watchChain();
            [[fallthrough]];
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
            panel_.scheduleAnchorRefresh();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Rebuilds the chain after a reparent. The old filters come off first, or widgets the control
    // has left would go on asking for refreshes. The walk stops below the panel, or at the
    // top-level widget while the control is not inside the panel.
    void watchChain()
    {
        for (QWidget* w : std::as_const(watched_))
            if (w)
                w->removeEventFilter(this);
        watched_.clear();
        for (QWidget* w = control_; w && w != &panel_; w = w->parentWidget()) {
            w->installEventFilter(this);
            watched_ << w;
        }
    }

    ButtonAssignPanel& panel_;
    QPointer<QWidget> control_;
    PanelAnchor anchor_;
    QList<QPointer<QWidget>> watched_;
};

ButtonAssignPanel::ButtonAssignPanel(ButtonAssignPanelModel& model, QWidget* parent, PanelParts& parts)
    : QWidget(parent)
    , model_(model)
    , context_ {model, *this}
{
    ensureFontsLoaded();
    setAttribute(Qt::WA_StyledBackground, false);

    FlatButton::Style header = FlatButton::Style::filled(withOpacity(Qt::white, 0.06), controls::ControlPalette::grey());
    header.border = Qt::transparent;
    header.cornerRadius = 4;
    header.font = PanelStyle::padButtonFont();
    header.symbolWeight = FontWeight::Bold;
    header.spacing = 6;
    header.padding = {0, 0, 0, 0};
    header.trailingFollowsText = true;
    // Created without text; showHeader fills in the PAD number.
    padButton_ = new FlatButton(QString(), header, this);
    padButton_->setTrailingSymbol(QStringLiteral("chevron.down"));
    connect(padButton_, &FlatButton::clicked, &model_, &ButtonAssignPanelModel::togglePadDrawer);

    scroll_ = new controls::ScrollArea(this);
    // Scrolling changes where the controls sit in the panel, so their anchors are measured again.
    connect(scroll_, &controls::ScrollArea::scrollOffsetChanged, this, &ButtonAssignPanel::scheduleAnchorRefresh);
    buildScrollContent(parts);

    const QColor white15 = withOpacity(Qt::white, 0.15);
    const struct {
        const char* text;
        QColor fill, text_;
    } footer[] = {
        {"Cancel", white15, Qt::white},
        {"Apply", PanelStyle::accentRed(), Qt::white},
        {"Clear", white15, withOpacity(Qt::white, 0.8)},
        {"TEST FIRE", palette::yellow(), Qt::black},
    };
    // The table's rows, footer_ and FooterButton share one order, and the connects below use the
    // same positions as plain numbers. A reordering has to change all of them together: 3 is TEST
    // FIRE in each.
    for (size_t i = 0; i < footer_.size(); ++i) {
        FlatButton::Style style = FlatButton::Style::filled(footer[i].fill, footer[i].text_);
        style.font = PanelStyle::footerFont();
        if (i == size_t(FooterButton::TestFire)) {
            style.font = PanelStyle::testFireFont();
            style.symbolWeight = FontWeight::Black;
        }
        footer_[i] = new FlatButton(QString::fromUtf8(footer[i].text), style, this);
    }
    footer_[size_t(FooterButton::TestFire)]->setSymbol(QStringLiteral("flame.fill"));
    connect(footer_[0], &FlatButton::clicked, &model_, &ButtonAssignPanelModel::cancelDraftEdits);
    connect(footer_[1], &FlatButton::clicked, &model_, &ButtonAssignPanelModel::applyDraftEdits);
    connect(footer_[2], &FlatButton::clicked, &model_, &ButtonAssignPanelModel::requestClearPad);
    connect(footer_[3], &FlatButton::clicked, &model_, &ButtonAssignPanelModel::testFirePad);

    trackAnchor(padButton_, PanelAnchor::PadDrawer);
    overlay_ = new PanelOverlayLayer(*this, parts);
    // Whatever text input of the panel, its editors or its drawers holds the
    // keyboard, the editor's PAD copy and paste keys leave it its own.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { model_.setTextInputFocused(holdsTextInput(now)); });
    // focusChanged reports later changes only, so the focus at construction is read once here.
    model_.setTextInputFocused(holdsTextInput(QApplication::focusWidget()));

    connect(&model_, &ButtonAssignPanelModel::draftChanged, this, &ButtonAssignPanel::showHeader);
    connect(&model_, &ButtonAssignPanelModel::selectedModeChanged, this, &ButtonAssignPanel::showMode);
    // The model signals changes only, so its present state is shown once by hand.
    showHeader();
    showMode();
    layOutBands();
}

// Being the context object would end the connection only in the QObject destructor, which runs
// after QWidget has deleted the children; a focus change during that deletion would still call the
// model.
ButtonAssignPanel::~ButtonAssignPanel()
{
    // The fields go with the children, after the model may have.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

// The order of the calls is the order on screen. The sections of all modes are created here at
// once; showMode later only switches their visibility, so a section outlives a change of mode.
void ButtonAssignPanel::buildScrollContent(PanelParts& parts)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(8);
    column->setContentsMargins(16, 2, 16, 40);

    // MODE: its title, 12 points, then the tabs.
    auto* mode = new QWidget(content);
    auto* modeColumn = new QVBoxLayout(mode);
    modeColumn->setContentsMargins(0, 0, 0, 0);
    modeColumn->setSpacing(4);
    headers_ << new PanelSectionHeader(QStringLiteral("MODE"), 0, 12, mode);
    modeColumn->addWidget(headers_.last());
    modeTabs_ = new controls::SegmentedControl(ButtonAssignPanelModel::modeLabels(), mode);
    modeColumn->addWidget(modeTabs_);
    // The tab's index is turned into the mode word at the same position; value() gives an empty
    // string for an index outside the list.
    connect(modeTabs_, &controls::SegmentedControl::activated, this,
            [this](int i) { model_.selectMode(ButtonAssignPanelModel::modeWords().value(i)); });
    column->addWidget(mode);

    auto title = [&](const char* text) {
        headers_ << new PanelSectionHeader(QString::fromUtf8(text), 6, 12, content);
        column->addWidget(headers_.last());
    };
    title("FUNCTION");
    functionSlot_ = new QWidget(content);
    auto* function = new QVBoxLayout(functionSlot_);
    function->setContentsMargins(0, 0, 0, 0);
    function->setSpacing(0);
    // The trigger block gets no wrapper, so modeContent_[0] stays null and showMode reaches this
    // section through slots_.
    function->addWidget(makeSlot(parts, PanelSlot::TriggerBlock, functionSlot_));
    const struct {
        PanelSlot slot;
        double spacing;
        bool card;
    } modes[] = {
        {PanelSlot::ControlContent, 6, false},
        {PanelSlot::MonitorContent, 8, false},
        {PanelSlot::WorkspaceContent, 10, false},
        {PanelSlot::TrackpadContent, 14, true},
    };
    for (size_t i = 0; i < std::size(modes); ++i) {
        auto* box = new PanelModeContent(makeSlot(parts, modes[i].slot, functionSlot_), modes[i].spacing, modes[i].card,
                                         functionSlot_);
        // The rows follow modeWords without its first word, hence the shift by one: row 0,
        // ControlContent, lands at 1, the position of CONTROL, and row 3 at 4, that of TRACKPAD.
        modeContent_[i + 1] = box;
        function->addWidget(box);
    }
    column->addWidget(functionSlot_);

    title("ICON DESIGN");
    column->addWidget(makeSlot(parts, PanelSlot::IconDesign, content));
    title("COLOR & STYLE");
    column->addWidget(makeSlot(parts, PanelSlot::ColorStyle, content));
    column->addWidget(makeSlot(parts, PanelSlot::Debounce, content));
    column->addStretch(1);
    scroll_->setWidget(content);
}

// No factory and a factory that returns null both end in a placeholder, so the slot's entry is
// never null and showMode can use it unchecked.
QWidget* ButtonAssignPanel::makeSlot(PanelParts& parts, PanelSlot slot, QWidget* parent)
{
    QWidget* section = nullptr;
    if (const PanelSectionFactory& make = parts.section(slot))
        section = make(context_, parent);
    if (!section)
        section = new PanelSlotPlaceholder(panelSlotName(slot), parent);
    slots_[size_t(slot)] = section;
    return section;
}

// The mode's position in modeWords decides what is visible. CONTROL gives 1: the trigger block
// hides, modeContent_[1] shows and Debounce stays. MONITOR gives 2, which hides Debounce as well.
// An unknown word gives -1 and hides all of them.
void ButtonAssignPanel::showMode()
{
    const QString mode = model_.selectedMode();
    const int index = ButtonAssignPanelModel::modeWords().indexOf(mode);
    modeTabs_->setCurrentIndex(index);
    slots_[size_t(PanelSlot::TriggerBlock)]->setVisible(index == 0);
    for (int i = 1; i < int(modeContent_.size()); ++i)
        modeContent_[size_t(i)]->setVisible(index == i);
    slots_[size_t(PanelSlot::Debounce)]->setVisible(index == 0 || index == 1);
    // Hiding a child that was never shown leaves its box's cached size as it was.
    functionSlot_->layout()->invalidate();
    // Tells the enclosing column that the slot's size hint has changed, so the sections below move
    // up or down.
    functionSlot_->updateGeometry();
}

void ButtonAssignPanel::showHeader()
{
    // The index counts from 0 and the label from 1: index 0 reads PAD 1.
    padButton_->setText(QStringLiteral("PAD ") + QString::number(model_.binding().index + 1));
}

void ButtonAssignPanel::layOutBands()
{
    const PanelLayout l = panelLayout();
    padButton_->setGeometry(l.padButton.toRect());
    // toAlignedRect grows outward to whole pixels, so no fraction of the band is cut off: a top of
    // 40.4 becomes 40 and a bottom of 740.7 becomes 741.
    scroll_->setGeometry(l.scrollBand.toAlignedRect());
    for (size_t i = 0; i < footer_.size(); ++i)
        footer_[i]->setGeometry(l.footerButtons[qsizetype(i)].toRect());
    scheduleAnchorRefresh();
}

void ButtonAssignPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutBands();
}

void ButtonAssignPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    scheduleAnchorRefresh();
    // A spontaneous show comes from the window system, such as a restored window. It refreshes the
    // anchors but does not start the panel's appearance work again.
    if (!event->spontaneous())
        model_.panelAppeared();
}

void ButtonAssignPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    drawPanelDivider(p, panelLayout().footerDivider, withOpacity(Qt::white, 0.1));
}

// Adds a reader without replacing an earlier one for the same anchor; if both controls are
// visible, the one registered last wins. Entries whose control has been deleted are dropped on the
// way, and a null control is ignored.
void ButtonAssignPanel::trackAnchor(QWidget* control, PanelAnchor anchor)
{
    if (!control)
        return;
    anchorReaders_.removeAll(nullptr);
    anchorReaders_ << new PanelAnchorReader(*this, control, anchor);
    scheduleAnchorRefresh();
}

void ButtonAssignPanel::setAnchorPoster(Poster poster) { poster_ = std::move(poster); }

// Merges a burst of requests into one step: when a resize moves ten controls, the first event
// posts and the others find the flag set. The flag falls only in refreshAnchors, so a custom
// poster has to run the step it is given, or no later refresh is posted.
void ButtonAssignPanel::scheduleAnchorRefresh()
{
    // Hidden controls keep their anchors; showing the panel asks again.
    if (anchorRefreshPending_ || !isVisible())
        return;
    anchorRefreshPending_ = true;
    // Never inside the layout pass that measured the frames.
    auto step = [self = QPointer<ButtonAssignPanel>(this)] {
        if (self)
            self->refreshAnchors();
    };
    if (poster_)
        poster_(std::move(step));
    else
        QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
}

void ButtonAssignPanel::refreshAnchors()
{
    // Cleared before the readers run, so a move caused by the new anchors can post another
    // refresh.
    anchorRefreshPending_ = false;
    for (const QPointer<PanelAnchorReader>& reader : std::as_const(anchorReaders_))
        if (reader)
            reader->refresh();
}

// Walks up from the focus widget because the keyboard may be held by a child inside a text widget.
// The first text widget found decides: a read-only one gives false without looking further up.
bool ButtonAssignPanel::holdsTextInput(QWidget* focus) const
{
    if (!focus || !isAncestorOf(focus))
        return false;
    for (QWidget* w = focus; w && w != this; w = w->parentWidget()) {
        if (auto* line = qobject_cast<QLineEdit*>(w))
            return !line->isReadOnly();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            return !plain->isReadOnly();
        if (auto* rich = qobject_cast<QTextEdit*>(w))
            return !rich->isReadOnly();
    }
    return false;
}

// Ties the two sides together without a loop: the model ignores an equal value, and the field is
// touched only when it differs from the model. A loss of focus clears the model only while it
// still names this field, so a late report cannot erase the field that took over.
void ButtonAssignPanel::bindFocus(controls::TextField* field, FocusableField which)
{
    connect(field, &controls::TextField::focusChanged, this, [this, which](bool focused) {
        if (focused)
            model_.setFocusedField(which);
        else if (model_.focusedField() == which)
            model_.setFocusedField(std::nullopt);
    });
    connect(&model_, &ButtonAssignPanelModel::focusedFieldChanged, field, [this, field, which] {
        if (field->isFocused() != (model_.focusedField() == which))
            field->setFocused(model_.focusedField() == which);
    });
}

QWidget* makeButtonAssignPanel(const AssignPanelContext& context, QWidget* parent)
{
    // Created without a parent, since the panel's constructor needs a finished model and the panel
    // does not exist yet.
    auto* model = new ButtonAssignPanelModel(context.model, context.configManager, context.hostManager);
    auto* panel = new ButtonAssignPanel(*model, parent);
    // The last child: it goes after the sections that use it.
    model->setParent(panel);
    return panel;
}

} // namespace kestrune
