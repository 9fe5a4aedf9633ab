#pragma once
#include "DraftFixture.h"
#include "paint/TextLayout.h"
#include "pickers/DrawerColumns.h"
#include "support/ViewProbe.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <QWidget>

namespace kestrune::test {

// The panel's overlay layer as a drawer sees it: a plain white area of the
// panel's size, so what the drawer draws over it can be told apart.
class LayerStandIn : public QWidget {
public:
    explicit LayerStandIn(QSize size = {365, 700})
    {
        resize(size);
        setAttribute(Qt::WA_DontShowOnScreen);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::white); }
};

inline const QColor accentRed() { return QColor(255, 45, 85); }

// A settings bar keeps every item inside its drawer's content, none over
// another, and every caption whole: at most shrunk to the kit's floor.
inline void expectBarWhole(const DrawerSettingsBar& bar, const QRect& content, const QFont& captionFont)
{
    const std::vector<QRectF>& rects = bar.itemRects();
    ASSERT_EQ(rects.size(), bar.items().size());
    for (size_t i = 0; i < rects.size(); ++i) {
        const DrawerBarItem& item = bar.items()[i];
        const QRectF r = rects[i].translated(bar.pos());
        EXPECT_TRUE(QRectF(content).contains(r)) << i << ": " << r.x() << "+" << r.width();
        if (item.kind == DrawerBarItem::Kind::Caption)
            EXPECT_GE(r.width() + 0.5, paint::labelMinimumScale * paint::textWidth(captionFont, item.caption))
                << item.caption.toStdString();
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(rects[i].intersects(rects[j])) << i << " over " << j;
    }
}

// Layered colours as the drawer composes them over the white layer.
inline QColor drawerFill() { return blend(Qt::white, Qt::black, 0.85); }
inline QColor categoryColumnFill() { return blend(drawerFill(), Qt::black, 0.2); }

// A point of a row of a list, in the layer: inside the row, left of its
// text, vertically centred.
template <typename List>
QPointF rowPoint(const List& list, QWidget& layer, int row)
{
    const QRectF r = list.rowRects(list.width())[size_t(row)];
    return QPointF(list.mapTo(&layer, QPoint(int(r.left() + 3), int(r.center().y()))));
}

} // namespace kestrune::test
