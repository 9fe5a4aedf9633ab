// A preview in its cell: the registered face where the preview puts it, the
// labelled stand-in while no face draws the view, and the zone badge.
#include "paint/MonotonicClock.h"
#include "paint/Ticker.h"
#include "support/ViewProbe.h"
#include "widgets/preview/PreviewPane.h"

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <gtest/gtest.h>

using namespace kestrune;

namespace {

// Fills its rectangle in the widget colour.
class SolidFace : public InputsFace {
public:
    using InputsFace::InputsFace;
    // A flat fill makes the layout rectangle readable from single pixels: where the theme colour
    // ends, the face's rectangle ends.
    void paint(QPainter& p, const QRectF& rect, FaceContext&) const override { p.fillRect(rect, in_.themeColor); }
};

// Member order matters: the ticker needs the clock, and the pane needs ticker, registry and cache.
// Members are built from the top down and destroyed in reverse, so the pane goes first.
struct Pane {
    paint::SteppedClock clock;
    paint::Ticker ticker {clock};
    FaceRegistry registry;
    paint::LayerCache cache;
    // The repaint callback does nothing because draw paints by hand.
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
        // The pane is kept between calls, so drawing twice with one Pane also tests the change
        // from one spec to the next.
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
    // The result is dereferenced unchecked, so the address given must be one that cellPreview has
    // a preview for.
    PreviewSpec s = *cellPreview(pad);
    s.inputs.themeColor = colour;
    return s;
}

} // namespace

TEST(PreviewPane, RegisteredFacesFillWhereTheSpecSays)
{
    Pane t;
    // With 4 points off each side of 100, the face covers 4 to 96: pixels 5 and 95 are red, 2 and
    // 97 stay black.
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
    // 95 % of 100 leaves 2.5 on each side, so the face runs from 2.5 to 97.5. The probes at 1 and
    // 4 avoid the half-covered pixel at the edge.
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
    // The face is painted black, so anything white in the picture comes from the badge.
    PreviewSpec s = specOf("sys://monitor/cpu?format=tachometer", Qt::black);
    s.badge = ZoneBadge {"TYO", Qt::white};
    const QImage img = t.draw(s, {120, 120});
    // With 4 points of padding in a cell of 120 the badge ends at 116 both ways, so the probe
    // spans 90 to 116 across and 100 to 116 down.
    EXPECT_TRUE(test::anyPixelNear(img, QRectF(90, 100, 26, 16), Qt::white, 60));
    EXPECT_FALSE(test::anyPixelNear(img, QRectF(0, 0, 120, 95), Qt::white, 60));
    EXPECT_FALSE(test::anyPixelNear(img, QRectF(116, 0, 4, 120), Qt::white, 60)) << "4 points of padding";
}

// Every row of the preview table, as the cell shows it, against the same
// face laid out and scaled the same way with nothing but the cell to clip
// it: a bezel stroked past its radius or a glow past the inset must stay.
TEST(PreviewPane, NothingAFaceDrawsInsideItsCellIsCut)
{
    const char* urls[] = {
        "sys://monitor/clock?format=analog1",        "sys://monitor/clock?format=analog11",
        "sys://monitor/clock?format=avionics",       "sys://monitor/clock?format=digital4",
        "sys://monitor/clock?format=digital_bh_black", "sys://monitor/vexortimer?format=digital9",
        "sys://monitor/kitchentimer",                "sys://monitor/vumeter?theme=vl_blue",
        "sys://volume?type=rotary",                  "sys://volume?type=rotary2",
        "sys://volume?type=rotary_classic",          "sys://volume?type=rotary_minimal",
        "sys://volume?type=rotary_dj",               "sys://volume?type=rotary_bh_silver",
        "sys://monitor/cpu?format=vl_black",         "sys://monitor/cpu?format=tachometer",
        "sys://monitor/cpu?format=ring",             "sys://monitor/mem?format=bar",
        "sys://dimmer",                              "sys://scroll?axis=y",
    };
    // The cell sits 30 points inside the canvas. Both pictures are clipped to the cell, so the
    // margin stays clear and only a clip tighter than the cell can make them differ.
    constexpr double kMargin = 30;
    for (const double ratio : {1.0, 1.5, 2.0}) {
        for (const double side : {60.0, 120.0}) {
            const QRectF cell(kMargin, kMargin, side, side);
            // The margin is in points and scales too: a side of 60 at ratio 1.5 gives (60 + 60) *
            // 1.5 = 180 pixels.
            const QSize px = (QSizeF(side + 2 * kMargin, side + 2 * kMargin) * ratio).toSize();
            auto canvas = [&] {
                QImage img(px, QImage::Format_ARGB32_Premultiplied);
                img.setDevicePixelRatio(ratio);
                img.fill(Qt::transparent);
                return img;
            };
            for (const char* url : urls) {
                ButtonConfig pad;
                pad.page = 1;
                pad.actionURL = QString::fromLatin1(url);
                const PreviewSpec spec = *cellPreview(pad);

                paint::SteppedClock clock;
                paint::Ticker ticker {clock};
                paint::LayerCache cache;
                PreviewPane pane {[] {}, ticker, FaceRegistry::shared(), cache};
                pane.setSpec(spec);
                QImage shown = canvas();
                {
                    QPainter p(&shown);
                    p.setRenderHint(QPainter::Antialiasing);
                    p.setClipRect(cell);
                    pane.paint(p, cell);
                }
                ASSERT_FALSE(pane.lastPaintWasStandIn()) << url;

                const std::unique_ptr<WidgetFace> face = FaceRegistry::shared().make(spec.view, spec.inputs);
                ASSERT_NE(face, nullptr) << url;
                QImage whole = canvas();
                {
                    // The reference has its own clock, state and cache, so it cannot pick up a
                    // layer or an animation that the pane has made.
                    paint::SteppedClock faceClock;
                    FaceState state(faceClock);
                    state.setLook(spec.view);
                    paint::LayerCache faceCache;
                    QPainter p(&whole);
                    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
                    // The clip is set before the scaling, because a painter takes it in the
                    // coordinates of that moment. Set afterwards it would shrink with the face and
                    // cut the very strokes this test looks for.
                    p.setClipRect(cell);
                    const QPointF c = cell.center();
                    // Moving to the centre, scaling and moving back keeps the centre fixed. For a
                    // side of 120 the cell runs from 30 to 150 about 90, and at 0.95 its edges
                    // land on 33 and 147.
                    p.translate(c);
                    p.scale(spec.scale, spec.scale);
                    p.translate(-c);
                    QRectF layout = cell;
                    // The inset is taken inside the scaled painter, so it shrinks with the face
                    // when a spec has both.
                    if (spec.fit == PreviewFit::Inset)
                        layout.adjust(kPreviewInset, kPreviewInset, -kPreviewInset, -kPreviewInset);
                    FaceContext ctx(state, faceCache);
                    face->paint(p, layout, ctx);
                }
                int cut = 0;
                for (int y = 0; y < px.height(); ++y)
                    for (int x = 0; x < px.width(); ++x) {
                        // Only alpha is compared, as a cut stroke leaves the ground transparent. A
                        // gap of more than 40 of 255 counts in either direction, which lets small
                        // edge differences pass and also catches paint that only the pane adds.
                        const QRgb a = shown.pixel(x, y), b = whole.pixel(x, y);
                        cut += std::abs(qAlpha(a) - qAlpha(b)) > 40;
                    }
                EXPECT_EQ(cut, 0) << url << " at " << side << " points, ratio " << ratio;
                // The match on analog1 takes in analog11 as well; the part after the equals sign
                // keeps the two file names apart.
                if (side == 60 && ratio == 2 && QByteArray(url).contains("analog1"))
                    test::saveScreenshot(shown, QStringLiteral("preview-%1-60pt-ratio2.png")
                                                    .arg(QString::fromLatin1(url).section(u'=', 1)));
            }
        }
    }
}
