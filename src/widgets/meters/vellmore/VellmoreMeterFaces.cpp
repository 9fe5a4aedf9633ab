/*
 * Adapts the meters to the face registry. Each face turns its FaceInputs into a view and paints it
 * with the origin moved to the rectangle's top left corner, restoring the painter afterwards. The
 * small builder functions fill in sample inputs and leave the other fields at their defaults.
 * registerVellmoreMeterFaces then ties a name and sheet to a factory, a list of sizes and those
 * samples.
 */
#include "widgets/meters/vellmore/VellmoreMeterFaces.h"

#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/TextLayout.h"
#include "widgets/gauges/GaugeDispatch.h"
#include "widgets/meters/vellmore/SingleStereoMeterWindow.h"
#include "widgets/meters/vellmore/SystemMonitorVellmoreClockView.h"
#include "widgets/meters/vellmore/SystemMonitorVellmoreMeterView.h"
#include "widgets/meters/vellmore/VellmoreThemedContainer.h"

namespace kestrune {

using namespace paint;

namespace {

// A panel round a plain digital readout, as the digital gauges frame theirs.
class ContainerSampleFace : public InputsFace {
public:
    using InputsFace::InputsFace;
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override
    {
        // A looser test than isVellmoreBlackTheme: any theme with "black" in it counts. It is
        // case-sensitive, so "VL_BLACK" gives the blue look.
        const bool black = in_.theme.contains(u"black");
        const QString text = in_.text;
        // The callback uses black and text by reference, so both must live until panel.paint has
        // returned.
        const VellmoreThemedContainer panel {black, in_.label, rect.size(), [&](QPainter& q, QSizeF window) {
            TextStyle style(font(FontDesign::Monospaced, 0.45 * window.height(), FontWeight::Bold),
                            black ? grey(0.92) : rgbF(0.02, 0.06, 0.14), Qt::AlignCenter);
            // The text starts at 0.45 of the window's height and may shrink to 0.4 of that: in a
            // window 100 high, from 45 down to 18.
            style.minimumScale = 0.4;
            drawLine(q, QRectF(QPointF(0, 0), window).adjusted(4, 0, -4, 0), text, style);
        }};
        p.save();
        p.translate(rect.topLeft());
        panel.paint(p, ctx.cache);
        p.restore();
    }
};

class StereoWindowFace : public InputsFace {
public:
    using InputsFace::InputsFace;
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override
    {
        // Only a lower-case "r" selects the right caption; an empty channel or "R" shows LEFT. The
        // level comes from levelL either way, so a sample of the right window must put its level
        // there.
        const bool right = in_.channel == QLatin1String("r");
        p.save();
        p.translate(rect.topLeft());
        SingleStereoMeterWindow {in_.levelL, right ? QStringLiteral("RIGHT") : QStringLiteral("LEFT"),
                                 isVellmoreBlackTheme(in_.theme), rect.size(), VUMeterScaleConfig::vellmore()}
            .paint(p, ctx);
        p.restore();
    }
};

// The monitor meter as the widget's brand row builds it for a MONITOR PAD,
// printing scaleType's scale (the registry gives no kind the VU scale).
class MonitorMeterSampleFace : public InputsFace {
public:
    MonitorMeterSampleFace(FaceInputs in, InstrumentScaleType scaleType)
        : InputsFace(std::move(in))
        , scaleType_(scaleType)
    {
    }
    // Goes through the widget's own layout instead of building a view directly, so the sample gets
    // the style and size the widget would choose. Only the scale type, and the value that depends
    // on it, are replaced.
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override
    {
        const SystemMonitorWidgetView widget = SystemMonitorWidgetView::fromInputs(in_);
        const GaugeLayout layout = layoutGauge(widget, rect.size());
        // get_if yields null when the layout picked another kind of gauge for these inputs; the
        // face then stays empty.
        const auto* record = std::get_if<BrandMeterInputs>(&layout.record);
        if (!record)
            return;
        // A copy, because the record inside layout is const.
        BrandMeterInputs meter = *record;
        meter.style.scaleType = scaleType_;
        // Has to follow the change of scale type, since the level is worked out from the style
        // handed in.
        meter.value = widget.normalizedLevel(meter.style);
        p.save();
        p.translate(rect.topLeft());
        // layout was computed from the size alone, so its box is relative to the face's corner and
        // needs the translation above.
        makeVellmoreMeter(meter)->paint(p, layout.box, ctx);
        p.restore();
    }

private:
    InstrumentScaleType scaleType_;
};

// The clock of a clock PAD of label, format and zone, in the face's size.
class ClockSampleFace : public InputsFace {
public:
    using InputsFace::InputsFace;
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override
    {
        p.save();
        p.translate(rect.topLeft());
        SystemMonitorVellmoreClockView {in_.label, in_.format, rect.size(), in_.timezoneId}.paint(p, ctx);
        p.restore();
    }
};

// A zone of std::nullopt leaves timezoneId unset, which is distinct from naming a zone such as
// "UTC".
FaceInputs clock(const char* format, QString label, std::optional<QString> zone)
{
    FaceInputs in;
    in.kind = QStringLiteral("clock");
    in.format = QString::fromLatin1(format);
    in.label = std::move(label);
    in.timezoneId = std::move(zone);
    return in;
}

// value is in the unit of its kind, not 0 to 1 throughout: the processor and battery samples pass
// percentages, the audio ones fractions.
FaceInputs figure(const char* kind, const char* format, double value, QString text, QString label = {})
{
    FaceInputs in;
    in.kind = QString::fromLatin1(kind);
    in.format = QString::fromLatin1(format);
    in.value = value;
    in.text = std::move(text);
    in.label = std::move(label);
    in.interval = 1;
    return in;
}

// kind is "vumeter" for the container samples as well, whose face reads only theme, label and
// text.
FaceInputs sample(QString theme, QString channel, double levelL, double levelR, QString label = {}, QString text = {})
{
    FaceInputs in;
    in.kind = QStringLiteral("vumeter");
    in.theme = std::move(theme);
    in.channel = std::move(channel);
    in.levelL = levelL;
    in.levelR = levelR;
    in.label = std::move(label);
    in.text = std::move(text);
    return in;
}

} // namespace

VellmoreVUMeterView VellmoreVUMeterFace::view() const
{
    // Channel, theme, label and text are neighbouring strings filled by position, so their order
    // here must follow the view's members; a swap would compile unnoticed.
    return {in_.levelL, in_.levelR, in_.channel, in_.theme, in_.label, in_.text,
            QStringLiteral("VU"), QStringLiteral("PEAK")};
}

void VellmoreVUMeterFace::paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const
{
    p.save();
    p.translate(rect.topLeft());
    view().paint(p, rect.size(), ctx);
    p.restore();
}

void registerVellmoreMeterFaces(FaceRegistry& registry)
{
    // The sizes go down to 40 x 40, and the samples include an empty label and one far too long,
    // so the extremes are on the sheet beside the usual case.
    registry.add({QStringLiteral("meters.vellmoreContainer"), QStringLiteral("meters"),
                  faceFactory<ContainerSampleFace>(),
                  {QSizeF(143.5, 143.5), QSizeF(200, 120), QSizeF(100, 100), QSizeF(60, 60), QSizeF(40, 40)},
                  {sample("vl_black", "", 0, 0, "CPU CORES", "42%"), sample("vl_blue", "", 0, 0, "VEXOR Timer", "12:34"),
                   sample("vl_blue", "", 0, 0, "", "88"),
                   sample("vl_black", "", 0, 0, "A NAME MUCH TOO LONG FOR ITS PANEL", "-67 dBm")}});
    registry.add({QStringLiteral("meters.vellmoreStereoWindow"), QStringLiteral("meters"),
                  faceFactory<StereoWindowFace>(),
                  {QSizeF(168, 64.8), QSizeF(120, 50), QSizeF(44, 20)},
                  {sample("vl_blue", "l", 0.5, 0), sample("vl_blue", "r", 0.9, 0), sample("vl_black", "l", 0.62, 0),
                   sample("vl_black", "r", 0.95, 0)}});
    // Besides the usual inputs, the samples cover a theme and channel in capitals, and an
    // unrelated theme with an empty channel.
    registry.add({QStringLiteral("meters.vellmoreVU"), QStringLiteral("meters"), faceFactory<VellmoreVUMeterFace>(),
                  {QSizeF(143.5, 143.5), QSizeF(200, 160), QSizeF(100, 60), QSizeF(60, 60), QSizeF(100, 30)},
                  {sample("vl_blue", "lr", 0.62, 0.58), sample("vl_black", "lr", 0.62, 0.9),
                   sample("vl_blue", "l", 0.62, 0.58, "MIX"), sample("VL_BLACK", "R", 0.62, 0.9, "MASTER"),
                   sample("glowlens", "", 0.3, 0.75)}});

    // On the clocks' sheet; a wide window puts the needle's pivot below it.
    FaceEntry clocks {QStringLiteral("meters.vellmoreClock"), QStringLiteral("clocks"), faceFactory<ClockSampleFace>(),
                      {QSizeF(143.5, 143.5), QSizeF(200, 100), QSizeF(300, 100), QSizeF(60, 60)},
                      {clock("vl_black", "CLOCK", std::nullopt), clock("vl_blue", "TOKYO", QStringLiteral("Asia/Tokyo")),
                       clock("vl_blue", "UTC", QStringLiteral("UTC")),
                       clock("vl_black", "NEW YORK", QStringLiteral("America/New_York"))}};
    clocks.sampleColumns = 2;
    registry.add(std::move(clocks));

    // Each scale in both looks, from a quiet figure to one that lights ALERT.
    const struct {
        // kind decides which gauge the widget lays out, while type decides the scale printed on
        // it. The three Wi-Fi figures all have value 0, so any difference between their needles
        // has to come from the text.
        const char* name;
        InstrumentScaleType type;
        const char* kind;
        std::vector<std::pair<double, QString>> figures;
    } scales[] = {
        {"vuAudio", InstrumentScaleType::vuAudio, "vumeter", {{0.3, "-9 dB"}, {0.62, "-3 dB"}, {0.9, "+1 dB"}}},
        {"percentage", InstrumentScaleType::percentage, "cpu", {{12.5, "12.5%"}, {38.5, "38.5%"}, {85, "85.0%"}}},
        {"wifiDbm", InstrumentScaleType::wifiDbm, "wifi", {{0, "-45 dBm"}, {0, "-67 dBm"}, {0, "-84 dBm"}}},
        {"batteryPercentage", InstrumentScaleType::batteryPercentage, "bat",
         {{85, QStringLiteral("\u26A1\uFE0F 85%")}, {48, "48%"}, {15, "15%"}}},
    };
    for (const auto& s : scales) {
        std::vector<FaceInputs> samples;
        // Blue and black follow each other for each figure, which gives six samples per scale.
        for (const auto& [value, text] : s.figures)
            for (const char* format : {"vl_blue", "vl_black"})
                samples.push_back(figure(s.kind, format, value, text, value > 80 ? QStringLiteral("Studio Mac") : QString()));
        // Copied so that the factory below holds the type itself; a reference into scales would
        // dangle once this function returns, while the registry still keeps the factory.
        const InstrumentScaleType type = s.type;
        // The plain faceFactory passes on inputs alone, and this face also needs its scale type,
        // hence the lambda.
        FaceEntry e {QStringLiteral("meters.vellmoreMonitor.") + QString::fromLatin1(s.name), QStringLiteral("meters"),
                     [type](const FaceInputs& in) { return std::make_unique<MonitorMeterSampleFace>(in, type); },
                     {QSizeF(143.5, 143.5), QSizeF(200, 100), QSizeF(60, 60)}, std::move(samples)};
        // Two columns match the order of the samples: each row shows one figure, blue on one side
        // and black on the other.
        e.sampleColumns = 2;
        registry.add(std::move(e));
    }
}

} // namespace kestrune
