#include "widgets/meters/brennhalt/BrennhaltFront.h"

#include "paint/Pens.h"
#include "paint/RowBands.h"
#include "paint/Shapes.h"
#include "widgets/LayersAhead.h"
#include "widgets/meters/VUMeterScale.h"
#include "widgets/meters/brennhalt/BrennhaltBands.h"
#include "widgets/meters/brennhalt/BrennhaltBezelAssemblyView.h"
#include "widgets/meters/brennhalt/BrennhaltPartSupport.h"
#include "widgets/meters/brennhalt/CopperSideMirrorCheekView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace kestrune {

using namespace paint;
using brennhalt::drawable;

namespace {

constexpr double kFrontCornerRadius = 8;

// What paint draws on a face of diameter d at (0, 0), cut to its circle.
void paintClippedFace(QPainter& p, double d, const BrennhaltFacePainter& paint)
{
    withMask(p, circle({d / 2, d / 2}, d / 2), [&](QPainter& q) { paint(q); }, QRectF(0, 0, d, d));
}

LayerKey faceKey(const BrennhaltFaceLayer& layer, double d, bool isSilver)
{
    LayerKey key = layer.key;
    key << d << isSilver;
    return key;
}

// A face layer cut to the circle, in the coordinates of the front. With
// ahead, through that cache: a job paints it there on another core while
// the front's panel is painted. Both lay it on the painter's pixel grid.
void paintFace(QPainter& p, const BrennhaltRoundMeter& m, const BrennhaltFaceLayer& layer, bool isSilver,
               LayerCache* ahead)
{
    const double d = m.faceDiameter();
    p.save();
    p.translate(m.faceRect().topLeft());
    if (ahead)
        drawCachedLayer(p, faceKey(layer, d, isSilver), QRectF(0, 0, d, d),
                        [&](QPainter& lp) { paintClippedFace(lp, d, layer.paint); }, *ahead);
    else
        paintClippedFace(p, d, layer.paint);
    p.restore();
}

// Base occlusion and the under layers, in the coordinates of the front,
// once what is painted ahead for them is done. The occlusion always comes
// through a layer of its own (from ahead, or made here and dropped), so
// the front looks the same whether it was painted ahead or not.
void paintUnder(QPainter& p, const BrennhaltRoundMeter& m, bool isSilver, LayersAhead* faces = nullptr,
                LayerCache* ahead = nullptr)
{
    if (faces)
        faces->wait();
    LayerCache here;
    p.save();
    p.translate(m.meterRect().topLeft());
    BrennhaltBaseOcclusionView {m.diameter, isSilver}.paintCached(p, ahead ? *ahead : here);
    p.restore();
    if (m.under.paint)
        paintFace(p, m, m.under, isSilver, ahead);
}

// With ahead, a clipped content comes through a layer there: the same
// pixels as cutting it on p, which paints it in a layer of its own too.
void paintContent(QPainter& p, const BrennhaltRoundMeter& m, LayerCache* ahead = nullptr)
{
    if (!m.content)
        return;
    p.save();
    p.translate(m.faceRect().topLeft());
    const double d = m.faceDiameter();
    if (m.clipContent && ahead)
        drawCachedLayer(p, LayerKey::of(QStringLiteral("brennhalt.front.content"), m.center), QRectF(0, 0, d, d),
                        [&](QPainter& lp) { paintClippedFace(lp, d, m.content); }, *ahead);
    else if (m.clipContent)
        paintClippedFace(p, d, m.content);
    else
        m.content(p);
    p.restore();
}

// What pixels lie outside the face's circle at (0, 0) of p's transform,
// d across, cut away and what lies on its edge scaled by its coverage, in
// place on p's unclipped image: what masking the same pixels through a
// layer of their own comes to, without that layer or the passes over it.
void cutToFace(QPainter& p, QImage& image, double d)
{
    const QRectF face(0, 0, d, d);
    Layer mask = Layer::over(p, face);
    const double dpr = image.devicePixelRatio();
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!mask.isEmpty()) {
        mask.paint([&](QPainter& q) { q.fillPath(circle(face.center(), d / 2), Qt::black); });
        left = int(std::lround(mask.bounds().left() * dpr));
        top = int(std::lround(mask.bounds().top() * dpr));
        right = left + mask.image().width();
        bottom = top + mask.image().height();
    }
    // Not scanLine(): p is painting on this very buffer.
    uchar* bits = const_cast<uchar*>(image.constBits());
    const qsizetype stride = image.bytesPerLine();
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(bits + y * stride);
        if (y < top || y >= bottom) {
            std::fill(row, row + w, 0u);
            continue;
        }
        const int x0 = std::clamp(left, 0, w), x1 = std::clamp(right, 0, w);
        std::fill(row, row + x0, 0u);
        std::fill(row + x1, row + w, 0u);
        const auto* m = reinterpret_cast<const quint32*>(mask.image().constScanLine(y - top)) - left;
        for (int x = x0; x < x1; ++x) {
            const quint32 a = m[x] >> 24;
            if (a != 255)
                row[x] = a ? byteMul(row[x], a) : 0u;
        }
    }
}

// Four premultiplied pixels, a channel to a lane wide enough for its products.
using Quad = uint16_t __attribute__((vector_size(32)));
using QuadBytes = uchar __attribute__((vector_size(16)));

// under laid beneath what image shows, pixel for pixel as Qt's raster
// engine lays it (DestinationOver: d + s (255 - d's alpha) / 255, rounded
// as it rounds), four pixels at a time.
void layBeneath(QImage& image, const QImage& under)
{
    // Not scanLine(): the layer's painter is painting on this very buffer.
    uchar* bits = const_cast<uchar*>(image.constBits());
    const qsizetype stride = image.bytesPerLine();
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(bits + y * stride);
        const auto* u = reinterpret_cast<const quint32*>(under.constScanLine(y));
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            QuadBytes db, sb;
            std::memcpy(&db, row + x, sizeof db);
            std::memcpy(&sb, u + x, sizeof sb);
            const Quad d = __builtin_convertvector(db, Quad), s = __builtin_convertvector(sb, Quad);
            const Quad a = __builtin_shufflevector(d, d, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
            const Quad t = s * (Quad {} + 255 - a);
            const QuadBytes out = __builtin_convertvector(d + ((t + (t >> 8) + 0x80) >> 8), QuadBytes);
            std::memcpy(row + x, &out, sizeof out);
        }
        for (; x < w; ++x)
            row[x] += byteMul(u[x], 255 - (row[x] >> 24));
    }
}

// The over layers and the bezel, one cached layer a meter. On its image,
// the bezel's details (nothing in them spreads) are painted in bands while
// on another core what lies under them is painted on an image of its own:
// the face's layers on each other (the over base and the over layers each
// on a core of their own), cut to the face, the bezel's ring and sheen
// (which blend with the face) on them. That is laid under the details.
// Painted ahead or not, the layer comes out the same.
void paintOver(QPainter& p, const BrennhaltRoundMeter& m, bool isSilver, LayerCache& cache)
{
    const double D = m.diameter, d = m.faceDiameter(), t = m.bezelThickness();
    const BrennhaltBezelAssemblyView bezel {D, isSilver, t};
    const bool overFace = m.over.paint || m.overBase;
    LayerKey key = LayerKey::of(QStringLiteral("brennhalt.meter.over"), D, isSilver, m.over.paint != nullptr,
                                m.overBase != nullptr);
    if (m.over.paint)
        key << faceKey(m.over, d, isSilver);
    p.save();
    p.translate(m.meterRect().topLeft());
    brennhalt::drawPaddedLayer(p, key, {D, D}, bezel.overhang(), [&](QPainter& lp) {
        QImage* image = unclippedImageOf(lp);
        if (!image || image->format() != QImage::Format_ARGB32_Premultiplied) {
            if (overFace) {
                lp.save();
                lp.translate(t, t);
                paintClippedFace(lp, d, [&](QPainter& q) {
                    if (m.overBase)
                        m.overBase(q);
                    if (m.over.paint)
                        m.over.paint(q);
                });
                lp.restore();
            }
            bezel.paint(lp);
            return;
        }
        const double dpr = image->devicePixelRatio();
        const BandState state = BandState::of(lp);
        const QTransform faceAt = QTransform::fromTranslate(t, t) * state.world;
        // An image the size of lp's, clear, and a painter on it as the
        // face's own layer paints (on lp's grid).
        auto fresh = [&] {
            QImage out(image->size(), QImage::Format_ARGB32_Premultiplied);
            out.setDevicePixelRatio(dpr);
            out.fill(Qt::transparent);
            return out;
        };
        auto faceOn = [&](QPainter& q) {
            q.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
            q.setWorldTransform(faceAt);
        };
        // What over paints, on an image of its own: laid on the base as
        // one layer on another, ahead or in turn.
        auto overImage = [&] {
            QImage out = fresh();
            QPainter q(&out);
            faceOn(q);
            m.over.paint(q);
            return out;
        };
        auto paintUnder = [&] {
            QImage out = fresh();
            if (overFace) {
                const bool both = m.overBase && m.over.paint;
                std::optional<QImage> over;
                {
                    LayersAhead ahead(dpr);
                    if (both)
                        ahead.add([&](QPainter&) { over = overImage(); });
                    QPainter q(&out);
                    faceOn(q);
                    if (m.overBase)
                        m.overBase(q);
                    else
                        m.over.paint(q);
                }
                if (both && !over)
                    over = overImage();
                QPainter q(&out);
                if (over)
                    drawImageAsIs(q, {0, 0}, *over);
                q.setWorldTransform(faceAt);
                cutToFace(q, out, d);
            }
            QPainter q(&out);
            q.setRenderHints(state.hints);
            q.setWorldTransform(state.world);
            brennhalt::paintInBands(q, [&](QPainter& r) { bezel.paintRing(r); });
            return out;
        };
        std::optional<QImage> under;
        {
            LayersAhead ahead(dpr);
            ahead.add([&](QPainter&) { under = paintUnder(); });
            brennhalt::paintInBands(lp, [&](QPainter& q) { bezel.paintDetails(q); });
        }
        if (!under)
            under = paintUnder();
        layBeneath(*image, *under);
    }, cache);
    p.restore();
}

void addUnderKey(LayerKey& key, const BrennhaltRoundMeter& m, bool isSilver)
{
    key << m.center << m.diameter << (m.under.paint != nullptr);
    if (m.under.paint)
        key << faceKey(m.under, m.faceDiameter(), isSilver);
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

QRectF BrennhaltRoundMeter::meterRect() const
{
    return {center.x() - diameter / 2, center.y() - diameter / 2, diameter, diameter};
}

QRectF BrennhaltRoundMeter::faceRect() const
{
    const double d = faceDiameter();
    return {center.x() - d / 2, center.y() - d / 2, d, d};
}

void paintBrennhaltFront(QPainter& p, QSizeF size, bool isSilver, const std::vector<BrennhaltRoundMeter>& meters,
                         LayerCache& cache)
{
    const double W = size.width(), H = size.height();
    if (!drawable(W, H))
        return;
    std::vector<const BrennhaltRoundMeter*> shown;
    for (const BrennhaltRoundMeter& m : meters)
        if (drawable(m.diameter) && std::isfinite(m.center.x()) && std::isfinite(m.center.y()))
            shown.push_back(&m);

    const BrennhaltFrontGeometry g = BrennhaltFrontGeometry::of(size);
    const QRectF frame(0, 0, W, H);
    LayerKey back = LayerKey::of(QStringLiteral("brennhalt.front"), size, isSilver, int(shown.size()));
    for (const BrennhaltRoundMeter* m : shown)
        addUnderKey(back, *m, isSilver);
    const CopperSideMirrorCheekView left {true, g.cheekWidth, H}, right {false, g.cheekWidth, H};
    const Shadow leftShadow = brennhaltLeftCheekShadow(size, isSilver), rightShadow = brennhaltRightCheekShadow(size, isSilver);
    // Drawn cold, the over layers and bezels, the base occlusions, the faces
    // and the cheeks have nothing to wait for: they are painted on other
    // cores, the costliest first, while this one paints the panel. The
    // occlusions and faces are handed over in a cache of their own: the
    // front's layer keeps them. A job on p takes
    // p's transform, so what it leaves in the cache is what p asks for.
    const double dpr = painterPixelRatio(p);
    const QTransform onP = p.worldTransform();
    // The corners' mask, the same for every front of the size; only the
    // front's own layer is kept. Declared before the jobs: a job
    // left waiting (another cell cached the front meanwhile) runs when they end.
    const LayerKey corners = LayerKey::of(QStringLiteral("brennhalt.front.corners"), size);
    auto paintCorners = [&](QPainter& q) {
        q.fillPath(continuousRoundedRect(frame, kFrontCornerRadius), Qt::black);
    };
    LayerCache faces, contents;
    std::optional<LayersAhead> overs, unders, cheeks, contentsAhead;
    if (cache.byteLimit() > 0 && !cache.find(back, frame.size(), dpr)) {
        for (const BrennhaltRoundMeter* m : shown)
            if (m->content && m->clipContent && m->contentAhead) {
                if (!contentsAhead)
                    contentsAhead.emplace(dpr);
                contentsAhead->add([&, m](QPainter& q) {
                    q.setWorldTransform(onP);
                    paintContent(q, *m, &contents);
                });
            }
        overs.emplace(dpr);
        for (const BrennhaltRoundMeter* m : shown)
            overs->add([&, m](QPainter& q) {
                q.setWorldTransform(onP);
                paintOver(q, *m, isSilver, cache);
            });
        unders.emplace(dpr);
        for (const BrennhaltRoundMeter* m : shown) {
            unders->add([&, m](QPainter& q) {
                q.translate(m->meterRect().topLeft());
                BrennhaltBaseOcclusionView {m->diameter, isSilver}.paintCached(q, faces);
            });
            if (m->under.paint)
                unders->add([&, m](QPainter& q) { paintFace(q, *m, m->under, isSilver, &faces); });
        }
        cheeks.emplace(dpr);
        cheeks->add([&](QPainter& q) { left.paintCached(q, leftShadow, cache); });
        // Where the front draws it: off the pixel grid its layer is another.
        cheeks->add([&](QPainter& q) {
            q.translate(W - g.cheekWidth, 0);
            right.paintCached(q, rightShadow, cache);
        });
    }
    if (cheeks)
        cheeks->add([&](QPainter& q) { drawCachedLayer(q, corners, frame, paintCorners, faces); });
    drawCachedLayer(p, back, frame, [&](QPainter& lp) {
        // Panel and cheeks straight on the fresh layer, then cut to the
        // rounded corners there: the same pixels as cutting them in a layer
        // of their own laid on this one, without that layer.
        lp.save();
        lp.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        lp.save();
        lp.translate(g.cheekWidth, 0);
        if (isSilver)
            BrennhaltSilverCenterPanel {g.panelWidth, H}.paintCached(lp, cache);
        else
            BrennhaltBlackCenterPanel {g.panelWidth, H}.paintCached(lp, cache);
        lp.restore();
        if (cheeks)
            cheeks->wait();
        lp.save();
        left.paintCached(lp, leftShadow, cache);
        lp.translate(W - g.cheekWidth, 0);
        right.paintCached(lp, rightShadow, cache);
        lp.restore();
        lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        drawCachedLayer(lp, corners, frame, paintCorners, faces);
        lp.restore();
        for (const BrennhaltRoundMeter* m : shown)
            paintUnder(lp, *m, isSilver, unders ? &*unders : nullptr, unders ? &faces : nullptr);
    }, cache);
    if (contentsAhead)
        contentsAhead->wait();
    for (const BrennhaltRoundMeter* m : shown)
        paintContent(p, *m, contentsAhead && m->contentAhead ? &contents : nullptr);
    if (overs)
        overs->wait();
    for (const BrennhaltRoundMeter* m : shown)
        paintOver(p, *m, isSilver, cache);
}

void paintBrennhaltRoundMeter(QPainter& p, const BrennhaltRoundMeter& meter, bool isSilver, LayerCache& cache)
{
    if (!drawable(meter.diameter) || !std::isfinite(meter.center.x()) || !std::isfinite(meter.center.y()))
        return;
    // In the meter's own square, so one layer serves wherever it stands.
    BrennhaltRoundMeter local = meter;
    local.center = {meter.diameter / 2, meter.diameter / 2};
    LayerKey key = LayerKey::of(QStringLiteral("brennhalt.meter.under"));
    addUnderKey(key, local, isSilver);
    p.save();
    p.translate(meter.meterRect().topLeft());
    brennhalt::drawPaddedLayer(p, key, {meter.diameter, meter.diameter},
                               BrennhaltBaseOcclusionView {meter.diameter, isSilver}.overhang(),
                               [&](QPainter& lp) { paintUnder(lp, local, isSilver); }, cache);
    paintContent(p, local);
    paintOver(p, local, isSilver, cache);
    p.restore();
}

} // namespace kestrune
