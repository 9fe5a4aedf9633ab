// A layer painted in bands on several cores against the same layer painted
// by one painter.
#include "paint/Canvas.h"
#include "PictureDifference.h"

#include "paint/Effects.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "widgets/LayersAhead.h"
#include "widgets/meters/brennhalt/BrennhaltBands.h"
#include "widgets/meters/brennhalt/BrennhaltBezelAssemblyView.h"
#include "widgets/meters/brennhalt/BrennhaltCopperWaveMaskView.h"
#include "widgets/meters/brennhalt/BrennhaltFront.h"
#include "widgets/meters/brennhalt/BrennhaltGlassOverlay.h"
#include "widgets/meters/brennhalt/BrennhaltWavePlate.h"
#include "widgets/meters/brennhalt/CopperSideMirrorCheekView.h"

#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <string>

using namespace kestrune;
using kestrune::test::Difference;
using kestrune::test::difference;

namespace {

// Shapes that cross every band's edge, off the pixel grid, in solid colours
// and through a plus-lighter group.
void solidShapes(QPainter& p)
{
    p.translate(3.3, 2.7);
    p.fillPath(paint::circle({100, 100}, 93.4), QColor(40, 90, 160));
    paint::strokePath(p, paint::circle({100, 100}, 61.2), paint::makePen(QColor(250, 240, 200, 180), 1.3));
    p.fillRect(QRectF(17.25, 0.4, 0.6, 199.1), QColor(0, 0, 0, 120));
    paint::drawPlusLighter(p, QRectF(0, 0, 200, 200), [](QPainter& q) {
        q.fillPath(paint::continuousRoundedRect(QRectF(30.5, 41.7, 120.2, 99.9), 18), QColor(90, 40, 20, 200));
    });
}

} // namespace

TEST(BrennhaltBands, BandsPaintWhatOnePainterPaints)
{
    for (const double dpr : {1.0, 1.5, 2.0}) {
        const QImage whole = paint::test::render(210, 210, solidShapes, dpr);
        std::atomic<int> painters = 0;
        const QImage banded = paint::test::render(210, 210, [&](QPainter& p) {
            brennhalt::paintInBands(p, [&](QPainter& q) {
                ++painters;
                solidShapes(q);
            });
        }, dpr);
        EXPECT_EQ(painters, 4) << dpr;
        const Difference d = difference(whole, banded);
        EXPECT_EQ(d.worst, 0) << "at ratio " << dpr << ", " << d.pixels << " pixels differ";
    }
}

TEST(BrennhaltBands, TheBezelIsAlikeBandedAheadOrInTurn)
{
    // Its gradients may round a level apart from one painter's, and the
    // bands look alike whether they run side by side or one after another.
    const auto bezel = [](QPainter& p) {
        brennhalt::paintInBands(p, [](QPainter& q) { BrennhaltBezelAssemblyView {180, true, 15.8}.paint(q); });
    };
    for (const double dpr : {1.0, 2.0}) {
        const QImage direct = paint::test::render(190, 190, [](QPainter& p) {
            BrennhaltBezelAssemblyView {180, true, 15.8}.paint(p);
        }, dpr);
        const QImage ahead = paint::test::render(190, 190, bezel, dpr);
        LayersAhead::setEnabled(false);
        const QImage inTurn = paint::test::render(190, 190, bezel, dpr);
        LayersAhead::setEnabled(true);
        // As any layer painted on another core: a level on a few pixels.
        const Difference turn = difference(ahead, inTurn);
        EXPECT_LE(turn.worst, 1) << dpr;
        EXPECT_LE(turn.pixels, 8) << dpr;
        const Difference d = difference(direct, ahead);
        EXPECT_LE(d.worst, 1) << dpr;
        EXPECT_LT(d.pixels, direct.width() * direct.height() / 100) << dpr;
    }
}

TEST(BrennhaltBands, AMetersFaceAndBezelPaintedApartMatchThemPaintedInOrder)
{
    // The over base, the over layers and the bezel's details are painted
    // apart on several cores and laid together after: alike ahead or in
    // turn, and as the face cut to its circle with the bezel painted on it.
    constexpr double D = 180;
    for (const bool silver : {false, true}) {
        const double t = brennhaltBezelThickness(D), d = brennhaltFaceDiameter(D);
        const BrennhaltCopperWaveMaskView mask {d, 0.9, "L", "-3 dB", silver};
        BrennhaltRoundMeter m;
        m.center = {95.3, 95.6};
        m.diameter = D;
        m.overBase = [&](QPainter& q) { BrennhaltWavePlate {d, silver}.paint(q); };
        m.over = {paint::LayerKey::of(QStringLiteral("test.over")), [&](QPainter& q) {
                      mask.paintOverPlate(q);
                      BrennhaltGlassOverlay {d}.paint(q);
                  }};
        for (const double dpr : {1.0, 2.0}) {
            auto meter = [&](QPainter& p) {
                paint::LayerCache cache;
                paintBrennhaltRoundMeter(p, m, silver, cache);
            };
            const QImage ahead = paint::test::render(192, 192, meter, dpr);
            LayersAhead::setEnabled(false);
            const QImage inTurn = paint::test::render(192, 192, meter, dpr);
            LayersAhead::setEnabled(true);
            // As any layer painted on another core: a level on a few pixels.
            const Difference turn = difference(ahead, inTurn);
            EXPECT_LE(turn.worst, 1) << silver << " at " << dpr;
            EXPECT_LE(turn.pixels, 8) << silver << " at " << dpr << " printed " << turn.pixels;

            const QImage inOrder = paint::test::render(192, 192, [&](QPainter& p) {
                paint::LayerCache cache;
                p.translate(m.meterRect().topLeft());
                BrennhaltBaseOcclusionView {D, silver}.paintCached(p, cache);
                // One layer over the occlusion, as the meter's is.
                paint::withGroup(p, [&](QPainter& g) {
                    g.translate(t, t);
                    paint::withMask(g, paint::circle({d / 2, d / 2}, d / 2), [&](QPainter& q) {
                        m.overBase(q);
                        m.over.paint(q);
                    }, QRectF(0, 0, d, d));
                    g.translate(-t, -t);
                    BrennhaltBezelAssemblyView {D, silver, t}.paint(g);
                });
            }, dpr);
            // Laid in another order, edges blend a level or so apart.
            const Difference d = difference(inOrder, ahead);
            EXPECT_LE(d.worst, 3) << silver << " at " << dpr;
            EXPECT_LT(d.pixels, ahead.width() * ahead.height() / 20) << silver << " at " << dpr;
        }
    }
}

TEST(BrennhaltBands, SmallOrClippedLayersAreNotCut)
{
    struct Case {
        std::string what;
        int side;
        bool clip;
    };
    for (const Case& c : {Case {"small", 60, false}, Case {"clipped", 300, true}}) {
        int painters = 0;
        paint::test::render(c.side, c.side, [&](QPainter& p) {
            if (c.clip)
                p.setClipRect(QRectF(0, 0, 100, 100));
            brennhalt::paintInBands(p, [&](QPainter&) { ++painters; });
        }, 2);
        EXPECT_EQ(painters, 1) << c.what;
    }
}

// The black panel runs its full width: painted as two edge strips and the
// columns between repeated, it must come out as one painter paints it, off
// the pixel grid, at every ratio, wherever its edges fall (inside the image
// or past it).
TEST(BrennhaltBands, AlikeColumnsPaintWhatOnePainterPaints)
{
    struct Case {
        double dpr, x, width;
        int painters;  // one strip when the right edge lies past the image
    };
    const BrennhaltBlackCenterPanel panel {0, 71.3};
    for (const Case& c : {Case {1, 0, 163.7, 2}, Case {1.5, 0.35, 163.7, 2}, Case {2, 7.45, 163.7, 2},
                          Case {2, -3.2, 180, 2}, Case {1.5, 12.1, 190, 1}}) {
        const BrennhaltBlackCenterPanel wide {c.width, panel.height};
        auto place = [&](QPainter& p) { p.translate(c.x, 0.6); };
        const QImage whole = paint::test::render(190, 80, [&](QPainter& p) {
            place(p);
            wide.paint(p);
        }, c.dpr);
        int painters = 0;
        const QImage strips = paint::test::render(190, 80, [&](QPainter& p) {
            place(p);
            brennhalt::paintAlikeColumns(p, 0, c.width, [&](QPainter& q) {
                ++painters;
                wide.paint(q);
            });
        }, c.dpr);
        const std::string at = "at ratio " + std::to_string(c.dpr) + ", x " + std::to_string(c.x);
        EXPECT_EQ(painters, c.painters) << at;
        const Difference d = difference(whole, strips);
        EXPECT_EQ(d.worst, 0) << at << ", " << d.pixels << " pixels differ";
    }
}

TEST(BrennhaltBands, AlikeColumnsPaintAtOnceWhereTheyCannotBeCut)
{
    struct Case {
        std::string what;
        double width;
        bool clip, turn;
    };
    for (const Case& c : {Case {"narrow", 12, false, false}, Case {"clipped", 150, true, false},
                          Case {"turned", 150, false, true}}) {
        int painters = 0;
        paint::test::render(160, 40, [&](QPainter& p) {
            if (c.clip)
                p.setClipRect(QRectF(0, 0, 100, 30));
            if (c.turn)
                p.rotate(2);
            brennhalt::paintAlikeColumns(p, 0, c.width, [&](QPainter& q) {
                ++painters;
                q.fillRect(QRectF(0, 0, c.width, 30), Qt::red);
            });
        }, 2);
        EXPECT_EQ(painters, 1) << c.what;
    }
}
