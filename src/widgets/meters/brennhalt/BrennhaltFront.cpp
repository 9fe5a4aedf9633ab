#include "widgets/meters/brennhalt/BrennhaltFront.h"

#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "widgets/meters/VUMeterScale.h"
#include "widgets/meters/brennhalt/BrennhaltBezelAssemblyView.h"
#include "widgets/meters/brennhalt/BrennhaltPartSupport.h"
#include "widgets/meters/brennhalt/CopperSideMirrorCheekView.h"

namespace kestrune {

using namespace paint;
using brennhalt::drawable;

namespace {

constexpr double kFrontCornerRadius = 8;

// A face layer: what paint draws on the face, cut to its circle.
void paintClippedFace(QPainter& p, double d, const BrennhaltFacePainter& paint)
{
    withMask(p, circle({d / 2, d / 2}, d / 2), [&](QPainter& q) { paint(q); }, QRectF(0, 0, d, d));
}

} // namespace

BrennhaltFrontGeometry BrennhaltFrontGeometry::of(QSizeF size)
{
    const BhBlackLayoutConfig pad {size.width(), size.height()};
    BrennhaltFrontGeometry g;
    g.width = size.width();
    g.height = size.height();
    g.cheekWidth = pad.cheekWidth();
    g.panelWidth = pad.innerWidth();
    g.meterDiameter = pad.singleDialDiameter();
    g.bezelThickness = brennhaltBezelThickness(g.meterDiameter);
    g.faceDiameter = brennhaltFaceDiameter(g.meterDiameter);
    g.faceRadius = g.faceDiameter / 2;
    return g;
}

QRectF BrennhaltFrontGeometry::meterRect() const
{
    return {width / 2 - meterDiameter / 2, height / 2 - meterDiameter / 2, meterDiameter, meterDiameter};
}

QRectF BrennhaltFrontGeometry::faceRect() const
{
    return {width / 2 - faceRadius, height / 2 - faceRadius, faceDiameter, faceDiameter};
}

Shadow brennhaltLeftCheekShadow(QSizeF size, bool isSilver)
{
    const double W = size.width(), H = size.height();
    return {rgbF(0, 0, 0, isSilver ? 0.65 : 0.85), 0.015 * W, {0.009 * W, 0.004 * H}};
}

Shadow brennhaltRightCheekShadow(QSizeF size, bool isSilver)
{
    const double W = size.width(), H = size.height();
    return {rgbF(0, 0, 0, isSilver ? 0.5 : 0.7), 0.014 * W, {-0.008 * W, 0.004 * H}};
}

void paintBrennhaltFront(QPainter& p, QSizeF size, bool isSilver, LayerCache& cache)
{
    const double W = size.width(), H = size.height();
    if (!drawable(W, H))
        return;
    const BrennhaltFrontGeometry g = BrennhaltFrontGeometry::of(size);
    const QRectF frame(0, 0, W, H);
    drawCachedLayer(p, LayerKey::of(QStringLiteral("brennhalt.front"), size, isSilver), frame, [&](QPainter& lp) {
        withMask(lp, continuousRoundedRect(frame, kFrontCornerRadius), [&](QPainter& q) {
            q.save();
            q.translate(g.cheekWidth, 0);
            if (isSilver)
                BrennhaltSilverCenterPanel {g.panelWidth, H}.paintCached(q, cache);
            else
                BrennhaltBlackCenterPanel {g.panelWidth, H}.paintCached(q, cache);
            q.restore();
            CopperSideMirrorCheekView {true, g.cheekWidth, H}.paintCached(q, brennhaltLeftCheekShadow(size, isSilver),
                                                                         cache);
            q.translate(W - g.cheekWidth, 0);
            CopperSideMirrorCheekView {false, g.cheekWidth, H}.paintCached(
                q, brennhaltRightCheekShadow(size, isSilver), cache);
        }, frame);
    }, cache);
}

QRectF BrennhaltRoundMeter::faceRect() const
{
    const double t = bezelThickness();
    return {t, t, faceDiameter(), faceDiameter()};
}

void BrennhaltRoundMeter::paint(QPainter& p, const BrennhaltFaceLayer& under, const BrennhaltFacePainter& content,
                                bool clipContent, const BrennhaltFaceLayer& over, LayerCache& cache) const
{
    if (!drawable(diameter))
        return;
    const double d = faceDiameter();
    const QRectF face(0, 0, d, d);
    auto cachedFace = [&](const BrennhaltFaceLayer& layer, const char* which) {
        if (!layer.paint)
            return;
        LayerKey key = layer.key;
        key << QString::fromLatin1(which) << d;
        drawCachedLayer(p, key, face, [&](QPainter& lp) { paintClippedFace(lp, d, layer.paint); }, cache);
    };

    BrennhaltBaseOcclusionView {diameter, isSilver}.paintCached(p, cache);
    p.save();
    p.translate(faceRect().topLeft());
    cachedFace(under, "under");
    if (content) {
        if (clipContent) {
            paintClippedFace(p, d, content);
        } else {
            p.save();
            content(p);
            p.restore();
        }
    }
    cachedFace(over, "over");
    p.restore();
    BrennhaltBezelAssemblyView {diameter, isSilver, bezelThickness()}.paintCached(p, cache);
}

} // namespace kestrune
