#include "widgets/meters/vellmore/VellmoreThemedContainer.h"

#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/LayersAhead.h"
#include "widgets/meters/MeterSize.h"
#include "widgets/meters/vellmore/CutoutMaskShape.h"
#include "widgets/meters/vellmore/DialWindowGlow.h"
#include "widgets/meters/vellmore/MachinedAluminumBezel.h"
#include "widgets/meters/vellmore/VellmoreBacklights.h"
#include "widgets/meters/vellmore/VellmoreBezelLabelStyle.h"
#include "widgets/meters/vellmore/VellmoreWindowShading.h"

#include <QRegion>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kestrune {

using namespace paint;

bool isVellmoreBlackTheme(const QString& theme)
{
    return theme == QLatin1String("vl_black") || theme == QLatin1String("vlblack");
}

VellmoreNeedleArc vellmoreNeedleArc(QSizeF window)
{
    const double w = window.width(), h = window.height();
    const double r = std::min(0.52 * w, 1.35 * h);
    return {r, QPointF(0.5 * w, 0.5 * h + 0.86 * r)};
}

VellmorePanelGeometry vellmorePanelGeometry(QSizeF size)
{
    const double W = size.width(), H = size.height();
    VellmorePanelGeometry g;
    g.m = std::min(W, H);
    g.bottomBand = std::max(0.26 * H, 26.0);
    g.sideInset = std::max(0.08 * W, 8.0);
    g.topInset = std::max(0.12 * H, 10.0);
    g.window = QRectF(g.sideInset, g.topInset, std::max(W - 2 * g.sideInset, 20.0),
                      std::max(H - g.topInset - g.bottomBand, 20.0));
    g.backlight = vellmoreNeedleArc(g.window.size());
    g.labelSize = std::max(0.085 * g.m, 8.0);
    g.labelCenter = QPointF(W / 2, H - g.bottomBand / 2);
    return g;
}

QFont vellmorePanelLabelFont(double size)
{
    QFont f = font(FontDesign::Rounded, size, FontWeight::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return f;
}

// content cut to frame less the square window, painted on lp, a clear
// layer with its origin at frame's: the window's inner pixels are cleared
// and only the pixels its edges and frame's cross are masked, pixel for
// pixel as one mask over the frame.
void paintAroundWindow(QPainter& lp, const QRectF& frame, const QRectF& window,
                       const std::function<void(QPainter&)>& content)
{
    const QPainterPath cut = CutoutMaskShape {window, 0}.path(frame);
    const double dpr = painterPixelRatio(lp);
    const QRectF w(window.topLeft() * dpr, window.bottomRight() * dpr);
    const int width = int(std::ceil(frame.right() * dpr)), height = int(std::ceil(frame.bottom() * dpr));
    const QRect outer(QPoint(int(std::floor(w.left())), int(std::floor(w.top()))),
                      QPoint(int(std::ceil(w.right())) - 1, int(std::ceil(w.bottom())) - 1));
    const QRect inner(QPoint(int(std::ceil(w.left())), int(std::ceil(w.top()))),
                      QPoint(int(std::floor(w.right())) - 1, int(std::floor(w.bottom())) - 1));
    if (frame.topLeft() != QPointF(0, 0) || lp.worldTransform().type() != QTransform::TxNone || lp.hasClipping()
        || !QRect(0, 0, width, height).contains(outer) || inner.isEmpty()) {
        withMask(lp, cut, content, frame);
        return;
    }
    lp.save();
    content(lp);
    lp.restore();
    lp.save();
    lp.setCompositionMode(QPainter::CompositionMode_Clear);
    lp.fillRect(QRectF(QPointF(inner.topLeft()) / dpr, QSizeF(inner.size()) / dpr), Qt::black);
    lp.restore();
    QRegion edges = QRegion(outer) - QRegion(inner);
    if (frame.right() * dpr != width)
        edges += QRect(width - 1, 0, 1, height);
    if (frame.bottom() * dpr != height)
        edges += QRect(0, height - 1, width, 1);
    maskWithin(lp, cut, QTransform::fromScale(dpr, dpr), std::vector<QRect>(edges.begin(), edges.end()));
}

std::vector<VellmorePanelPart> vellmorePanelFrontParts(QSizeF size, const QRectF& window, bool isBlackTheme,
                                                       const QString& caption, const QFont& font,
                                                       QPointF captionCenter, double captionWidth, LayerCache& cache)
{
    const QRectF frame(QPointF(0, 0), size);
    std::vector<VellmorePanelPart> parts;
    parts.push_back([=, &cache](QPainter& q) {
        drawAlignedCachedLayer(q, LayerKey::of(QStringLiteral("vellmore.panel.glass"), window), window, [&](QPainter& lp) {
            GlassFaceOverlay {window.width(), window.height(), 0.0}.paint(lp);
        }, cache);
    });
    if (isBlackTheme)
        parts.push_back([=, &cache](QPainter& q) {
            drawCachedLayer(q, LayerKey::of(QStringLiteral("vellmore.panel.glow"), size, window), frame, [&](QPainter& lp) {
                // Wide blurs: half the resolution shows the same glow at a quarter of the cost.
                const DialWindowGlow glow = dialWindowGlow(0, window.size(), window);
                withReducedResolution(lp, 2, [&](QPainter& r) { glow.paint(r); }, glow.extent());
            }, cache);
        });
    parts.push_back([=, &cache](QPainter& q) {
        const LayerKey key = LayerKey::of(QStringLiteral("vellmore.panel.plate"), size, window, caption, font.toString(),
                                          captionCenter, captionWidth);
        drawCachedLayer(q, key, frame, [&](QPainter& lp) {
            paintAroundWindow(lp, frame, window, [&](QPainter& r) {
                MachinedAluminumBezelBackground {size.width(), size.height(), true}.paint(r);
                VellmoreBezelLabelStyle::draw(r, elided(font, caption, captionWidth), font, captionCenter);
            });
        }, cache);
    });
    parts.push_back([=, &cache](QPainter& q) {
        const VellmoreWindowShading shading = VellmoreWindowShading::panel(window, 0);
        const QRectF extent = shading.extent();
        drawAlignedCachedLayer(q, LayerKey::of(QStringLiteral("vellmore.panel.shading"), window), extent,
                               [&](QPainter& lp) {
                                   lp.translate(-extent.topLeft());
                                   shading.paint(lp);
                               },
                               cache);
    });
    return parts;
}

namespace {

// content cut to the panel's rounded outline, painted on lp, a clear layer
// with its origin at the panel's: only the corners lie outside the outline,
// so only they are masked, pixel for pixel as one mask over the panel.
void paintInRoundedPanel(QPainter& lp, const QRectF& panel, double radius, const std::function<void(QPainter&)>& content)
{
    const QPainterPath outline = continuousRoundedRect(panel, radius);
    const double dpr = painterPixelRatio(lp);
    // The smoothed corner reaches 1.53 radii along each edge, and its
    // edge pixels one more.
    const int reach = int(std::ceil(1.53 * radius * dpr)) + 2;
    const int width = int(std::ceil(panel.right() * dpr)), height = int(std::ceil(panel.bottom() * dpr));
    if (panel.topLeft() != QPointF(0, 0) || lp.worldTransform().type() != QTransform::TxNone || lp.hasClipping()
        || 2 * reach > width || 2 * reach > height) {
        withMask(lp, outline, content, panel);
        return;
    }
    lp.save();
    content(lp);
    lp.restore();
    // A right or bottom edge between pixels leaves its last column or row
    // partly covered all along.
    std::vector<QRect> masked;
    for (const int x : {0, width - reach})
        for (const int y : {0, height - reach})
            masked.emplace_back(x, y, reach, reach);
    if (panel.right() * dpr != width)
        masked.emplace_back(width - 1, reach, 1, height - 2 * reach);
    if (panel.bottom() * dpr != height)
        masked.emplace_back(reach, height - 1, width - 2 * reach, 1);
    maskWithin(lp, outline, QTransform::fromScale(dpr, dpr), masked);
}

} // namespace

bool frontPartsMayGoAhead(const QPainter& p)
{
    const QTransform& world = p.worldTransform();
    const QPointF origin = world.map(QPointF(0, 0)) * painterPixelRatio(p);
    return world.type() <= QTransform::TxTranslate
        && origin == QPointF(std::round(origin.x()), std::round(origin.y()));
}

void VellmoreThemedContainer::paint(QPainter& p, LayerCache& cache) const
{
    if (!isDrawableSize(size))
        return;
    const VellmorePanelGeometry g = geometry();
    const QRectF& win = g.window;
    const QRectF panel(QPointF(0, 0), size);

    const LayerKey key = LayerKey::of(QStringLiteral("vellmore.container.front"), size, isBlackTheme, label);
    // The front's parts live only until the front is drawn from them.
    LayerCache partCache;
    partCache.setPaintsDirectly(cache.paintsDirectly());
    const std::vector<VellmorePanelPart> parts = vellmorePanelFrontParts(
        size, win, isBlackTheme, label, labelFont(), g.labelCenter, size.width() - 2 * g.sideInset, partCache);
    auto front = [&](QPainter& fp) {
        drawCachedLayer(fp, key, panel, [&](QPainter& lp) {
            paintInRoundedPanel(lp, panel, kPanelCornerRadius, [&](QPainter& q) {
                for (const VellmorePanelPart& part : parts)
                    part(q);
            });
        }, cache);
    };
    auto backlight = [&](QPainter& bp) {
        if (isBlackTheme)
            BlackAluminumPanelBacklightView {win.size(), g.backlight.pivot, g.backlight.radius}.paintCached(bp, cache);
        else
            VellmoreVividBlueBacklightView {win.size(), g.backlight.pivot, g.backlight.radius}.paintCached(bp, cache);
    };
    // Drawn cold, the front over the window waits for nothing: other cores
    // paint its parts at once, and lay them into the front, while this one
    // paints the backlight and the content.
    const double dpr = painterPixelRatio(p);
    std::optional<LayersAhead> ahead;
    if (cache.byteLimit() > 0 && !cache.paintsDirectly() && frontPartsMayGoAhead(p)
        && !cache.find(key, panel.size(), dpr)) {
        ahead.emplace(dpr);
        ahead->add([&parts, &front, dpr](QPainter& q) {
            {
                LayersAhead partsAhead(dpr);
                for (size_t i = 1; i < parts.size(); ++i)
                    partsAhead.add(parts[i]);
                if (!parts.empty())
                    parts.front()(q);
            }
            front(q);
        });
    }

    p.save();
    p.translate(win.topLeft());
    // Only a panel too small for its window's floor has a window reaching past it.
    p.setClipRect(QRectF(QPointF(0, 0), win.size()) & panel.translated(-win.topLeft()), Qt::IntersectClip);
    backlight(p);
    if (content) {
        p.save();
        content(p, win.size());
        p.restore();
    }
    p.restore();

    if (ahead)
        ahead->wait();
    front(p);
}

} // namespace kestrune
