// A preview in its cell: the registered face where the preview puts it, the
// labelled stand-in while no face draws the view, and the zone badge.
#include "paint/MonotonicClock.h"
#include "paint/Ticker.h"
#include "support/ViewProbe.h"
#include "widgets/preview/PreviewPane.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace kestrune;

namespace {

// Fills its rectangle in the widget colour.
class SolidFace : public InputsFace {
public:
    using InputsFace::InputsFace;
    void paint(QPainter& p, const QRectF& rect, FaceContext&) const override { p.fillRect(rect, in_.themeColor); }
};

struct Pane {
    paint::SteppedClock clock;
    paint::Ticker ticker {clock};
    FaceRegistry registry;
    paint::LayerCache cache;
    PreviewPane pane {[] {}, ticker, registry, cache};

    Pane()
    {
        FaceEntry e;
        e.name = views::SystemMonitorWidget;
        e.family = "test";
        e.make = faceFactory<SolidFace>();
        registry.add(std::move(e));
    }
    QImage draw(const PreviewSpec& spec, QSize size = {100, 100})
    {
        pane.setSpec(spec);
        QImage img(size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        QPainter p(&img);
        pane.paint(p, QRectF(QPointF(0, 0), size));
        return img;
    }
};

PreviewSpec specOf(const QString& url, QColor colour = Qt::red)
{
    ButtonConfig pad;
    pad.page = 1;
    pad.actionURL = url;
    PreviewSpec s = *cellPreview(pad);
    s.inputs.themeColor = colour;
    return s;
}

} // namespace

TEST(PreviewPane, RegisteredFacesFillWhereTheSpecSays)
{
    Pane t;
    const QImage inset = t.draw(specOf("sys://monitor/cpu?format=ring"));
    EXPECT_FALSE(t.pane.lastPaintWasStandIn());
    EXPECT_EQ(inset.pixelColor(2, 50), QColor(Qt::black)) << "inset by 4 points";
    EXPECT_EQ(inset.pixelColor(5, 50), QColor(Qt::red));
    EXPECT_EQ(inset.pixelColor(95, 95), QColor(Qt::red));
    EXPECT_EQ(inset.pixelColor(97, 97), QColor(Qt::black));

    const QImage edge = t.draw(specOf("sys://monitor/cpu?format=tachometer", Qt::green));
    EXPECT_EQ(edge.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(edge.pixelColor(99, 99), QColor(Qt::green));

    PreviewSpec scaled = specOf("sys://monitor/cpu?format=tachometer", Qt::blue);
    scaled.scale = 0.95;
    const QImage small = t.draw(scaled);
    EXPECT_EQ(small.pixelColor(1, 50), QColor(Qt::black)) << "scaled about the centre";
    EXPECT_EQ(small.pixelColor(4, 50), QColor(Qt::blue));
    EXPECT_EQ(previewFaceRect(scaled, QRectF(0, 0, 100, 100)), QRectF(2.5, 2.5, 95, 95));
}

TEST(PreviewPane, AViewWithoutAFaceDrawsItsStandInAndAsksForNoFrames)
{
    Pane t;
    const QImage img = t.draw(specOf("sys://volume?type=rotary_dj", QColor(0, 200, 255)));
    EXPECT_TRUE(t.pane.lastPaintWasStandIn());
    EXPECT_TRUE(test::anyPixelNear(img, QRectF(10, 20, 80, 60), QColor(0, 200, 255), 60))
        << "the view's name is written in the widget colour";
    EXPECT_FALSE(t.ticker.isScheduled());
    t.pane.setSpec(std::nullopt);
    const QImage none = t.draw(specOf("sys://monitor/cpu"));
    EXPECT_FALSE(t.pane.lastPaintWasStandIn()) << "after a change of spec the face is back";
}

TEST(PreviewPane, TheZoneBadgeSitsBottomTrailing)
{
    Pane t;
    PreviewSpec s = specOf("sys://monitor/cpu?format=tachometer", Qt::black);
    s.badge = ZoneBadge {"TYO", Qt::white};
    const QImage img = t.draw(s, {120, 120});
    EXPECT_TRUE(test::anyPixelNear(img, QRectF(90, 100, 26, 16), Qt::white, 60));
    EXPECT_FALSE(test::anyPixelNear(img, QRectF(0, 0, 120, 95), Qt::white, 60));
    EXPECT_FALSE(test::anyPixelNear(img, QRectF(116, 0, 4, 120), Qt::white, 60)) << "4 points of padding";
}
