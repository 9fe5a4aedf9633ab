/*
 * Connects the face registry to the analog clock. A face holds only its FaceInputs; each paint
 * builds a fresh AnalogClockView from them and draws it through the cache in the context, so a
 * changed input needs no update step here. Registration adds one entry that follows the caller's
 * format and eleven gallery entries that each fix their own.
 */
#include "widgets/clocks/analog/AnalogClockFace.h"

#include "widgets/PreviewViews.h"

namespace kestrune {

AnalogClockView AnalogClockFace::view() const
{
    return {in_.date, in_.themeColor, in_.format, in_.label, in_.timezoneId};
}

void AnalogClockFace::paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const
{
    view().paintCached(p, rect, ctx.cache);
}

void registerAnalogClockFaces(FaceRegistry& registry)
{
    // Fixed moments in fixed zones, so the sheets do not change from run to run.
    auto sample = [](QString format, QColor color, QString label, QString zone, QTime time) {
        FaceInputs in;
        in.kind = QStringLiteral("clock");
        in.format = std::move(format);
        in.themeColor = color;
        in.label = std::move(label);
        in.timezoneId = std::move(zone);
        // The time is in UTC, not in the sample's zone: 10:08:30 is 11:08:30 in Berlin in January
        // and 19:08:30 in Tokyo.
        in.date = QDateTime(QDate(2024, 1, 5), time, QTimeZone::utc());
        return in;
    };
    const QTime tenPast(10, 8, 30);
    // analogFaceFor matches case, so "Analog2" with a capital is not found and draws the Standard
    // face, not Swiss Station.
    registry.add({views::AnalogClock, QStringLiteral("clocks"), faceFactory<AnalogClockFace>(),
                  {QSizeF(143.5, 143.5), QSizeF(120, 80)},
                  {sample(QStringLiteral("analog1"), Qt::white, QStringLiteral("Berlin"), QStringLiteral("Europe/Berlin"), tenPast),
                   sample(QStringLiteral("avionics"), Qt::white, QStringLiteral("Cockpit"), QStringLiteral("UTC"), tenPast),
                   sample(QStringLiteral("Analog2"), QColor(255, 159, 10), QString(), QStringLiteral("Asia/Tokyo"), tenPast)}});

    // R = 10, 25, 30 and 100.
    const std::vector<QSizeF> radii {QSizeF(20, 20), QSizeF(50, 50), QSizeF(60, 60), QSizeF(200, 200)};
    for (int k = 1; k <= 11; ++k) {
        const QString format = QStringLiteral("analog%1").arg(k);
        registry.add({QStringLiteral("clocks.") + format, QStringLiteral("clocks"),
                      [format](const FaceInputs& in) {
                          // The entry's format replaces the caller's in a copy. It is captured by
                          // value because the factory runs after this loop pass has ended.
                          FaceInputs forced = in;
                          forced.format = format;
                          return std::make_unique<AnalogClockFace>(std::move(forced));
                      },
                      radii,
                      {sample(format, Qt::white, QStringLiteral("Bank one"), QStringLiteral("UTC"), tenPast),
                       sample(format, QColor(48, 209, 88), QString(), QStringLiteral("Asia/Tokyo"), QTime(6, 15, 45))}});
    }
}

} // namespace kestrune
