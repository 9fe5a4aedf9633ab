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

#include <algorithm>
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

void paintVellmorePanelFront(QPainter& p, QSizeF size, const QRectF& window, bool isBlackTheme,
                             const QString& caption, const QFont& font, QPointF captionCenter, double captionWidth)
{
    const QRectF frame(QPointF(0, 0), size);
    p.save();
    p.translate(window.topLeft());
    GlassFaceOverlay {window.width(), window.height(), 0.0}.paint(p);
    p.restore();

    if (isBlackTheme) {
        // Wide blurs: half the resolution shows the same glow at a quarter of the cost.
        const DialWindowGlow glow = dialWindowGlow(0, window.size(), window);
        withReducedResolution(p, 2, [&](QPainter& q) { glow.paint(q); }, glow.extent());
    }

    withMask(p, CutoutMaskShape {window, 0}.path(frame), [&](QPainter& q) {
        MachinedAluminumBezelBackground {size.width(), size.height(), true}.paint(q);
        VellmoreBezelLabelStyle::draw(q, elided(font, caption, captionWidth), font, captionCenter);
    }, frame);

    VellmoreWindowShading::panel(window, 0).paint(p);
}

void VellmoreThemedContainer::paint(QPainter& p, LayerCache& cache) const
{
    if (!isDrawableSize(size))
        return;
    const VellmorePanelGeometry g = geometry();
    const QRectF& win = g.window;
    const QRectF panel(QPointF(0, 0), size);

    const LayerKey key = LayerKey::of(QStringLiteral("vellmore.container.front"), size, isBlackTheme, label);
    auto front = [&](QPainter& fp) {
        drawCachedLayer(fp, key, panel, [&](QPainter& lp) {
            withMask(lp, continuousRoundedRect(panel, kPanelCornerRadius), [&](QPainter& q) {
                paintVellmorePanelFront(q, size, win, isBlackTheme, label, labelFont(), g.labelCenter,
                                        size.width() - 2 * g.sideInset);
            }, panel);
        }, cache);
    };
    auto backlight = [&](QPainter& bp) {
        if (isBlackTheme)
            BlackAluminumPanelBacklightView {win.size(), g.backlight.pivot, g.backlight.radius}.paintCached(bp, cache);
        else
            VellmoreVividBlueBacklightView {win.size(), g.backlight.pivot, g.backlight.radius}.paintCached(bp, cache);
    };
    // Drawn cold, the front over the window waits for nothing: another core
    // paints it while this one paints the backlight and the content.
    const double dpr = painterPixelRatio(p);
    std::optional<LayersAhead> ahead;
    if (content && cache.byteLimit() > 0 && !cache.find(key, panel.size(), dpr)) {
        ahead.emplace(dpr);
        ahead->add(front);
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
