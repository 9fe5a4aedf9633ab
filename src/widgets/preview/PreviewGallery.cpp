#include "widgets/preview/PreviewGallery.h"

#include "widgets/preview/PreviewPane.h"
#include "widgets/preview/WidgetPreview.h"

namespace kestrune {

namespace {

// A PAD's preview as its cell lays it out, drawn from the shared registry.
class PreviewShapeFace : public InputsFace {
public:
    using InputsFace::InputsFace;
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override
    {
        // The spec is derived at each paint from the PAD alone, and a PAD without a preview leaves
        // the cell untouched.
        const std::optional<PreviewSpec> spec = cellPreview(in_.pad);
        if (!spec)
            return;
        const QRectF faceRect = previewFaceRect(*spec, rect);
        // The lookup waits until painting, so a face registered after these entries is still
        // found. The object lives for this one paint, so what must last belongs in ctx.
        const std::unique_ptr<WidgetFace> face = FaceRegistry::shared().make(spec->view, spec->inputs);
        if (face) {
            p.save();
            // Intersecting keeps the caller's clip in force. The restore below lifts this one
            // before the badge is drawn, which is placed by the whole cell and may lie outside
            // faceRect.
            p.setClipRect(faceRect, Qt::IntersectClip);
            face->paint(p, faceRect, ctx);
            p.restore();
        } else {
            drawPreviewStandIn(p, faceRect, *spec, ctx.cache);
        }
        if (spec->badge)
            drawZoneBadge(p, rect, *spec->badge);
    }
};

FaceInputs padAt(const char* url, const char* label = "", const char* zone = nullptr, const char* colour = nullptr)
{
    FaceInputs in;
    in.pad.page = 1;
    in.pad.actionURL = QString::fromUtf8(url);
    in.pad.label = QString::fromUtf8(label);
    // A null zone or colour leaves its field unset, which is not the same as an empty text:
    // colorFromToken, for one, gives transparent for none and grey for empty.
    if (zone)
        in.pad.timezoneId = QString::fromUtf8(zone);
    if (colour)
        in.pad.iconColor = QString::fromUtf8(colour);
    return in;
}

void addShape(FaceRegistry& registry, const char* name, std::vector<FaceInputs> samples)
{
    FaceEntry e;
    // "clocks" becomes "previews.clocks".
    e.name = QStringLiteral("previews.") + QLatin1String(name);
    e.family = QStringLiteral("previews");
    e.make = faceFactory<PreviewShapeFace>();
    e.samples = std::move(samples);
    registry.add(std::move(e));
}

} // namespace

void registerPreviewShapes(FaceRegistry& registry)
{
    // The URL without a format has the format "text" by parseMonitorURL's default.
    addShape(registry, "clocks",
             {padAt("sys://monitor/clock?format=analog3", "", "Asia/Tokyo", "go-green"),
              padAt("sys://monitor/clock?format=avionics"), padAt("sys://monitor/clock"),
              padAt("sys://monitor/clock?format=digital_vl_black", "", "Europe/Paris")});
    addShape(registry, "timers",
             {padAt("sys://monitor/vexortimer?format=nixie", "TIMER", nullptr, "caution-amber"),
              padAt("sys://monitor/kitchentimer", "TEA")});
    addShape(registry, "vumeter",
             {padAt("sys://monitor/vumeter"), padAt("sys://monitor/vumeter?channel=l&theme=vl_blue", "LEFT")});
    addShape(registry, "knobs",
             {padAt("sys://volume?type=rotary", "VOL"), padAt("sys://volume?type=rotary2"),
              padAt("sys://volume?type=rotary_classic"), padAt("sys://volume?type=rotary_minimal"),
              padAt("sys://volume?type=rotary_dj"), padAt("sys://volume?type=rotary_bh_silver")});
    // The last URL names a kind for which sampleMonitorText has no reading.
    addShape(registry, "gauges",
             {padAt("sys://monitor/cpu?format=ring", "CPU", nullptr, "ocean-blue"),
              padAt("sys://monitor/cpu?format=tachometer", "CPU"), padAt("sys://monitor/mem?format=vl_black"),
              padAt("sys://monitor/clock?format=bh_silver", "", "Asia/Tokyo"),
              padAt("sys://monitor/cpu_core?format=bars"), padAt("sys://volume"),
              padAt("sys://monitor/unknown?format=x")});
    addShape(registry, "dimmer",
             {padAt("sys://dimmer?target=all"), padAt("sys://knob/dimmer?target=2&type=vl_blue")});
    addShape(registry, "scroll",
             {padAt("sys://scroll"), padAt("sys://knob/scroll?axis=y&dir=ccw_plus&type=bh_black")});
}

} // namespace kestrune
