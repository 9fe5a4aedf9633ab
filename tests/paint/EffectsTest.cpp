#include "Canvas.h"

#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/LayerCache.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

using namespace kestrune::paint;
using namespace kestrune::paint::test;

namespace {
void square(QPainter& p, const QRectF& r, const QColor& c = Qt::white) { p.fillRect(r, c); }
} // namespace

TEST(PaintShadows, OffsetStaysInScreenSpaceWhateverThePainterTurns)
{
    // The content is a 10 x 10 square centred on (50, 40) on screen; its shadow
    // is asked 20 points down. A shadow that turned with the painter would
    // fall sideways or up.
    struct Case {
        const char* name;
        double turn, scale;
        bool silhouette;  // drawDropShadow rather than withShadow
    };
    for (const Case c : {Case {"upright", 0, 1, false}, Case {"turned 90", 90, 1, false},
                         Case {"turned 33", 33, 1, false}, Case {"turned 180", 180, 1, false},
                         Case {"silhouette turned 90", 90, 1, true}, Case {"scaled 2", 0, 2, false}}) {
        const QImage img = render(100, 120, [&](QPainter& p) {
            p.translate(50, 40);
            p.rotate(c.turn);
            p.scale(c.scale, c.scale);
            const QRectF r(-5 / c.scale, -5 / c.scale, 10 / c.scale, 10 / c.scale);
            const QPointF down(0, 20 / c.scale);
            if (c.silhouette) {
                QPainterPath shape;
                shape.addRect(r);
                drawDropShadow(p, shape, Qt::black, 0, down);
            } else {
                withShadow(p, {Qt::black, 0, down}, [&](QPainter& q) { square(q, r, Qt::red); });
            }
        });
        EXPECT_EQ(img.pixelColor(50, 60), QColor(Qt::black)) << c.name << ": the shadow lies 20 points below";
        for (QPoint aside : {QPoint(30, 40), QPoint(70, 40), QPoint(50, 20)})
            EXPECT_EQ(alphaAt(img, aside.x(), aside.y()), 0) << c.name << ": nothing at " << aside.x() << "," << aside.y();
        if (!c.silhouette) {
            EXPECT_EQ(img.pixelColor(50, 40), QColor(Qt::red)) << c.name << ": the content lies over its shadow";
        }
    }
}

TEST(PaintShadows, AChainedShadowAlsoShadowsTheFirst)
{
    const QImage img = render(80, 80, [](QPainter& p) {
        withShadows(p, {{Qt::red, 0, {0, 20}}, {Qt::blue, 0, {20, 0}}},
                    [](QPainter& q) { square(q, QRectF(20, 20, 10, 10)); });
    });
    EXPECT_EQ(img.pixelColor(25, 25), QColor(Qt::white)) << "content on top";
    EXPECT_EQ(img.pixelColor(25, 45), QColor(Qt::red)) << "the first shadow";
    EXPECT_EQ(img.pixelColor(45, 25), QColor(Qt::blue)) << "the second shadow of the content";
    EXPECT_EQ(img.pixelColor(45, 45), QColor(Qt::blue)) << "the second shadow of the first shadow";
    EXPECT_EQ(alphaAt(img, 65, 65), 0);

    // Two glows in a row: the wider one is cast by the first glow too, so it reaches further.
    auto reach = [](const std::vector<Shadow>& glows) {
        const QImage g = render(120, 40, [&](QPainter& p) {
            withShadows(p, glows, [](QPainter& q) { square(q, QRectF(50, 15, 10, 10)); });
        });
        int x = 60;
        while (x < 119 && alphaAt(g, x + 1, 20) > 0)
            ++x;
        return x;
    };
    EXPECT_GT(reach({{Qt::white, 6, {}}, {Qt::white, 10, {}}}), reach({{Qt::white, 10, {}}}));
}

TEST(PaintShadows, ColourAlphaScalesTheShadow)
{
    const QImage img = render(60, 60, [](QPainter& p) {
        withShadow(p, {QColor(0, 0, 0, 128), 0, {0, 20}}, [](QPainter& q) { square(q, QRectF(20, 10, 20, 10)); });
    });
    EXPECT_NEAR(alphaAt(img, 30, 35), 128, 2);
}

TEST(PaintShadows, AClippedPanelCastsItsShadowOutsideItsClip)
{
    const QImage img = render(100, 100, [](QPainter& p) {
        withShadow(p, {Qt::black, 0, {0, 15}}, [](QPainter& q) {
            q.setClipRect(QRectF(20, 20, 40, 20));
            square(q, QRectF(0, 0, 100, 100));
        });
    });
    EXPECT_EQ(img.pixelColor(40, 30), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(40, 50), QColor(Qt::black)) << "below the clip, where only the shadow falls";
    EXPECT_EQ(alphaAt(img, 40, 10), 0) << "the content stays inside its clip";
    EXPECT_EQ(alphaAt(img, 70, 30), 0);
}

TEST(PaintShadows, AHaloSpreadsPastTheGivenBounds)
{
    const QRectF content(40, 40, 20, 20);
    const QImage img = render(100, 100, [&](QPainter& p) {
        withGlow(p, Qt::green, 10, [&](QPainter& q) { square(q, content, Qt::green); }, content);
    });
    EXPECT_GT(alphaAt(img, 66, 50), 0) << "six points past the content's frame";
    EXPECT_LT(alphaAt(img, 66, 50), alphaAt(img, 62, 50));
    EXPECT_EQ(alphaAt(img, 95, 50), 0);
}

TEST(PaintLayers, ContentThroughALayerLandsPixelForPixel)
{
    // A turned, antialiased shape at a ratio of 2 drawn directly and as a group must match exactly.
    auto shape = [](QPainter& p) {
        p.translate(31.3, 27.7);
        p.rotate(17);
        p.fillPath(continuousRoundedRect(QRectF(-12, -8, 24, 16), 5), QColor(200, 120, 40));
    };
    const QImage direct = render(60, 60, shape, 2.0);
    const QImage grouped = render(60, 60, [&](QPainter& p) { withGroup(p, shape); }, 2.0);
    EXPECT_EQ(direct, grouped);
}

TEST(PaintLayers, MasksShapedByGlyphsAndGroupsThatErase)
{
    ASSERT_TRUE(ensureFontsLoaded());
    const QFont f = font(FontDesign::Default, 60, FontWeight::Bold);
    const QPainterPath o = textPath("O", f, {50, 50});
    ASSERT_FALSE(o.isEmpty());
    const QImage img = render(100, 100, [&](QPainter& p) {
        withMask(p, o, [](QPainter& q) { q.fillRect(QRectF(0, 0, 100, 100), Qt::red); });
    });
    const QRectF ink = o.boundingRect();
    const QPoint ring(int(ink.left() + 4), int(ink.center().y()));
    EXPECT_TRUE(o.contains(ring));
    EXPECT_EQ(img.pixelColor(ring), QColor(Qt::red)) << "inside the letter's stroke";
    EXPECT_EQ(alphaAt(img, int(ink.center().x()), int(ink.center().y())), 0) << "the letter's counter stays clear";
    EXPECT_EQ(alphaAt(img, 2, 2), 0);

    // Within a group, DestinationOut erases only what the group drew.
    const QImage erased = render(60, 30, [](QPainter& p) {
        p.fillRect(QRectF(0, 0, 60, 30), Qt::blue);
        withGroup(p, [](QPainter& q) {
            q.fillRect(QRectF(0, 0, 40, 30), Qt::white);
            q.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            q.fillRect(QRectF(0, 0, 20, 30), Qt::black);
        });
    });
    EXPECT_EQ(erased.pixelColor(10, 15), QColor(Qt::blue)) << "the ground under the group survives";
    EXPECT_EQ(erased.pixelColor(30, 15), QColor(Qt::white));
}

TEST(PaintLayers, AColourEmojiGlowsThroughALayer)
{
    ASSERT_FALSE(emojiFamily().isEmpty()) << "Noto Color Emoji is missing: install fonts-noto-color-emoji";
    const QFont f = font(FontDesign::Default, 40);
    EXPECT_TRUE(textPath(QString::fromUtf8("🎯"), f, {60, 60}).isEmpty()) << "a colour emoji has no outline";
    const QImage img = render(120, 120, [&](QPainter& p) {
        withGlow(p, Qt::cyan, 12, [&](QPainter& q) { drawTextAt(q, QString::fromUtf8("🎯"), f, {60, 60}, Qt::white); });
    });
    const QRect box = textBox(f, QString::fromUtf8("🎯"), {60, 60}).toAlignedRect();
    const QColor glow = img.pixelColor(60, box.bottom() + 5);
    EXPECT_GT(glow.alpha(), 0) << "the glow spreads below the emoji";
    EXPECT_GT(glow.blue(), glow.red());
    int coloured = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            coloured += c.alpha() > 200 && c.red() > c.blue() + 80;
        }
    EXPECT_GT(coloured, 20) << "the target's red rings, not the pen's white";
}

TEST(PaintEffects, BlurIsMirrorSymmetricOnOddSizes)
{
    // Sizes that leave partial blocks at every edge, for both the exact
    // kernel and the box passes: a centred block stays centred, keeps its
    // amount while it stays inside and never gets more colour than alpha.
    for (const double radius : {2.0, 6.0, 40.0}) {
        SCOPED_TRACE(radius);
        QImage img = canvas(37, 22);
        {
            QPainter p(&img);
            p.fillRect(QRect(16, 9, 5, 4), QColor(200, 40, 90, 230));
        }
        gaussianBlur(img, radius);
        int total = 0;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 37; ++x) {
                const QRgb c = img.pixel(x, y);
                ASSERT_EQ(c, img.pixel(36 - x, y)) << x << ", " << y;
                ASSERT_EQ(c, img.pixel(x, 21 - y)) << x << ", " << y;
                ASSERT_LE(qRed(c), qAlpha(c));
                total += qAlpha(c);
            }
        if (radius < 10) {
            EXPECT_NEAR(total, 20 * 230, 20 * 230 * 0.12) << "it spreads within the image";
        }
    }
}

TEST(PaintEffects, AnAlphaPlaneBlursAsTheAlphaOfTheFullImage)
{
    // A one-colour shadow blurs its coverage alone: the same sums as the
    // alpha channel of the four-channel blur, at the exact kernel and the
    // box passes, on sizes whose rows are no whole words.
    for (const double radius : {1.0, 3.0, 6.0, 40.0})
        for (const QSize size : {QSize(37, 22), QSize(5, 61)}) {
            SCOPED_TRACE(radius);
            QImage full = canvas(size.width(), size.height());
            {
                QPainter p(&full);
                p.setRenderHint(QPainter::Antialiasing);
                p.setBrush(QColor(30, 200, 90, 210));
                p.setPen(Qt::NoPen);
                p.drawEllipse(QRectF(1.3, 2.6, size.width() * 0.6, size.height() * 0.7));
            }
            QImage plane = full.convertToFormat(QImage::Format_Alpha8);
            gaussianBlur(full, radius);
            gaussianBlur(plane, radius);
            ASSERT_EQ(plane.format(), QImage::Format_Alpha8);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    ASSERT_EQ(plane.constScanLine(y)[x], qAlpha(full.pixel(x, y))) << x << ", " << y;
        }
}

TEST(PaintShadows, AOneColourShadowMatchesTheColouredBlurWithinALevel)
{
    // The shadow takes its colour after the blur: within one level of
    // tinting first and blurring every channel, with and without a move by whole pixels.
    const QColor colour(180, 60, 240, 160);
    for (const QPointF offset : {QPointF(), QPointF(3, 4), QPointF(-2, 1)}) {
        SCOPED_TRACE(offset.x());
        auto shape = [](QPainter& q) {
            q.setPen(QPen(Qt::white, 3));
            q.setBrush(QColor(0, 0, 0, 120));
            q.drawEllipse(QRectF(10.5, 8.25, 20, 16));
        };
        for (const double radius : {1.5, 8.0}) {
            const QImage shadow = render(48, 40, [&](QPainter& p) { drawShadowOf(p, {colour, radius, offset}, shape); });
            QImage expected = render(48, 40, [&](QPainter& p) {
                p.translate(offset);
                shape(p);
                p.resetTransform();
                p.setCompositionMode(QPainter::CompositionMode_SourceIn);
                p.fillRect(QRect(0, 0, 48, 40), colour);
            });
            gaussianBlur(expected, radius);
            EXPECT_LE(maxDifference(shadow, expected), 2) << radius;
            EXPECT_GT(litPixels(shadow, {}, 20), 200);
        }
    }
}

TEST(PaintEffects, WideBlursAtAReducedResolutionMatchTheFullOne)
{
    // Shapes with hard edges, hairlines and lone dots, on even and odd
    // sizes, at every radius a face's glow or shadow takes, with room for
    // the blur to spread as a layer leaves it: within two levels of the
    // blur at full resolution, no colour above its alpha, and the shape's
    // amount of colour around the shape's centre (but for what rounds away
    // where a halo is fainter than half a level).
    struct Shape {
        const char* name;
        std::function<void(QPainter&)> draw;
    };
    const std::vector<Shape> shapes {
        {"square", [](QPainter& p) { p.fillRect(QRectF(11, 7, 50, 44), QColor(240, 200, 30, 255)); }},
        {"hairline", [](QPainter& p) { p.fillRect(QRectF(0.5, 30, 80, 1), QColor(255, 255, 255)); }},
        {"dot", [](QPainter& p) { p.fillRect(QRect(36, 29, 2, 2), QColor(255, 80, 0)); }},
        {"ring",
         [](QPainter& p) {
             p.setPen(QPen(QColor(20, 255, 90, 200), 3));
             p.drawEllipse(QRectF(5.3, 0.7, 60, 60));
         }},
        {"two colours",
         [](QPainter& p) {
             p.fillRect(QRectF(0, 0, 30, 60), QColor(255, 0, 0, 180));
             p.fillRect(QRectF(40.25, 10, 31, 25), QColor(0, 0, 255));
         }},
    };
    auto moments = [](const QImage& img) {
        double m = 0, mx = 0, my = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const double a = qAlpha(img.pixel(x, y));
                m += a;
                mx += a * x;
                my += a * y;
            }
        return std::array<double, 3> {m, mx / m, my / m};
    };
    for (const int odd : {0, 1})
        for (const Shape& shape : shapes)
            for (const double radius : {8.0, 10.0, 13.0, 16.0, 20.0, 27.0, 40.0, 64.0}) {
                SCOPED_TRACE(testing::Message() << shape.name << (odd ? " odd" : " even") << " radius " << radius);
                const int pad = int(std::ceil(radius * 1.5)) + 1;
                QImage reduced = render(82 + 2 * pad + odd, 62 + 2 * pad + odd, [&](QPainter& p) {
                    p.translate(pad, pad);
                    shape.draw(p);
                });
                QImage full = reduced.copy();
                const auto [sm, sx, sy] = moments(reduced);
                gaussianBlur(reduced, radius);
                gaussianBlurAtFullResolution(full, radius);
                EXPECT_LE(maxDifference(reduced, full), 2);
                for (int y = 0; y < reduced.height(); ++y)
                    for (int x = 0; x < reduced.width(); ++x) {
                        const QRgb c = reduced.pixel(x, y);
                        ASSERT_LE(std::max({qRed(c), qGreen(c), qBlue(c)}), qAlpha(c)) << x << ", " << y;
                    }
                const auto [m, x, y] = moments(reduced);
                EXPECT_NEAR(m, sm, sm * 0.01 + 0.05 * reduced.width() * reduced.height());
                if (m > sm * 0.9) {
                    EXPECT_NEAR(x, sx, 0.05);
                    EXPECT_NEAR(y, sy, 0.05);
                }
            }
}

TEST(PaintEffects, SmallBlursFollowTheirGaussian)
{
    // One opaque pixel blurred at radius 1 (sigma 0.5): the centre keeps about
    // 0.786^2 of it; three box passes would smear it to under a ninth.
    QImage img = canvas(9, 9);
    img.setPixel(4, 4, qRgba(255, 255, 255, 255));
    gaussianBlur(img, 1.0);
    EXPECT_NEAR(alphaAt(img, 4, 4), 158, 4);
    EXPECT_NEAR(alphaAt(img, 5, 4), 21, 3);
    EXPECT_LE(alphaAt(img, 6, 4), 1);
    int total = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            total += alphaAt(img, x, y);
    EXPECT_NEAR(total, 255, 6);
}

TEST(PaintShadows, AShadowMovedByAFractionSharesEachPixelByItsWeights)
{
    // One opaque pixel's hard shadow moved by a fraction of a pixel spreads
    // over its neighbours by the bilinear weights, every channel on its own
    // (distinct channels show one spilling into the next), also at the
    // canvas's first row and column.
    struct Case {
        QPointF offset;
        QPoint at;
        std::vector<std::pair<QPoint, int>> weights;  // pixel -> weight in 1/256
    };
    const QColor colour(200, 100, 50);
    for (const Case& c : {Case {{0.5, 0.5}, {10, 10}, {{{10, 10}, 64}, {{11, 10}, 64}, {{10, 11}, 64}, {{11, 11}, 64}}},
                          Case {{0.25, 0}, {10, 10}, {{{10, 10}, 192}, {{11, 10}, 64}}},
                          Case {{0.75, 0.25}, {0, 0}, {{{0, 0}, 48}, {{1, 0}, 144}, {{0, 1}, 16}, {{1, 1}, 48}}}}) {
        SCOPED_TRACE(c.offset.x());
        const QImage img = render(24, 24, [&](QPainter& p) {
            drawShadowOf(p, {colour, 0, c.offset}, [&](QPainter& q) { q.fillRect(QRect(c.at, QSize(1, 1)), Qt::white); },
                         QRectF(0, 0, 24, 24));
        });
        int total = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                total += qAlpha(reinterpret_cast<const QRgb*>(img.constScanLine(y))[x]);
        EXPECT_NEAR(total, 255, 2) << "the amount, to the rounding of each share";
        for (const auto& [pt, w] : c.weights) {
            const QRgb px = reinterpret_cast<const QRgb*>(img.constScanLine(pt.y()))[pt.x()];
            // The coverage moves, then takes the colour: each channel within a level of its own share.
            auto share = [w](int v) { return (v * w + 128) >> 8; };
            EXPECT_NEAR(qRed(px), share(200), 1) << pt.x() << "," << pt.y();
            EXPECT_NEAR(qGreen(px), share(100), 1) << pt.x() << "," << pt.y();
            EXPECT_NEAR(qBlue(px), share(50), 1) << pt.x() << "," << pt.y();
            EXPECT_EQ(qAlpha(px), share(255)) << pt.x() << "," << pt.y();
        }
    }
}

TEST(PaintShadows, PartsGlowInTheirOwnColours)
{
    const QImage img = render(100, 40, [](QPainter& p) {
        withOwnGlow(p, 4, 0.7, [](QPainter& q) {
            square(q, QRectF(10, 10, 20, 20), Qt::red);
            square(q, QRectF(70, 10, 20, 20), Qt::green);
        });
    });
    const QColor nearRed = img.pixelColor(31, 20), nearGreen = img.pixelColor(68, 20);
    EXPECT_GT(nearRed.alpha(), 20);
    EXPECT_GT(nearRed.red(), 200);
    EXPECT_LT(nearRed.green(), 40) << "each part's halo in its own colour";
    EXPECT_GT(nearGreen.green(), 200);
    EXPECT_LT(nearGreen.red(), 40);
    EXPECT_EQ(img.pixelColor(20, 20), QColor(Qt::red)) << "the content itself drawn over its glow";
    EXPECT_EQ(alphaAt(img, 50, 20), 0);
}

TEST(PaintShadows, SoftShadowsLookLikeFullOnesAndKeepTheContentSharp)
{
    const QRectF box(30, 30, 40, 20);
    const auto content = [&](QPainter& q) { q.fillPath(continuousRoundedRect(box, 4), QColor(0, 200, 255)); };
    const std::vector<Shadow> chain {{QColor(0, 200, 255), 4, {}}, {QColor(10, 60, 255), 8, {1, 2}}};
    const QImage full = render(100, 80, [&](QPainter& p) { withShadows(p, chain, content, box); }, 2);
    const QImage soft = render(100, 80, [&](QPainter& p) { withSoftShadows(p, chain, content, box); }, 2);
    EXPECT_LE(maxDifference(full, soft), 12) << "halos as soft to the eye";
    EXPECT_GT(maxDifference(full, soft), 0) << "and cast at one pixel a point";
    // The content itself is drawn at full resolution over its halos.
    const QImage bare = render(100, 80, [&](QPainter& p) { content(p); }, 2);
    for (int x = 62; x < 138; ++x)
        ASSERT_EQ(soft.pixel(x, 80), bare.pixel(x, 80)) << x;
    EXPECT_GT(qAlpha(soft.pixel(2 * 30 - 6, 80)), 60) << "a glow just outside";

    // A tight shadow, or one at ratio 1 that is already a pixel a point, is the full one.
    const std::vector<Shadow> tight {{Qt::black, 1, {1, 1}}};
    EXPECT_EQ(render(100, 80, [&](QPainter& p) { withSoftShadows(p, tight, content, box); }, 2),
              render(100, 80, [&](QPainter& p) { withShadows(p, tight, content, box); }, 2));
    EXPECT_EQ(render(100, 80, [&](QPainter& p) { withSoftShadows(p, chain, content, box); }, 1),
              render(100, 80, [&](QPainter& p) { withShadows(p, chain, content, box); }, 1));

    // The halos alone, with the content laid on them afterwards, are the same picture.
    const std::vector<Shadow> tightChain {{Qt::black, 1, {1, 1}}, {Qt::red, 1, {}}};
    for (const auto& shadows : {chain, tight, tightChain}) {
        const QImage apart = render(100, 80, [&](QPainter& p) {
            drawSoftShadowsOf(p, shadows, content, box);
            content(p);
        }, 2);
        EXPECT_LE(maxDifference(apart, render(100, 80, [&](QPainter& p) { withSoftShadows(p, shadows, content, box); }, 2)),
                  2);
    }
    const QImage halo = render(100, 80, [&](QPainter& p) { drawSoftShadowsOf(p, tight, content, box); }, 2);
    EXPECT_EQ(halo.pixelColor(100, 80), QColor(Qt::black)) << "the shadow without the content over it";
}

// Wide halos at ratio 2 are cast at half the device's resolution and doubled
// back onto its pixel grid: under a painter that is scaled, moved by a
// fraction, or reaches past the canvas, they stay the full cast's to a few
// levels and the content over them stays exact.
TEST(PaintShadows, WideSoftHalosMatchTheFullCastOnTheDeviceGrid)
{
    const QRectF box(40, 30, 71, 45);
    const QPainterPath shape = continuousRoundedRect(box, 12);
    const auto content = [&](QPainter& q) { q.strokePath(shape, QPen(QColor(25, 255, 76), 4)); };
    const std::vector<Shadow> glow {{QColor(25, 255, 76, 204), 20, {}}};
    struct Case {
        double scale;
        QPointF shift;
    };
    for (const Case c : {Case {1, {}}, Case {1.02, {0.3, 0.7}}, Case {0.98, {-31.5, 0.25}}, Case {1.3, {}}}) {
        const auto draw = [&](bool soft) {
            return render(151, 105, [&](QPainter& p) {
                p.translate(c.shift);
                p.translate(box.center());
                p.scale(c.scale, c.scale);
                p.translate(-box.center());
                if (soft)
                    withSoftShadows(p, glow, content, box.adjusted(-2, -2, 2, 2));
                else
                    withShadows(p, glow, content, box.adjusted(-2, -2, 2, 2));
            }, 2);
        };
        const QImage soft = draw(true), full = draw(false);
        EXPECT_LE(maxDifference(full, soft), 4) << c.scale;
        EXPECT_GT(maxDifference(full, soft), 0) << "cast at half resolution";
        // The glow is there, reaching out to the canvas's edge where the box is cut.
        EXPECT_GT(qAlpha(soft.pixel(int(2 * (box.center().x() + c.shift.x())), int(2 * (box.top() + c.shift.y()) - 20))),
                  10)
            << c.scale;
    }
}

// A cached layer drawn inside a mask, shadow, glow or group is rasterised at
// the painter's ratio, fractional ones too: it matches the same layer drawn
// straight onto the canvas, where a layer made at ratio 1 and scaled up
// would blur the text's edges.
TEST(PaintLayers, CachedLayersInsideEffectsKeepThePaintersRatio)
{
    ensureFontsLoaded();
    const QRectF box(0, 0, 40, 24);
    auto figure = [&](LayerCache& cache) {
        return [&, box](QPainter& p) {
            drawCachedLayer(p, LayerKey(QStringLiteral("test.figure")), box, [&](QPainter& lp) {
                lp.fillRect(QRectF(3, 3, 0.5, 18), Qt::white);  // a hairline
                drawTextAt(lp, QStringLiteral("70"), font(FontDesign::Default, 15, FontWeight::Bold),
                           QPointF(24, 12), Qt::white);
            }, cache);
        };
    };
    const std::vector<std::pair<const char*, std::function<void(QPainter&, const DrawFn&)>>> effects = {
        {"mask", [&](QPainter& p, const DrawFn& fn) { withMask(p, continuousRoundedRect(box, 1), fn, box); }},
        {"group", [&](QPainter& p, const DrawFn& fn) { withGroup(p, fn, 1.0, QPainter::CompositionMode_SourceOver, box); }},
        // The shadow falls off the canvas: only the content stays.
        {"shadow", [&](QPainter& p, const DrawFn& fn) { withShadow(p, {QColor(0, 0, 0, 200), 2, {90, 90}}, fn, box); }},
        {"plus lighter", [&](QPainter& p, const DrawFn& fn) { drawPlusLighter(p, box, fn); }},
        {"nested", [&](QPainter& p, const DrawFn& fn) {
             withGroup(p, [&](QPainter& q) { withMask(q, continuousRoundedRect(box, 1), fn, box); }, 1.0,
                       QPainter::CompositionMode_SourceOver, box);
         }},
    };
    for (const double ratio : {1.0, 1.25, 1.5, 1.75, 2.0}) {
        LayerCache plainCache, effectCache;
        const QImage plain = render(40, 24, figure(plainCache), ratio);
        for (const auto& [name, effect] : effects) {
            effectCache.clear();
            const QImage through = render(40, 24, [&](QPainter& p) { effect(p, figure(effectCache)); }, ratio);
            EXPECT_LE(maxDifference(plain, through), 2) << name << " at " << ratio;
            EXPECT_TRUE(effectCache.find(LayerKey(QStringLiteral("test.figure")), box.size(), ratio))
                << name << " at " << ratio;
        }
    }
}

// A glow drawn at reduced resolution keeps its layers reduced: at ratio 2
// and a factor of 2 they are made at ratio 1, at ratio 3 at 1.5.
TEST(PaintLayers, ReducedResolutionKeepsItsLayersReduced)
{
    for (const double ratio : {2.0, 3.0}) {
        LayerCache cache;
        const QRectF box(0, 0, 20, 20);
        render(20, 20, [&](QPainter& p) {
            withReducedResolution(p, 2, [&](QPainter& q) {
                drawCachedLayer(q, LayerKey(QStringLiteral("test.glow")), box,
                                [](QPainter& lp) { lp.fillRect(QRectF(5, 5, 10, 10), Qt::white); }, cache);
            }, box);
        }, ratio);
        EXPECT_EQ(cache.count(), 1);
        EXPECT_TRUE(cache.find(LayerKey(QStringLiteral("test.glow")), box.size(), ratio / 2)) << ratio;
    }
}

// A wide halo onto an unclipped image is doubled and blitted in two halves
// of rows on two cores; a clipped painter takes the one blit. The two must
// be the same pixels, over a backdrop, see-through, and cut at the canvas's
// edges.
TEST(PaintShadows, AWideHaloInTwoHalvesIsTheOneBlitsPicture)
{
    const QRectF box(20, 16, 150, 110);
    const QPainterPath shape = continuousRoundedRect(box, 20);
    const auto content = [&](QPainter& q) { q.strokePath(shape, QPen(QColor(25, 255, 76), 4)); };
    const std::vector<Shadow> glow {{QColor(25, 255, 76, 204), 20, {}}};
    struct Case {
        QPointF shift;
        double opacity;
    };
    for (const Case c : {Case {{}, 1}, Case {{0.25, -22.5}, 1}, Case {{-31, 17.75}, 0.6}}) {
        const auto draw = [&](bool clipped) {
            return render(190, 140, [&](QPainter& p) {
                p.fillRect(QRectF(0, 0, 190, 140), QColor(18, 18, 24));
                if (clipped)
                    p.setClipRect(QRectF(0, 0, 190, 140));
                p.translate(c.shift);
                p.setOpacity(c.opacity);
                withSoftShadows(p, glow, content, box.adjusted(-2, -2, 2, 2));
            }, 2);
        };
        const QImage halves = draw(false), once = draw(true);
        EXPECT_EQ(halves, once) << c.shift.x() << " " << c.shift.y();
        EXPECT_GT(qGreen(halves.pixel(int(2 * (box.center().x() + c.shift.x())), int(2 * (box.top() + c.shift.y()) + 16))),
                  24)
            << "the glow there, brighter than the backdrop";
    }
}

// Soft black layers laid in one pass over an image's pixels must be the
// picture of drawing each through withReducedResolution (which a clipped
// painter takes): at whole and fractional ratios, off the pixel grid and
// scaled, over a coloured backdrop, and cut by the canvas's edges.
TEST(PaintShadows, ReducedBlackLayersInOnePassMatchTheirDrawsOneByOne)
{
    const QRectF disc(30, 25, 90, 90);
    const auto shadow = [&](double radius, double dy, double alpha) {
        return [=](QPainter& q) {
            drawShadowOf(q, Shadow {QColor(0, 0, 0, int(alpha * 255)), radius, {0, dy}},
                         [&](QPainter& r) { r.fillPath(circle(disc.center(), disc.width() / 2), Qt::black); }, disc);
        };
    };
    struct Case {
        double ratio;
        QPointF shift;
        double scale;
        bool backdrop;
    };
    for (const Case c : {Case {1, {}, 1, false}, Case {1.5, {}, 1, false}, Case {2, {}, 1, false},
                         Case {2, {0.37, 0.81}, 1, true}, Case {1.25, {0.5, 0}, 0.95, true},
                         Case {2, {-40, 60}, 1, false}}) {
        const QRectF reach = disc.adjusted(-30, -30, 30, 30);
        const std::vector<ReducedBlack> layers {{4, shadow(12, 6, 0.6), reach}, {2.5, shadow(4, 2, 0.75), reach}};
        const auto draw = [&](bool clipped) {
            return render(160, 150, [&](QPainter& p) {
                if (c.backdrop)
                    p.fillRect(QRectF(0, 0, 160, 150), QColor(200, 120, 40, 180));
                if (clipped)
                    p.setClipRect(QRectF(0, 0, 160, 150));
                p.translate(c.shift);
                p.scale(c.scale, c.scale);
                withReducedResolutionBlack(p, layers);
            }, c.ratio);
        };
        const QImage once = draw(false), oneByOne = draw(true);
        const std::string at = "ratio " + std::to_string(c.ratio) + ", shift " + std::to_string(c.shift.x());
        EXPECT_LE(maxDifference(once, oneByOne), 2) << at;
        EXPECT_GT(litPixels(once, {}, 40), 1000) << at << ": the shadows are there";
    }
}
