/*
 * Turns a PAD's action URL into a PreviewSpec, the view to show with its inputs and its fit.
 * cellPreview picks a builder by the URL's prefix, and widgetPreview goes on to decide by kind,
 * format and knob type. Each builder starts from inputsFor, adds fixed sample figures and the
 * values read from the query, and hands the result to spec. Nothing is kept between calls, so the
 * order of the checks alone decides which preview wins.
 */
#include "widgets/preview/WidgetPreview.h"

#include "core/PreviewDate.h"
#include "model/NumberText.h"
#include "model/PadActionParser.h"
#include "model/UrlQuery.h"
#include "widgets/preview/ColorTokens.h"
#include "widgets/preview/PreviewSamples.h"

#include <QTimeZone>
#include <QUrl>

namespace kestrune {

namespace {

constexpr double kKnobValue = 70;
constexpr double kVULeft = 0.62, kVURight = 0.58;

// The query items of an action URL; none when it is not a valid URL.
QList<UrlQueryItem> queryOf(const QString& url)
{
    // An invalid URL gives no items, so each value read from the query falls back to its default.
    // parseMonitorURL works on the plain text instead, so kind and format are still found.
    if (!QUrl(url, QUrl::StrictMode).isValid())
        return {};
    return urlQueryItems(url).value_or(QList<UrlQueryItem> {});
}

QString queryValue(const QList<UrlQueryItem>& query, const char* name)
{
    // A missing item and an empty one look the same to the caller; use firstQueryValue where a
    // missing item needs its own default.
    return firstQueryValue(query, QLatin1String(name)).value_or(QString());
}

bool isBrandName(const QString& s)
{
    return s == u"vl_black" || s == u"vl_blue" || s == u"bh_silver" || s == u"bh_black";
}

// Searches inside the text where isBrandName compares all of it: "digital_vl_black" passes here
// and fails there. widgetPreview relies on this difference to tell the brand clock from the brand
// gauge.
bool namesBrand(const QString& format)
{
    return format.contains(QLatin1String("vl_")) || format.contains(QLatin1String("bh_"));
}

// Formats whose gauge is drawn to the cell's edges.
bool isFullBleedFormat(const QString& format)
{
    return namesBrand(format) || format == u"tachometer" || format == u"eq_bars" || format == u"linear_led"
        || format == u"radar" || format == u"power_cell";
}

// The raw URL is searched too, because typeParam is empty when queryOf refuses the URL; a brand
// knob is then still recognised.
bool isMachinedKnob(const QString& typeParam, const QString& url)
{
    return typeParam.startsWith(QLatin1String("rotary_vl")) || typeParam.startsWith(QLatin1String("rotary_bh"))
        || typeParam == u"rotary_machined" || typeParam == u"machined"
        || url.contains(QLatin1String("type=rotary_vl")) || url.contains(QLatin1String("type=rotary_bh"));
}

// The knob view a volume PAD's "type" names outright, or empty.
QString plainKnobView(const QString& typeParam)
{
    if (typeParam == u"rotary")
        return views::RotaryEncoderWidget;
    if (typeParam == u"rotary2")
        return views::IlluminatedEncoderWidget;
    if (typeParam == u"rotary_classic")
        return views::ClassicAudioEncoderWidget;
    if (typeParam == u"rotary_minimal")
        return views::MinimalEncoderWidget;
    if (typeParam == u"rotary_dj")
        return views::DJMixerEncoderWidget;
    return {};
}

// The label set here is the PAD's own; clockPreview, the gauge, the dimmer and the scroll knob
// replace or clear it afterwards.
FaceInputs inputsFor(const ButtonConfig& pad)
{
    FaceInputs in;
    in.pad = pad;
    in.label = pad.label;
    in.themeColor = widgetThemeColor(pad);
    in.timezoneId = pad.timezoneId;
    return in;
}

// Leaves scale at 1.0 and the badge empty; a caller that needs either sets it on the returned
// value.
PreviewSpec spec(QString view, FaceInputs inputs, PreviewFit fit)
{
    PreviewSpec s;
    s.view = std::move(view);
    s.inputs = std::move(inputs);
    s.fit = fit;
    return s;
}

} // namespace

PreviewSpec widgetPreview(const ButtonConfig& pad)
{
    QString stripped = pad.actionURL;
    stripped.remove(QStringLiteral("sys://"));
    const MonitorURLParts url = parseMonitorURL(stripped);
    const QList<UrlQueryItem> query = queryOf(pad.actionURL);
    const QString typeParam = queryValue(query, "type");

    FaceInputs in = inputsFor(pad);
    in.kind = url.kind;
    in.format = url.format;
    in.interval = parseCDouble(queryValue(query, "interval")).value_or(1.0);

    // A clock whose format is exactly a brand, such as "vl_black", skips this branch and becomes a
    // gauge below; "digital_vl_black" enters it and gets the brand digital clock.
    if (url.kind == u"clock" && !isBrandName(url.format)) {
        PreviewSpec s = clockPreview(url.format, pad.label, pad);
        // clockPreview does not set the kind, so it is filled in here.
        s.inputs.kind = url.kind;
        // "avionics" also gets the analog face but no badge, as only the "analog" prefix is
        // tested.
        if (url.format.startsWith(QLatin1String("analog")))
            s.badge = clockZoneBadge(pad.timezoneId, pad);
        return s;
    }
    if (url.kind == u"vexortimer") {
        in.startTime = std::nullopt;
        in.storedTime = 0;
        return spec(views::VexorTimer, std::move(in), PreviewFit::OwnSize);
    }
    if (url.kind == u"kitchentimer")
        return spec(views::KitchenTimerPad, std::move(in), PreviewFit::OwnSize);
    if (url.kind == u"vumeter") {
        in.levelL = kVULeft;
        in.levelR = kVURight;
        in.channel = firstQueryValue(query, QStringLiteral("channel")).value_or(QStringLiteral("lr")).toLower();
        in.theme = firstQueryValue(query, QStringLiteral("theme")).value_or(QStringLiteral("vintage")).toLower();
        return spec(views::AnalogVUMeter, std::move(in), PreviewFit::OwnSize);
    }
    const bool volume = url.kind == u"volume" || url.kind == u"vol";
    if (volume) {
        // Works on a copy, because a volume PAD with no known knob type falls through to the
        // gauge, which still needs the unchanged inputs.
        FaceInputs knob = in;
        knob.value = kKnobValue;
        const QString view = plainKnobView(typeParam);
        if (!view.isEmpty())
            return spec(view, std::move(knob), PreviewFit::OwnSize);
        if (isMachinedKnob(typeParam, pad.actionURL)) {
            knob.theme = meterSkinForTheme(resolveKnobTheme(typeParam, pad));
            return spec(views::MachinedMasterKnob, std::move(knob), PreviewFit::OwnSize);
        }
    }

    // From here on the sample's label replaces the PAD's own.
    MonitorSample sample = sampleMonitorText(url.kind, url.name, pad);
    in.value = sample.value;
    in.text = std::move(sample.text);
    in.values = std::move(sample.values);
    in.label = std::move(sample.label);
    // Only a clock with a bare brand format gets this far; the other clocks have returned above.
    if (url.kind == u"clock")
        in.date = previewReferenceDate();
    // The fit is read from url.format and not from in.format, since in may already be moved from
    // when that argument is evaluated.
    return spec(views::SystemMonitorWidget, std::move(in),
                isFullBleedFormat(url.format) ? PreviewFit::EdgeToEdge : PreviewFit::Inset);
}

PreviewSpec clockPreview(const QString& format, const QString& label, const ButtonConfig& pad)
{
    FaceInputs in = inputsFor(pad);
    in.format = format;
    in.label = label;
    in.date = previewReferenceDate();
    // The brand test comes first, so a format that names a brand gets the digital face even if it
    // begins with "analog".
    if (namesBrand(format)) {
        // Removes the prefix from a copy, as remove edits in place: "digital_vl_black" gives the
        // theme "vl_black".
        in.theme = QString(format).remove(QStringLiteral("digital_"));
        in.minDim = 100;
        return spec(views::UnifiedDigitalClock, std::move(in), PreviewFit::Fill);
    }
    if (format.startsWith(QLatin1String("analog")) || format == u"avionics") {
        PreviewSpec s = spec(views::AnalogClock, std::move(in), PreviewFit::Fill);
        s.scale = 0.95;
        return s;
    }
    return spec(views::DigitalClock, std::move(in), PreviewFit::Fill);
}

std::optional<ZoneBadge> clockZoneBadge(const std::optional<QString>& timezoneId, const ButtonConfig& pad)
{
    // Identifiers are compared as bytes, so a different name for the computer's own zone still
    // goes on to the caption.
    if (!timezoneId || timezoneId->isEmpty() || timezoneId->toUtf8() == QTimeZone::systemTimeZoneId())
        return std::nullopt;
    const QString caption = timeZoneLabel(timezoneId);
    if (caption.isEmpty())
        return std::nullopt;
    QColor colour = widgetThemeColor(pad);
    // Scales the colour's own alpha instead of replacing it: 0.5 becomes 0.2.
    colour.setAlphaF(colour.alphaF() * 0.4f);
    return ZoneBadge {caption, colour};
}

PreviewSpec dimmerWidgetPreview(const ButtonConfig& pad)
{
    FaceInputs in = inputsFor(pad);
    in.label.clear();
    in.value = 100;
    in.isBlackout = false;
    in.targetDisplay = PadActionParser::dimmerTarget(pad.actionURL);
    in.style = PadActionParser::knobStyle(pad.actionURL);
    return spec(views::DisplayDimmerWidget, std::move(in), PreviewFit::OwnSize);
}

PreviewSpec scrollWidgetPreview(const ButtonConfig& pad)
{
    const QList<UrlQueryItem> query = queryOf(pad.actionURL);
    FaceInputs in = inputsFor(pad);
    in.label.clear();
    in.value = 50;
    in.axis = firstQueryValue(query, QStringLiteral("axis")).value_or(QStringLiteral("x"));
    in.direction = firstQueryValue(query, QStringLiteral("dir")).value_or(QStringLiteral("cw_plus"));
    // Two fallbacks: a missing dpi is read as "1.0", and text that is not a number also ends as
    // 1.0.
    in.dpi = parseCDouble(firstQueryValue(query, QStringLiteral("dpi")).value_or(QStringLiteral("1.0"))).value_or(1.0);
    in.style = PadActionParser::knobStyle(pad.actionURL);
    return spec(views::ScrollEncoderWidget, std::move(in), PreviewFit::OwnSize);
}

std::optional<PreviewSpec> cellPreview(const ButtonConfig& pad)
{
    const QString& url = pad.actionURL;
    if (isDimmerURL(url))
        return dimmerWidgetPreview(pad);
    if (isScrollURL(url))
        return scrollWidgetPreview(pad);
    if ((url.startsWith(QLatin1String("sys://monitor")) && url != u"sys://monitor") || isVolumeURL(url))
        return widgetPreview(pad);
    return std::nullopt;
}

} // namespace kestrune
