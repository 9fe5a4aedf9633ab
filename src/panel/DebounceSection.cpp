/*
 * Shows the draft's debounce and changes it when a chip is clicked. A click goes from the chip row
 * to chipClicked(), which writes the draft through the panel model; draftChanged then brings back
 * refresh() to renew the header and repaint the chips. Neither widget keeps the value, so a change
 * made elsewhere in the draft shows up the same way.
 */
#include "panel/DebounceSection.h"

#include "editor/DebounceBtn.h"
#include "panel/MacroScriptText.h"
#include "panel/PanelSectionWidgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace kestrune {

namespace {
constexpr double chipSpacing = 4;
constexpr int chipCount = int(DebounceBtn::kChoices.size());
} // namespace

// The row of chips: painted values that take a click released where it began.
class DebounceChips : public QWidget {
public:
    explicit DebounceChips(DebounceSection* section)
        : QWidget(section)
        , section_(section)
    {
        setFixedHeight(int(DebounceBtn::kHeight));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }

    // Shares the width equally after taking off the gaps: with eight chips in 300, each is (300 -
    // 28) / 8 = 34 wide and the second starts at 38.
    QRectF chipRect(int i) const
    {
        const double w = (width() - chipSpacing * (chipCount - 1)) / chipCount;
        return QRectF(double(i) * (w + chipSpacing), 0, w, DebounceBtn::kHeight);
    }
    // Gives -1 for a point in a gap or outside the row.
    int chipAt(QPointF p) const
    {
        for (int i = 0; i < chipCount; ++i)
            if (chipRect(i).contains(p))
                return i;
        return -1;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        std::optional<int64_t> value = section_->model_.binding().debounceMs;
        const int64_t min = section_->minimumMs();
        for (int i = 0; i < chipCount; ++i)
            DebounceBtn {DebounceBtn::kChoices[size_t(i)], value, min}.paint(p, chipRect(i));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        pressed_ = e->button() == Qt::LeftButton ? chipAt(e->position()) : -1;
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        const int at = chipAt(e->position());
        // The test for at >= 0 matters: a press and a release that both miss the chips would
        // otherwise match as -1 and -1.
        if (e->button() == Qt::LeftButton && at >= 0 && at == pressed_)
            section_->chipClicked(at);
        pressed_ = -1;
    }

private:
    DebounceSection* section_;
    int pressed_ = -1;
};

DebounceSection::DebounceSection(PanelPartContext& context, QWidget* parent)
    : QWidget(parent)
    , model_(context.model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    header_ = new PanelSectionHeader(headerText(model_.binding()), 6, 12, this);
    column->addWidget(header_);
    chips_ = new DebounceChips(this);
    column->addWidget(chips_);
    connect(&model_, &ButtonAssignPanelModel::draftChanged, this, &DebounceSection::refresh);
}

QString DebounceSection::headerText(const ButtonConfig& pad)
{
    return QString::asprintf("DEBOUNCE: %lld ms", static_cast<long long>(pad.debounceMs.value_or(DebounceBtn::kDefaultMs)));
}

QRectF DebounceSection::chipRect(int index) const
{
    // The cast holds because the constructor puts nothing but a DebounceChips in chips_. The
    // result is moved into the section's coordinates.
    return static_cast<DebounceChips*>(chips_)->chipRect(index).translated(QPointF(chips_->pos()));
}

int64_t DebounceSection::minimumMs() const { return minimumDebounceMs(model_.binding().actionURL); }

void DebounceSection::refresh()
{
    header_->setTitle(headerText(model_.binding()));
    chips_->update();
}

void DebounceSection::chipClicked(int index)
{
    ButtonConfig pad = model_.binding();
    std::optional<int64_t> value = pad.debounceMs;
    // The chip decides from the same minimum that it was painted with. When click() returns false,
    // the draft is not written and no refresh follows.
    if (!DebounceBtn {DebounceBtn::kChoices[size_t(index)], value, minimumMs()}.click())
        return;
    pad.debounceMs = value;
    // The tapped value stays in the draft; the panel's Apply keeps it.
    model_.writeBinding(pad);
}

QWidget* makeDebounceSection(PanelPartContext& context, QWidget* parent)
{
    return new DebounceSection(context, parent);
}

} // namespace kestrune
