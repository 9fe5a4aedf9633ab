/*
 * Edits a macro script: a record button, a prompt that offers to add a wait after a recording
 * step, the script's text and two help lines. ShortcutCustomUILayout::compute() works out the
 * rectangles from the width, height and state, and sizing, child placement and painting all use
 * it, so they agree. The controls call MacroEditorModel, whose changed signal leads to refresh(),
 * which writes the model's state back into the controls. A new layout is made there only when the
 * prompt or the recording state flips. Showing the widget loads the script, and hiding or
 * destroying it stops a recording.
 */
#include "panel/ShortcutCustomUI.h"

#include "paint/Fonts.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/controls/ControlPalette.h"
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/TextArea.h"
#include "widgets/controls/TextField.h"

#include <QKeyEvent>
#include <QPainter>
#include <QShowEvent>
#include <cmath>

namespace kestrune {

using namespace paint;
using controls::FlatButton;

namespace {

const char* const idleText = "Record Key Input";
const char* const recordingText = "Waiting for key input... (Click again to cancel)";
const char* const promptTitleText = "Add Macro ?";
const char* const holdHelpText = "Hold: (msec) e.g., Cmd + Space (500)";
const char* const turboHelpText = "Turbo: (Strokes/sec / Duration) e.g., Space (d16/3000)";

constexpr double cardInsetX = 16, cardInsetY = 12, cardSpacing = 8, cardRadius = 12, cardLine = 2;
constexpr double rowSpacing = 6, answerSpacing = 12, waitWidth = 60;
constexpr QSizeF noSize {80, 36}, yesSize {100, 36};
// Used twice, by compute() to measure the record button's label and by refresh() to style the
// button; with different values the label would wrap differently from what was measured.
constexpr double recordPaddingX = 4, recordPaddingY = 8, recordSpacing = 4;
constexpr int recordMaxLines = 3;

// Functions instead of static objects, which would be built before ensureFontsLoaded() has run.
QFont recordFont() { return font(FontDesign::Default, 11, FontWeight::Bold); }
QFont titleFont() { return font(FontDesign::Default, 14, FontWeight::Bold); }
QFont bodyFont() { return font(FontDesign::Default, 14); }
QFont captionFont() { return font(FontDesign::Default, 10, FontWeight::Bold); }
QFont subtitleFont() { return font(FontDesign::Default, 10); }
QFont fieldFont() { return font(FontDesign::Default, 13); }
QFont scriptFont() { return font(FontDesign::Monospaced, 11); }

double lineOf(const QFont& f) { return std::ceil(lineHeight(f)); }

// "Yes" above "Add Macro", in the kit's button.
class YesButton : public FlatButton {
public:
    using FlatButton::FlatButton;

protected:
    // The button's own text is empty, so the base class paints the frame and the two lines are
    // added on top, centred as one block. At a height of 36 with lines of 17 and 12 the block
    // starts at 3.5.
    void paintEvent(QPaintEvent* event) override
    {
        FlatButton::paintEvent(event);
        QPainter p(this);
        if (!isEnabled())
            p.setOpacity(controls::ControlPalette::disabledOpacity);
        const QFont top = titleFont(), bottom = subtitleFont();
        const double h1 = lineHeight(top), h2 = lineHeight(bottom);
        const double y = (height() - h1 - h2) / 2;
        const QRectF r = rect();
        drawLabel(p, QRectF(r.left(), y, r.width(), h1), QStringLiteral("Yes"),
                  TextStyle::label(top, Qt::white, Qt::AlignCenter));
        drawLabel(p, QRectF(r.left(), y + h1, r.width(), h2), QStringLiteral("Add Macro"),
                  TextStyle::label(bottom, Qt::white, Qt::AlignCenter));
    }
};

} // namespace

// Works from top to bottom with y as the next free position. The height affects the script area
// alone, and without a prompt the prompt's rectangles stay empty. It changes no widget, so it can
// also be asked about sizes the widget does not have.
ShortcutCustomUILayout ShortcutCustomUILayout::compute(double width, bool prompt, double height, bool recording)
{
    ensureFontsLoaded();
    ShortcutCustomUILayout l;
    const double w = std::max(0.0, width - 2 * inset);
    double y = inset;
    // The waiting text is long: it wraps in the button rather than lose its hint.
    const double recordLine = lineOf(recordFont());
    // The symbol before the text is counted as a square one line high, plus the gap after it.
    const double recordText = w - 2 * recordPaddingX - recordLine - recordSpacing;
    const QString label = QString::fromLatin1(recording ? recordingText : idleText);
    const double recordH = std::max(recordLine, std::ceil(labelHeight(label, TextStyle::label(recordFont()),
                                                                      recordText, recordMaxLines)));
    l.recordButton = QRectF(inset, y, w, recordH + 2 * recordPaddingY);
    y = l.recordButton.bottom() + spacing;

    if (prompt) {
        const double titleH = lineOf(titleFont());
        // The 8 is the field's vertical padding, 4 above and 4 below, as set in the constructor.
        const double fieldH = lineOf(fieldFont()) + 8;
        const double rowH = std::max(lineOf(bodyFont()), fieldH);
        const double waitW = std::ceil(textWidth(bodyFont(), QStringLiteral("Wait")));
        const double msecW = std::ceil(textWidth(bodyFont(), QStringLiteral("msec")));
        const double answersW = noSize.width() + answerSpacing + yesSize.width();
        // The widest of the title, the wait row and the answers side by side, which take 80 + 12 +
        // 100 = 192.
        const double innerW = std::max({std::ceil(textWidth(titleFont(), QString::fromLatin1(promptTitleText))),
                                        waitW + rowSpacing + waitWidth + rowSpacing + msecW, answersW});
        // The card is as wide as its contents need but no wider than the column. With w at 160 the
        // room inside is 160 - 32 = 128, less than the 192 of the answers, so they are stacked;
        // from 224 upwards they fit in a row.
        const double cardW = std::min(w, innerW + 2 * cardInsetX);
        const double room = std::max(0.0, cardW - 2 * cardInsetX);
        // The answers stand side by side where they fit, else one above the
        // other; the field gives way before the captions beside it.
        const bool stacked = answersW > room;
        // With a room of 128 and captions of 30 and 35, the field gets 128 - 30 - 35 - 12 = 51 of
        // its usual 60. It shrinks to 0 at the least.
        const double fieldW = std::clamp(room - waitW - msecW - 2 * rowSpacing, 0.0, waitWidth);
        const double rowW = waitW + rowSpacing + fieldW + rowSpacing + msecW;
        const double answersH = stacked ? noSize.height() + cardSpacing + yesSize.height() : yesSize.height();
        // Adds up the steps that cy takes below, including the extra 4 after the wait row; a gap
        // changed in one place must be changed in the other.
        const double cardH = cardInsetY + titleH + cardSpacing + rowH + 4 + cardSpacing + answersH + cardInsetY;
        l.promptCard = QRectF(inset + (w - cardW) / 2, y, cardW, cardH);
        const double cx = l.promptCard.center().x();
        double cy = y + cardInsetY;
        l.promptTitle = QRectF(l.promptCard.left() + cardInsetX, cy, room, titleH);
        cy += titleH + cardSpacing;
        double x = cx - rowW / 2;
        l.waitLabel = QRectF(x, cy, waitW, rowH);
        x += waitW + rowSpacing;
        l.waitField = QRectF(x, cy + (rowH - fieldH) / 2, fieldW, fieldH);
        x += fieldW + rowSpacing;
        l.msecLabel = QRectF(x, cy, msecW, rowH);
        cy += rowH + 4 + cardSpacing;
        if (stacked) {
            // Stacked answers also narrow to the room, so they stay within the card's insets.
            const QSizeF no(std::min(noSize.width(), room), noSize.height());
            const QSizeF yes(std::min(yesSize.width(), room), yesSize.height());
            l.noButton = QRectF(QPointF(cx - no.width() / 2, cy), no);
            l.yesButton = QRectF(QPointF(cx - yes.width() / 2, cy + no.height() + cardSpacing), yes);
        } else {
            x = cx - answersW / 2;
            l.noButton = QRectF(QPointF(x, cy), noSize);
            l.yesButton = QRectF(QPointF(x + noSize.width() + answerSpacing, cy), yesSize);
        }
        y = l.promptCard.bottom() + spacing;
    }

    const double captionH = lineOf(captionFont());
    const double trashSide = lineOf(subtitleFont());
    const double headerH = std::max(captionH, trashSide);
    const double titleW = std::ceil(textWidth(captionFont(), QStringLiteral("SCRIPT")));
    l.scriptTitle = QRectF(inset, y, titleW, headerH);
    // Set against the right edge; the extra 4 is the trash button's side padding of 2 and 2.
    l.trashButton = QRectF(inset + w - trashSide - 4, y, trashSide + 4, headerH);
    y += headerH + 2;
    // The help lines wrap: their examples are what they are there for.
    const TextStyle help(captionFont());
    // Without a painter drawWrapped() only measures and returns the height. paintEvent() repeats
    // the call with the same width and style, so the text fills the rectangle reserved here.
    const double holdH = std::ceil(drawWrapped(nullptr, QRectF(0, 0, w, 0), QString::fromLatin1(holdHelpText), help, 0));
    const double turboH =
        std::ceil(drawWrapped(nullptr, QRectF(0, 0, w, 0), QString::fromLatin1(turboHelpText), help, 0));
    // The gaps must match the steps of y below: 2 + 2 above the first help line and 2 between the
    // two.
    const double helpBlock = 2 + 2 + holdH + 2 + turboH;
    const double room = height - inset - helpBlock - y;
    // The script takes the height left over by the rest, but not less than its minimum. A height
    // of 0 makes the room negative, so the minimum applies and l.height becomes the least height
    // that holds everything.
    const double scriptH = std::max(minimumScriptHeight, std::floor(room));
    l.scriptArea = QRectF(inset, y, w, scriptH);
    y += scriptH + 2 + 2;
    l.holdHelp = QRectF(inset, y, w, holdH);
    y += holdH + 2;
    l.turboHelp = QRectF(inset, y, w, turboH);
    l.height = std::ceil(l.turboHelp.bottom() + inset);
    return l;
}

// model_ is built from the member inputs_, because the argument has already been moved from;
// inputs_ therefore has to be initialised first.
ShortcutCustomUI::ShortcutCustomUI(Inputs inputs, QWidget* parent, GlobalMacroRecorder& recorder)
    : QWidget(parent)
    , inputs_(std::move(inputs))
    , model_({inputs_.binding, inputs_.writeBinding, inputs_.applyDraft, inputs_.statusMessage}, recorder)
{
    ensureFontsLoaded();
    model_.setRecordingOwner(this);
    // Lets a click give this widget the focus, without which keyPressEvent() would get just the
    // keys its children pass on.
    setFocusPolicy(Qt::ClickFocus);

    record_ = new FlatButton(QString(), FlatButton::Style::filled(Qt::transparent), this);
    connect(record_, &FlatButton::clicked, &model_, &MacroEditorModel::toggleRecording);

    controls::TextField::Style field = controls::TextField::Style::plain();
    field.fill = Qt::black;
    field.border = palette::yellow();
    field.borderWidth = 2;
    field.cornerRadius = 6;
    field.padding = {8, 4, 8, 4};
    field.font = fieldFont();
    field.alignment = Qt::AlignRight | Qt::AlignVCenter;
    field.focusRing = Qt::transparent;
    wait_ = new controls::TextField(field, this);
    wait_->setPlaceholderText(QString::fromLatin1(MacroEditorModel::defaultWait));
    // Set before the signal is connected, so the initial text is not sent back to the model as an
    // edit.
    wait_->setText(model_.waitTimeStr());
    connect(wait_, &controls::TextField::textChanged, &model_, &MacroEditorModel::setWaitTimeStr);
    connect(wait_, &controls::TextField::returnPressed, &model_, &MacroEditorModel::addWaitAndContinue);

    FlatButton::Style answer = FlatButton::Style::filled(palette::gray());
    answer.border = palette::yellow();
    answer.borderWidth = 2;
    answer.cornerRadius = 8;
    answer.font = titleFont();
    answer.padding = {0, 0, 0, 0};
    no_ = new FlatButton(QStringLiteral("NO"), answer, this);
    connect(no_, &FlatButton::clicked, &model_, &MacroEditorModel::dismissMacroChoice);
    // Both answers share one style and differ in the fill.
    answer.fill = palette::red();
    yes_ = new YesButton(QString(), answer, this);
    connect(yes_, &FlatButton::clicked, &model_, &MacroEditorModel::addWaitAndContinue);

    FlatButton::Style trash = FlatButton::Style::text(palette::red());
    trash.font = subtitleFont();
    trash.padding = {2, 0, 2, 0};
    trash_ = new FlatButton(QString(), trash, this);
    trash_->setSymbol(QStringLiteral("trash"));
    connect(trash_, &FlatButton::clicked, &model_, &MacroEditorModel::clearScript);

    controls::TextArea::Style area;
    area.fill = rgb(0, 0, 0, 0.4);
    area.border = withOpacity(palette::red(), 0.5);
    area.borderWidth = 1;
    area.cornerRadius = 4;
    area.font = scriptFont();
    area.textColor = palette::green();
    script_ = new controls::TextArea(area, this);
    connect(script_, &controls::TextArea::textChanged, &model_, &MacroEditorModel::setMacroScript);

    // refresh() changes their visibility only when the prompt or recording state flips, so they
    // have to start hidden.
    for (QWidget* w : {static_cast<QWidget*>(wait_), static_cast<QWidget*>(no_), static_cast<QWidget*>(yes_)})
        w->hide();
    connect(&model_, &MacroEditorModel::changed, this, &ShortcutCustomUI::refresh);
    connect(&model_, &MacroEditorModel::triggerSaveMacroChanged, this, &ShortcutCustomUI::triggerSaveMacroChanged);
    refresh();
}

// The recorder is passed in from outside and may live on, so a recording under way is ended while
// model_ still exists.
ShortcutCustomUI::~ShortcutCustomUI() { model_.stopRecording(); }

// Takes the prompt state last applied by refresh(), not the model's, so painting and geometry
// match the children that are visible. heightForWidth() asks the model, and refresh() brings the
// two together before it calls updateGeometry().
ShortcutCustomUILayout ShortcutCustomUI::currentLayout() const
{
    return ShortcutCustomUILayout::compute(width(), promptShown_, height(), model_.isRecording());
}

int ShortcutCustomUI::heightForWidth(int width) const
{
    // A height of 0 asks for the least height. The result is already rounded up, so the cast loses
    // nothing.
    return int(ShortcutCustomUILayout::compute(width, model_.isWaitingForMacroChoice(), 0, model_.isRecording()).height);
}

QSize ShortcutCustomUI::sizeHint() const { return {320, heightForWidth(320)}; }

// The CONTROL drawer's column is narrower than the prompt's answers side by side.
QSize ShortcutCustomUI::minimumSizeHint() const { return {160, heightForWidth(160)}; }

void ShortcutCustomUI::refresh()
{
    const bool recording = model_.isRecording();
    FlatButton::Style s = record_->buttonStyle();
    s.font = recordFont();
    s.padding = {recordPaddingX, recordPaddingY, recordPaddingX, recordPaddingY};
    s.spacing = recordSpacing;
    s.maxLines = recordMaxLines;
    s.cornerRadius = 4;
    s.fill = recording ? withOpacity(palette::red(), 0.3) : withOpacity(inputs_.accentRed, 0.8);
    s.border = recording ? palette::red() : QColor(Qt::transparent);
    s.borderWidth = 1;
    s.foreground = Qt::white;
    s.symbolColor = recording ? palette::red() : QColor(Qt::white);
    record_->setButtonStyle(s);
    record_->setSymbol(recording ? QStringLiteral("stop.circle.fill") : QStringLiteral("record.circle"));
    record_->setText(QString::fromLatin1(recording ? recordingText : idleText));

    script_->setText(model_.macroScript());
    // After typing in the field the two texts can already be equal, and the field is then not
    // written again.
    if (wait_->text() != model_.waitTimeStr())
        wait_->setText(model_.waitTimeStr());
    yes_->setEnabled(model_.isWaitAccepted());

    const bool prompt = model_.isWaitingForMacroChoice();
    // Recording counts too: its longer label may wrap to more lines and push down what lies below.
    if (prompt != promptShown_ || recording != recordingShown_) {
        promptShown_ = prompt;
        recordingShown_ = recording;
        for (QWidget* w : {static_cast<QWidget*>(wait_), static_cast<QWidget*>(no_), static_cast<QWidget*>(yes_)})
            w->setVisible(prompt);
        // Tells the parent's layout that the wanted height has changed. The children are placed at
        // once as well, since a resize may not follow.
        updateGeometry();
        layOut();
    }
    update();
}

void ShortcutCustomUI::layOut()
{
    const ShortcutCustomUILayout l = currentLayout();
    record_->setGeometry(l.recordButton.toRect());
    wait_->setGeometry(l.waitField.toRect());
    no_->setGeometry(l.noButton.toRect());
    yes_->setGeometry(l.yesButton.toRect());
    trash_->setGeometry(l.trashButton.toRect());
    script_->setGeometry(l.scriptArea.toRect());
}

// Paints what no child widget covers: the card, its captions and the texts around the script.
void ShortcutCustomUI::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ShortcutCustomUILayout l = currentLayout();
    if (promptShown_) {
        // Moved in by half the line width, so the outline of 2 stays inside the card's rectangle.
        const QPainterPath card = continuousRoundedRect(
            l.promptCard.adjusted(cardLine / 2, cardLine / 2, -cardLine / 2, -cardLine / 2), cardRadius);
        p.fillPath(card, Qt::black);
        p.strokePath(card, makePen(palette::yellow(), cardLine));
        drawLabel(p, l.promptTitle, QString::fromLatin1(promptTitleText),
                  TextStyle::label(titleFont(), Qt::white, Qt::AlignCenter));
        drawLabel(p, l.waitLabel, QStringLiteral("Wait"), TextStyle::label(bodyFont(), Qt::white));
        drawLabel(p, l.msecLabel, QStringLiteral("msec"), TextStyle::label(bodyFont(), Qt::white));
    }
    const QColor caption = palette::gray();
    drawLine(p, l.scriptTitle, QStringLiteral("SCRIPT"), {captionFont(), caption});
    drawWrapped(&p, l.holdHelp, QString::fromLatin1(holdHelpText), {captionFont(), caption}, 0);
    drawWrapped(&p, l.turboHelp, QString::fromLatin1(turboHelpText), {captionFont(), caption}, 0);
}

void ShortcutCustomUI::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void ShortcutCustomUI::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window returns; those do
    // not load the script again over the one being edited.
    if (!event->spontaneous())
        model_.loadScriptFromURL();
}

void ShortcutCustomUI::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // For the same reason minimising the window leaves a recording running, while hiding the
    // widget from the program ends it.
    if (!event->spontaneous())
        model_.stopRecording();
}

// Gets keys pressed while this widget has the focus and those its children leave unhandled. Return
// in the wait field has its own connection to the same model call.
void ShortcutCustomUI::keyPressEvent(QKeyEvent* event)
{
    // The prompt's default answer.
    if (model_.isWaitingForMacroChoice() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        model_.addWaitAndContinue();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kestrune
