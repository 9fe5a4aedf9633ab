/*
 * Shows single meter dials as gallery faces. Each paint moves the painter to the rectangle's
 * corner, builds a dial view from the stored inputs and the rectangle's size, and lets that view
 * draw from (0, 0). The channel picks both the level and the letter or word on the dial, and
 * registration supplies the sizes and sample inputs.
 */
#include "widgets/meters/MeterFaces.h"

#include "widgets/meters/vellmore/VellmoreThemedContainer.h"

namespace kestrune {

namespace {

// An exact match: "R", "lr" and an empty channel all select the left side.
bool isRight(const FaceInputs& in) { return in.channel == QLatin1String("r"); }

} // namespace

// The level is passed on as stored, with no clamping here. The needle's limits of -46 and 46 match
// those in AnalogVUMeterView::standardDials, so change them together.
SingleAnalogDialView AnalogDialFace::view(QSizeF size) const
{
    const bool right = isRight(in_);
    return {right ? in_.levelR : in_.levelL,
            right ? QStringLiteral("R") : QStringLiteral("L"),
            in_.theme,
            in_.label,
            size,
            isSingle_,
            -46,
            46};
}

void AnalogDialFace::paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const
{
    p.save();
    p.translate(rect.topLeft());
    view(rect.size()).paint(p, ctx);
    p.restore();
}

SingleVellmoreDialView VellmoreDialFace::view(QSizeF size) const
{
    const bool right = isRight(in_);
    const bool black = isVellmoreBlackTheme(in_.theme);
    return {right ? in_.levelR : in_.levelL,
            right ? QStringLiteral("RIGHT") : QStringLiteral("LEFT"),
            in_.theme,
            black,
            in_.label,
            in_.text,
            QStringLiteral("VU"),
            QStringLiteral("PEAK"),
            size,
            true,
            VUMeterScaleConfig::vellmore()};
}

void VellmoreDialFace::paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const
{
    p.save();
    p.translate(rect.topLeft());
    view(rect.size()).paint(p, ctx);
    p.restore();
}

void registerMeterFaces(FaceRegistry& registry)
{
    auto sample = [](QString theme, QString channel, double level, QString label = {}, QString text = {}) {
        FaceInputs in;
        in.kind = QStringLiteral("vumeter");
        in.theme = std::move(theme);
        in.channel = std::move(channel);
        // Both sides get the same level, so a sample's channel changes the lettering but not the
        // reading.
        in.levelL = in.levelR = level;
        in.label = std::move(label);
        in.text = std::move(text);
        return in;
    };
    const std::vector<QSizeF> squares {QSizeF(143.5, 143.5), QSizeF(120, 120), QSizeF(60, 60)};

    registry.add({QStringLiteral("meters.analogDial"), QStringLiteral("meters"), faceFactory<AnalogDialFace>(),
                  squares,
                  {sample("vintage", "l", 0.62), sample("modern", "r", 0.58), sample("vintage", "r", 0.2, "TAPE"),
                   sample("modern", "l", 0.95, "MIX")}});
    // Needs its own factory, because AnalogDialFace takes isSingle as true unless told otherwise.
    // The first two sizes are rows of a stereo widget: (143.5 - 2) / 2 = 70.75 and (120 - 2) / 2 =
    // 59.
    registry.add({QStringLiteral("meters.analogDialRow"), QStringLiteral("meters"),
                  [](const FaceInputs& in) { return std::make_unique<AnalogDialFace>(in, false); },
                  {QSizeF(143.5, 70.75), QSizeF(120, 59), QSizeF(70, 30)},
                  {sample("vintage", "l", 0.62), sample("vintage", "r", 0.58), sample("modern", "l", 0.62),
                   sample("modern", "r", 0.58)}});
    registry.add({QStringLiteral("meters.vellmoreDial"), QStringLiteral("meters"), faceFactory<VellmoreDialFace>(),
                  {QSizeF(143.5, 143.5), QSizeF(200, 150), QSizeF(120, 90), QSizeF(60, 40)},
                  {sample("vl_blue", "l", 0.62), sample("vl_black", "r", 0.9), sample("vl_blue", "r", 0.5, "CPU", "42%"),
                   sample("vl_black", "l", 0.3, "MIX")}});
}

} // namespace kestrune
