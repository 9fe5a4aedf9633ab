/*
 * Shows the state of the PAD's layout file and offers the capture and clear actions. The
 * constructor builds the widgets once; refresh() then fills them from a new reading of the file.
 * It runs at the end of construction, on show, when the capture revision changes and when the
 * draft turns to another PAD. The buttons only call the editor, whose revision bump leads back to
 * refresh(). shown_ and shownPath_ hold the last reading and its path, which serve to skip
 * needless work and to name the file to clear.
 */
#include "panel/WorkspaceSection.h"

#include "panel/ButtonAssignPanelModel.h"
#include "panel/PanelLayout.h"

#include "core/CFormat.h"
#include "paint/Fonts.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "widgets/controls/ControlPalette.h"
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/TextArea.h"
#include "widgets/controls/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace kestrune {

using namespace controls;
using paint::FontDesign;
using paint::FontWeight;
using paint::withOpacity;

namespace {

// Used for the window list alone; the dot and the status text take the palette's green.
QColor listGreen() { return QColor::fromRgbF(0.1f, 1.0f, 0.3f); }
QColor systemGreen() { return paint::palette::green(); }
QColor systemRed() { return paint::palette::red(); }

// The green or red circle of the status row.
class StatusDot : public QWidget {
public:
    explicit StatusDot(QWidget* parent)
        : QWidget(parent)
    {
        // The square size is what makes the ellipse below a circle.
        setFixedSize(6, 6);
    }
    void setColor(const QColor& c)
    {
        color_ = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawEllipse(QRectF(rect()));
    }

private:
    // Invalid until setColor is called; the section's constructor ends in refresh(), which sets it
    // before the first paint.
    QColor color_;
};

TextLabel* wrappedText(const char* text, const QColor& color, QWidget* parent)
{
    auto* label = new TextLabel(QString::fromUtf8(text), paint::font(FontDesign::Default, 10), color, parent);
    label->setWrapped(true);
    // The expanding width gives the wrapped text the whole column to break its lines in.
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return label;
}

} // namespace

WorkspaceSection::WorkspaceSection(PanelPartContext& context, QWidget* parent)
    : QWidget(parent)
    , model_(context.model)
    , editor_(context.model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);
    column->addWidget(wrappedText("Saves the current layout of all open windows to this button.",
                                  ControlPalette::grey(), this));
    column->addWidget(wrappedText("*Note: Due to OS limits, window overlap order and closed/unsaved documents cannot "
                                  "be reproduced. Focuses on restoring active app window frames.",
                                  withOpacity(PanelStyle::accentRed(), 0.9), this));

    const QFont buttonFont = paint::font(FontDesign::Default, 11, FontWeight::Bold);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    FlatButton::Style captureStyle = FlatButton::Style::filled(PanelStyle::accentRed(), Qt::white);
    captureStyle.border = PanelStyle::defaultBorderColor();
    captureStyle.font = buttonFont;
    captureStyle.padding = {8, 8, 8, 8};
    capture_ = new FlatButton(QStringLiteral("Capture Current Workspace"), captureStyle, this);
    capture_->setSymbol(QStringLiteral("camera.viewfinder"));
    capture_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FlatButton::Style clearStyle = FlatButton::Style::filled(withOpacity(systemRed(), 0.35), Qt::white);
    clearStyle.border = withOpacity(systemRed(), 0.6);
    clearStyle.font = buttonFont;
    clearStyle.padding = {10, 8, 10, 8};
    clear_ = new FlatButton(QStringLiteral("Clear Capture"), clearStyle, this);
    clear_->setSymbol(QStringLiteral("trash"));
    // The stretch hands this button the spare width, so it fills the row whenever refresh() hides
    // "Clear Capture".
    actions->addWidget(capture_, 1);
    actions->addWidget(clear_);
    column->addLayout(actions);

    auto* statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(0, 4, 0, 0);
    statusRow->setSpacing(8);
    auto* indicator = new QHBoxLayout;
    indicator->setSpacing(4);
    auto* dot = new StatusDot(this);
    dot_ = dot;
    // The empty text and the red are only a start; refresh() sets both from the file.
    status_ = new TextLabel(QString(), paint::font(FontDesign::Monospaced, 10, FontWeight::Bold), systemRed(), this);
    indicator->addWidget(dot_, 0, Qt::AlignVCenter);
    indicator->addWidget(status_);
    statusRow->addLayout(indicator);
    time_ = new TextLabel(QString(), paint::font(FontDesign::Monospaced, 10), ControlPalette::grey(), this);
    statusRow->addWidget(time_);
    statusRow->addStretch(1);
    column->addLayout(statusRow);

    auto* listColumn = new QVBoxLayout;
    listColumn->setContentsMargins(0, 4, 0, 0);
    listColumn->setSpacing(4);
    listColumn->addWidget(new TextLabel(QStringLiteral("CAPTURED APPLICATIONS & WINDOWS"),
                                        paint::font(FontDesign::Monospaced, 9, FontWeight::Bold),
                                        ControlPalette::grey(), this));
    TextArea::Style listStyle;
    listStyle.fill = withOpacity(Qt::black, 0.5);
    listStyle.border = withOpacity(Qt::white, 0.12);
    listStyle.borderWidth = 1;
    listStyle.cornerRadius = 6;
    listStyle.padding = {8, 8, 8, 8};
    listStyle.font = paint::font(FontDesign::Monospaced, 10);
    listStyle.textColor = ControlPalette::grey();
    auto* box = new TextArea(listStyle, this);
    box->setFixedHeight(90);
    list_ = box->editor();
    list_->setReadOnly(true);
    // Read-only text can still be selected with mouse or keyboard, so the list can be copied.
    list_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    listColumn->addWidget(box);
    column->addLayout(listColumn);

    connect(capture_, &FlatButton::clicked, &editor_, &WorkspaceEditorModel::captureWorkspace);
    // Clears the file whose state is on screen, by the path of the last refresh, rather than
    // working out a path at the click.
    connect(clear_, &FlatButton::clicked, this, [this] { editor_.clearWorkspaceCapture(shownPath_); });
    connect(&editor_, &WorkspaceEditorModel::capturingChanged, this,
            [this] { capture_->setEnabled(!editor_.isCapturing()); });
    // Another PAD's file; edits of the same PAD change nothing here.
    connect(&model_, &ButtonAssignPanelModel::draftChanged, this, [this] {
        // The signal comes with edits of the draft, and refresh() reads from disk, so the paths
        // are compared first.
        if (workspaceLayoutPath(model_.binding().id()) != shownPath_)
            refresh();
    });
    // Covers what the path test above lets pass: the same PAD, whose file was written or removed.
    connect(&model_, &ButtonAssignPanelModel::workspaceCaptureRevisionChanged, this, &WorkspaceSection::refresh);
    // The signals report changes only, so the first state has to be fetched here.
    refresh();
}

void WorkspaceSection::refresh()
{
    const QString padId = model_.binding().id();
    const WorkspaceCaptureStatus status = WorkspaceCaptureStatus::read(padId);
    // Must be compared before shown_ is overwritten. The existence counts as well because it sets
    // the list's colour: a missing file and an undecodable one share the text "No windows captured
    // yet." and the count 0, but are drawn differently.
    const bool sameList = status.summary == shown_.summary && status.exists == shown_.exists;
    shown_ = status;
    // Made from the same id as the reading, so that the path, the status and the target of "Clear
    // Capture" belong together.
    shownPath_ = workspaceLayoutPath(padId);
    clear_->setVisible(status.exists);
    const QColor colour = status.exists ? systemGreen() : systemRed();
    // The constructor puts a StatusDot into dot_, which is what makes this static cast valid;
    // another widget there would break it.
    static_cast<StatusDot*>(dot_)->setColor(colour);
    status_->setColor(colour);
    // The cast matches the width that "%lld" reads, as count is an int. A file that exists but
    // yields no records shows as "Captured (0 windows)".
    status_->setText(status.exists ? cFormat("Captured (%lld windows)", (long long)status.summary.count)
                                   : QStringLiteral("Not Captured"));
    time_->setVisible(status.modified.has_value());
    if (status.modified)
        time_->setText(QStringLiteral("• Last: ") + captureTimeText(*status.modified));
    // An unchanged list is left alone, which keeps the reader's selection and scroll position. The
    // dot, status and time above are already updated by then, so a new capture of the same windows
    // still shows its new time. An empty box is filled in any case.
    if (sameList && !list_->toPlainText().isEmpty())
        return;
    QPalette pal = list_->palette();
    // Both groups are set so that the text keeps its colour when the window loses focus.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        pal.setColor(g, QPalette::Text, status.exists ? listGreen() : withOpacity(ControlPalette::grey(), 0.6));
    list_->setPalette(pal);
    // This replaces the whole document, its block formats included, so the spacing below has to be
    // applied after each fill.
    list_->setPlainText(status.summary.text);
    // Three points between lines.
    QTextCursor cursor(list_->document());
    // A cursor of its own selects the text, so nothing appears selected in the box. The merge sets
    // the line distance on the blocks and leaves their other properties as they are.
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(3, QTextBlockFormat::LineDistanceHeight);
    cursor.mergeBlockFormat(format);
}

void WorkspaceSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The file may have changed while the section was hidden without a signal to tell of it, so it
    // is read again on each show.
    refresh();
}

void WorkspaceSection::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the one-pixel outline inside the widget: at a width of 100 the
    // path runs from 0.5 to 99.5 and the stroke covers 0 to 100. On the bare edge, its outer half
    // would be clipped.
    const QPainterPath shape = paint::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8);
    p.fillPath(shape, withOpacity(Qt::white, 0.04));
    p.strokePath(shape, paint::makePen(withOpacity(Qt::white, 0.08), 1));
}

QWidget* makeWorkspaceSection(PanelPartContext& context, QWidget* parent) { return new WorkspaceSection(context, parent); }

} // namespace kestrune
