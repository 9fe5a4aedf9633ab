/*
 * Turns a cell's inputs into a face that paints the dispatched gauge look, and registers the
 * gallery entries for those looks. make builds the view; paint asks look() what to draw, has
 * layoutGauge size it, and passes the painter to a ring function, a brand view, a hardware record
 * or a painter from the table. paint also leaves its brand view in brand_, where nextFrameTime
 * reads it, so the frame time reflects the latest paint. registerGaugeFaces feeds its entries from
 * sampleOf, through lookSamples for the per-format ones.
 */
#include "widgets/gauges/GaugeFaces.h"

#include "core/CFormat.h"
#include "widgets/PreviewViews.h"
#include "widgets/gauges/looks/CrtRingLook.h"
#include "widgets/gauges/looks/RingGaugeLook.h"

#include <algorithm>

namespace kestrune {

// The table is held by reference and must outlive the face.
SystemMonitorWidgetFace::SystemMonitorWidgetFace(SystemMonitorWidgetView view, const GaugeLookTable& table)
    : view_(std::move(view))
    , table_(table)
{
}

std::unique_ptr<WidgetFace> SystemMonitorWidgetFace::make(const FaceInputs& inputs, const GaugeLookTable& table)
{
    SystemMonitorWidgetView view = SystemMonitorWidgetView::fromInputs(inputs);
    // A missing brand view is the one case refused here. A plain look without a painter still gets
    // a face, because look() swaps it for the ring.
    if (gaugeLookFor(view) == GaugeLook::Brand && !table.hasBrandView(view.type, view.format))
        return nullptr;
    return std::make_unique<SystemMonitorWidgetFace>(std::move(view), table);
}

GaugeLook SystemMonitorWidgetFace::look() const
{
    const GaugeLook chosen = gaugeLookFor(view_);
    // The range test relies on the plain looks standing together in GaugeLook, from Text to
    // Minimal. An enumerator moved in or out of that run changes which looks can fall back.
    if (chosen >= GaugeLook::Text && chosen <= GaugeLook::Minimal && !table_.hasPlainLook(chosen))
        return GaugeLook::Ring;
    return chosen;
}

void SystemMonitorWidgetFace::paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const
{
    // Dropped before the empty check, so after a paint into an empty rectangle nextFrameTime does
    // not consult an old brand view.
    brand_.reset();
    if (rect.isEmpty())
        return;
    const GaugeLook drawn = look();
    // Passes the look really drawn: when "wave" has no painter, the layout holds the ring's sizes
    // and not the wave's.
    const GaugeLayout layout = layoutGauge(view_, rect.size(), drawn);
    QString variant = gaugeLookName(drawn);
    // Gives each theme and view a variant of its own, such as "brand.vl_black.0" for a meter. The
    // number is the position in BrandView, so it changes if that enum is reordered.
    if (drawn == GaugeLook::Brand)
        variant += u'.' + view_.format + u'.' + QString::number(int(brandViewFor(view_.type)));
    ctx.state.setVariant(variant);

    p.save();
    // layout.box starts at 0, 0, so the origin moves to the cell's corner; restore undoes this for
    // the caller.
    p.translate(rect.topLeft());
    const GaugeLookContext look {view_, layout, ctx};
    switch (drawn) {
    case GaugeLook::CrtRing:
        crtRingView(p, look);
        break;
    case GaugeLook::Ring:
        ringGaugeView(p, look);
        break;
    case GaugeLook::Brand:
        brand_ = table_.makeBrandView(layout.record);
        if (brand_)
            brand_->paint(p, layout.box, ctx);
        break;
    case GaugeLook::Tachometer:
    case GaugeLook::EqBars:
    case GaugeLook::LinearLed:
    case GaugeLook::Radar:
    case GaugeLook::PowerCell:
        // visit compiles the lambda for all alternatives, including those without a paint method,
        // such as monostate, and the test lets these through as no-ops. A hardware view whose
        // paint no longer accepts these arguments would therefore still compile, but draw nothing.
        std::visit(
            [&](const auto& record) {
                if constexpr (requires { record.paint(p, layout.box, ctx); })
                    record.paint(p, layout.box, ctx);
            },
            layout.record);
        break;
    default:
        if (const GaugeLookPainter* painter = table_.plainLook(drawn))
            (*painter)(p, look);
        break;
    }
    p.restore();
}

double SystemMonitorWidgetFace::nextFrameTime(const FaceContext& ctx) const
{
    const double own = ctx.state.nextFrameTime();
    // The earlier of the two times wins, so neither the cell's own animators nor the brand view's
    // miss a frame.
    return brand_ ? std::min(own, brand_->nextFrameTime(ctx)) : own;
}

namespace {

// A sample of one kind at a value, as the editor's preview feeds it.
FaceInputs sampleOf(const QString& kind, double value, int cores = 0)
{
    FaceInputs in;
    in.kind = kind;
    in.value = value;
    in.interval = 1;
    if (kind == u"cpu" || kind == u"cpu_core" || kind == u"mem" || kind == u"gpu") {
        in.text = cFormat("%.1f%%", value);
        in.themeColor = kind == u"cpu_core" ? QColor(25, 255, 77) : QColor(0, 200, 255);
        if (cores > 0) {
            // These loads stand unscaled at a value of 38.5. At 85 the first becomes 42 * 85 /
            // 38.5, about 92.7. Past 16 cores the list starts again.
            static const double loads[] = {42, 28.5, 54, 33, 18.5, 45, 39, 22, 48, 31, 52, 26, 40, 35, 20, 47};
            std::vector<double> v;
            // The sample's loads scaled so their mean follows the value.
            for (int i = 0; i < cores; ++i)
                v.push_back(loads[i % 16] * value / 38.5);
            in.values = v;
            in.label = QStringLiteral("CORES");
        }
    } else if (kind == u"wifi") {
        // Maps 0 to 100 onto -90 to -30 dBm, and the cast drops the fraction: 79 gives -42.6,
        // printed as -42. A value of 150 is held at -30.
        in.text = cFormat("%d dBm", int(-90 + 0.6 * std::clamp(value, 0.0, 100.0)));
    } else if (kind == u"bat") {
        in.text = QStringLiteral("\u26A1\uFE0F ") + cFormat("%.0f%%", value);
        in.themeColor = QColor(255, 149, 0);
    } else if (kind == u"disk") {
        in.text = QStringLiteral("FREE / TOTAL");
        in.label = QStringLiteral("Macintosh HD");
    }
    return in;
}

std::vector<FaceInputs> lookSamples(const QString& format)
{
    std::vector<FaceInputs> out;
    const struct {
        const char* kind;
        int cores;
    } kinds[] = {{"cpu", 0}, {"cpu_core", 4}, {"cpu_core", 16}, {"wifi", 0}, {"bat", 0}, {"disk", 0}};
    // Six kinds at five values make 30 samples, with the values of one kind next to each other.
    for (const auto& k : kinds)
        for (double v : {0.0, 38.5, 85.0, 90.0, 150.0}) {
            FaceInputs in = sampleOf(QString::fromLatin1(k.kind), v, k.cores);
            in.format = format;
            out.push_back(in);
        }
    return out;
}

} // namespace

void registerGaugeFaces(FaceRegistry& registry)
{
    // make takes a table as well, and a default argument is not part of a function's type, so the
    // lambda supplies the one-argument form and with it the shared table.
    const FaceFactory make = [](const FaceInputs& in) { return SystemMonitorWidgetFace::make(in); };
    auto preview = [](const char* kind, double value, const char* format, int cores = 0) {
        FaceInputs in = sampleOf(QString::fromLatin1(kind), value, cores);
        in.format = QString::fromLatin1(format);
        return in;
    };
    const std::vector<FaceInputs> previews {preview("cpu", 38.5, ""),          preview("disk", 58.8, ""),
                                            preview("cpu", 38.5, "tachometer"), preview("cpu_core", 38.5, "eq_bars", 8),
                                            preview("mem", 58, "linear_led"),   preview("wifi", 79, "radar"),
                                            preview("bat", 85, "power_cell")};
    registry.add({views::SystemMonitorWidget, QStringLiteral("gauges"), make,
                  {QSizeF(143.5, 143.5), QSizeF(200, 120)}, previews});

    const GaugeLookTable& table = GaugeLookTable::shared();
    QStringList formats {QStringLiteral("default"), QStringLiteral("ring"), QStringLiteral("crt")};
    for (GaugeLook look : {GaugeLook::Tachometer, GaugeLook::EqBars, GaugeLook::LinearLed, GaugeLook::Radar,
                           GaugeLook::PowerCell})
        formats << gaugeLookName(look);
    // Counts through the enum and so needs the plain looks to be consecutive. The table is asked
    // once, here, so a painter added after this call gets no entry; leaving out looks without one
    // avoids entries that would just show the fallback ring.
    for (int i = int(GaugeLook::Text); i <= int(GaugeLook::Minimal); ++i)
        if (table.hasPlainLook(GaugeLook(i)))
            formats << gaugeLookName(GaugeLook(i));
    for (const QString& format : formats) {
        // The "default" entry passes an empty format, so its disk samples draw the CRT ring and
        // its other samples the plain ring.
        FaceEntry e {QStringLiteral("gauges.") + format, QStringLiteral("gauges"), make, {QSizeF(120, 120)},
                     lookSamples(format == u"default" ? QString() : format)};
        // Matches the five values lookSamples gives each kind.
        e.sampleColumns = 5;
        registry.add(std::move(e));
    }
}

} // namespace kestrune
