#pragma once
// A panel on a real store, with the parts a test registers (none by
// default), drawn over the editor column's fill.
#include "panel/PanelTestSupport.h"

#include "panel/ButtonAssignPanel.h"
#include "panel/PanelOverlayLayer.h"
#include "support/ViewProbe.h"
#include "support/Wait.h"
#include "widgets/controls/ControlPalette.h"
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/SegmentedControl.h"

#include <QPushButton>
#include <memory>

namespace kestrune::test {

struct PanelViewFixture : PanelFixture {
    ButtonAssignPanel& makePanel(QSize size = {400, 1000})
    {
        panel = std::make_unique<ButtonAssignPanel>(model, nullptr, parts);
        panel->resize(size);
        return *panel;
    }
    // The panel as the editor's column shows it.
    QImage draw()
    {
        QApplication::processEvents();
        QImage img(panel->size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(columnColor());
        panel->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        return img;
    }
    static QColor columnColor() { return controls::ControlPalette::panelBackground(); }
    // A point of a child, in the panel.
    QPointF at(QWidget* child, QPointF local) const { return QPointF(child->mapTo(panel.get(), local.toPoint())); }
    QPointF centreOf(QWidget* child) const { return at(child, QRectF(child->rect()).center()); }
    QRectF tab(int i) const
    {
        const QRectF r = panel->modeTabs()->segmentRect(i);
        return r.translated(at(panel->modeTabs(), {0, 0}));
    }

    PanelParts parts;
    std::unique_ptr<ButtonAssignPanel> panel;
};

class PanelViewTest : public ::testing::Test, protected PanelViewFixture {};

// A section that is only a button, for slots whose section is not under test.
inline PanelSectionFactory buttonSection(const QString& text, int height, QList<QPushButton*>* made = nullptr,
                                         std::optional<PanelAnchor> anchor = std::nullopt)
{
    return [=](PanelPartContext& context, QWidget* parent) {
        auto* b = new QPushButton(text, parent);
        b->setFixedHeight(height);
        if (made)
            *made << b;
        if (anchor)
            context.panel.trackAnchor(b, *anchor);
        return b;
    };
}

} // namespace kestrune::test
