/*
 * Fills the gallery with previews of single housing parts and of the stacked housing, and paints
 * that stack for other callers too. Registration wraps a painter function in a preview face. When
 * painted, the face centres a square in its rectangle and hands the painter the square's side, the
 * look read from the theme and the context's cache. The painters size their part as a fraction of
 * that side, so a part keeps its proportions in cells of different size.
 */
#include "widgets/meters/brennhalt/BrennhaltHousingParts.h"

#include "paint/Effects.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "widgets/meters/brennhalt/BrennhaltBacklights.h"
#include "widgets/meters/brennhalt/BrennhaltBezelAssemblyView.h"
#include "widgets/meters/brennhalt/BrennhaltBezelFlutedNotchesView.h"
#include "widgets/meters/brennhalt/BrennhaltBezelLatheGroovesView.h"
#include "widgets/meters/brennhalt/BrennhaltCenterCapView.h"
#include "widgets/meters/brennhalt/BrennhaltFront.h"
#include "widgets/meters/brennhalt/BrennhaltGlassOverlay.h"
#include "widgets/meters/brennhalt/BrennhaltPartSupport.h"
#include "widgets/meters/brennhalt/BrennhaltSkeletonGearView.h"
#include "widgets/meters/brennhalt/CopperSideMirrorCheekView.h"
#include "widgets/meters/brennhalt/PolishedCopperHalfBallCap.h"

#include <algorithm>
#include <functional>

namespace kestrune {

using namespace paint;

namespace {

// Draws one part into a cell: its square side s, the look, the cache.
using PartPainter = std::function<void(QPainter& p, double s, bool isSilver, LayerCache& cache)>;

// Holds a copy of its painter, so a face does not depend on the registration call that made it.
// The painter may move or scale p freely, because paint() saves and restores around it.
class HousingPartPreview : public InputsFace {
public:
    HousingPartPreview(FaceInputs in, PartPainter paint)
        : InputsFace(std::move(in))
        , paint_(std::move(paint))
    {
    }
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override
    {
        const double s = std::min(rect.width(), rect.height());
        if (!brennhalt::drawable(s))
            return;
        p.save();
        // Centres the square in the longer direction: a 200 x 100 rectangle at (0, 0) gives s =
        // 100 and an origin of (50, 0).
        p.translate(rect.center().x() - s / 2, rect.center().y() - s / 2);
        // A theme without "silver" in it, an empty one included, gives the black look.
        paint_(p, s, in_.theme.contains(u"silver"), ctx.cache);
        p.restore();
    }

private:
    PartPainter paint_;
};

// A part centred in the cell: it draws in its side x side square at (0, 0).
template <class Draw>
void centred(QPainter& p, double s, double side, const Draw& draw)
{
    p.save();
    // For s = 100 and side = 80 the part starts at (10, 10). Parts of different side centred in
    // one cell share its midpoint.
    p.translate((s - side) / 2, (s - side) / 2);
    draw(p);
    p.restore();
}

// The look's dial face in its circle, under the parts that belong on it.
void dialFace(QPainter& p, double d, bool isSilver, LayerCache& cache)
{
    // The back panel fills its whole square, so the mask is what makes it a round dial.
    withMask(p, circle({d / 2, d / 2}, d / 2),
             [&](QPainter& q) { BrennhaltBackPanelView {d, isSilver}.paintCached(q, cache); }, QRectF(0, 0, d, d));
}

} // namespace

void paintBrennhaltHousingSample(QPainter& p, QSizeF size, bool isSilver, LayerCache& cache)
{
    // Both sides must be finite and above zero before the geometry is worked out from them.
    if (!brennhalt::drawable(size.width(), size.height()))
        return;
    const BrennhaltFrontGeometry g = BrennhaltFrontGeometry::of(size);
    const double d = g.faceDiameter;
    BrennhaltRoundMeter m;
    m.center = g.center();
    m.diameter = g.meterDiameter;
    // This closure and the one for the glass hold d and isSilver by reference, so m is good only
    // until this function returns.
    m.under = {LayerKey::of(QStringLiteral("brennhalt.sample.face")),
               [&](QPainter& q) { BrennhaltBackPanelView {d, isSilver}.paint(q); }};
    m.over = {LayerKey::of(QStringLiteral("brennhalt.sample.glass")), [&](QPainter& q) { BrennhaltGlassOverlay {d}.paint(q); }};
    paintBrennhaltFront(p, size, isSilver, {m}, cache);
}

void registerBrennhaltHousingParts(FaceRegistry& registry)
{
    FaceInputs silver, black;
    silver.theme = QStringLiteral("bh_silver");
    black.theme = QStringLiteral("bh_black");
    const std::vector<QSizeF> sizes {QSizeF(143.5, 143.5), QSizeF(60, 60)};
    // Gives the parts the same sizes and looks. The factory holds its own copy of the painter and
    // copies it again into the face it makes.
    auto add = [&](const char* name, PartPainter paint) {
        registry.add({QString::fromLatin1(name), QStringLiteral("meters"),
                      [paint](const FaceInputs& in) { return std::make_unique<HousingPartPreview>(in, paint); },
                      sizes, {silver, black}});
    };

    add("brennhalt.housing", [](QPainter& p, double s, bool silver, LayerCache& cache) {
        paintBrennhaltHousingSample(p, {s, s}, silver, cache);
    });
    add("brennhalt.panels", [](QPainter& p, double s, bool silver, LayerCache& cache) {
        // Cheeks a fifth of the cell wide, so their streaks show.
        const double c = 0.2 * s;
        // The shift to the centre panel is undone before the cheeks are drawn from the cell's left
        // edge. At s = 100 the cheeks cover 0 to 20 and 80 to 100, and the panel 20 to 80.
        p.save();
        p.translate(c, 0);
        if (silver)
            BrennhaltSilverCenterPanel {s - 2 * c, s}.paintCached(p, cache);
        else
            BrennhaltBlackCenterPanel {s - 2 * c, s}.paintCached(p, cache);
        p.restore();
        CopperSideMirrorCheekView {true, c, s}.paintCached(p, cache);
        // Not undone here: the preview's own restore() takes it back.
        p.translate(s - c, 0);
        CopperSideMirrorCheekView {false, c, s}.paintCached(p, cache);
    });
    add("brennhalt.baseOcclusion", [](QPainter& p, double s, bool silver, LayerCache& cache) {
        if (silver)
            BrennhaltSilverCenterPanel {s, s}.paintCached(p, cache);
        else
            BrennhaltBlackCenterPanel {s, s}.paintCached(p, cache);
        // Leaves 0.15 s of panel visible on every side of the occlusion's square, 9 points at s =
        // 60.
        const double D = 0.7 * s;
        centred(p, s, D, [&](QPainter& q) { BrennhaltBaseOcclusionView {D, silver}.paintCached(q, cache); });
    });
    add("brennhalt.backPanel", [](QPainter& p, double s, bool silver, LayerCache& cache) {
        // Unclipped, as the part draws: the square's corners show.
        const double d = 0.8 * s;
        centred(p, s, d, [&](QPainter& q) { BrennhaltBackPanelView {d, silver}.paintCached(q, cache); });
    });
    add("brennhalt.bezelAssembly", [](QPainter& p, double s, bool silver, LayerCache& cache) {
        const double D = 0.9 * s;
        centred(p, s, D, [&](QPainter& q) { BrennhaltBezelAssemblyView {D, silver, 0.088 * D}.paintCached(q, cache); });
    });
    add("brennhalt.bezelFlutedNotches", [](QPainter& p, double s, bool silver, LayerCache&) {
        // The bezel draws them in the silver look only; shown here in both.
        const double D = 0.9 * s;
        centred(p, s, D, [&](QPainter& q) { BrennhaltBezelFlutedNotchesView {D, 0.088 * D}.paint(q); });
    });
    add("brennhalt.bezelLatheGrooves", [](QPainter& p, double s, bool silver, LayerCache&) {
        // Magnified: a ring as thick as a third of the cell.
        const double D = 0.9 * s;
        centred(p, s, D, [&](QPainter& q) {
            // The grooves are laid over a plain ring filled here first. At s = 100, D is 90 and
            // the ring runs from radius 45 in to 45 - 29.7 = 15.3.
            q.fillPath(cutOut(circle({D / 2, D / 2}, D / 2), circle({D / 2, D / 2}, D / 2 - 0.33 * D)),
                       silver ? grey(0.7) : grey(0.15));
            BrennhaltBezelLatheGroovesView {D, 0.33 * D, silver}.paint(q);
        });
    });
    add("brennhalt.bezelBolts", [](QPainter& p, double s, bool silver, LayerCache&) {
        const double D = 0.9 * s;
        // The bolts take two radii, 0.5 D and 0.412 D: the same band that the assembly and the
        // notches are given as a width of 0.088 D.
        centred(p, s, D, [&](QPainter& q) { BrennhaltBezelBoltsView {D / 2, D / 2 - 0.088 * D, silver}.paint(q); });
    });
    add("brennhalt.glassOverlay", [](QPainter& p, double s, bool silver, LayerCache& cache) {
        const double d = 0.8 * s;
        centred(p, s, d, [&](QPainter& q) {
            // The face must come first, as the glass is mostly see-through white laid on it. Both
            // use the same d, so their circles coincide.
            dialFace(q, d, silver, cache);
            BrennhaltGlassOverlay {d}.paintCached(q, cache);
        });
    });
    add("brennhalt.centerCap", [](QPainter& p, double s, bool silver, LayerCache& cache) {
        const double d = 0.8 * s, cap = 0.3 * s;
        centred(p, s, d, [&](QPainter& q) { dialFace(q, d, silver, cache); });
        // At s = 100 the face covers 10 to 90 and the cap 35 to 65, round the same midpoint.
        centred(p, s, cap, [&](QPainter& q) { BrennhaltCenterCapView {cap}.paintCached(q, cache); });
    });
    add("brennhalt.skeletonGear", [](QPainter& p, double s, bool silver, LayerCache& cache) {
        const double d = 0.8 * s;
        const BrennhaltSkeletonGearView gear {0.3 * s};
        centred(p, s, d, [&](QPainter& q) { dialFace(q, d, silver, cache); });
        // The square comes from the gear's own gearRadius(), not from the 0.3 s it was built with,
        // so it stays centred if that ratio changes.
        centred(p, s, 2 * gear.gearRadius(), [&](QPainter& q) { gear.paintCached(q, cache); });
    });
    add("brennhalt.copperHalfBallCap", [](QPainter& p, double s, bool silver, LayerCache& cache) {
        const double d = 0.8 * s;
        const PolishedCopperHalfBallCap cap {0.2 * s};
        centred(p, s, d, [&](QPainter& q) { dialFace(q, d, silver, cache); });
        centred(p, s, 2 * cap.radius, [&](QPainter& q) { cap.paintCached(q, cache); });
    });
}

} // namespace kestrune
