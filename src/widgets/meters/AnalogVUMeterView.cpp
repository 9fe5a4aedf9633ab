/*
 * Draws a VU meter in one of three looks, chosen from the theme at each paint. A brand look is
 * handed the whole area through a view built on the spot, while the standard look is split into
 * one or two placed dials, each painted at its own origin. Nothing is kept between paints here; a
 * standard needle's state is found in the context by the element name its dial carries.
 */
#include "widgets/meters/AnalogVUMeterView.h"

#include "widgets/PreviewViews.h"
#include "widgets/meters/MeterSize.h"
#include "widgets/meters/VUMeterScale.h"

#include <algorithm>

namespace kestrune {

// The comparison is case-sensitive: "bhblack" is Brennhalt, but "BH_black" falls through to the
// standard look, as does "vintage", which begins with "v" but not "vl".
AnalogVUMeterView::Look AnalogVUMeterView::lookFor(const QString& theme)
{
    if (theme.startsWith(u"bh"))
        return Look::Brennhalt;
    if (theme.startsWith(u"vl") || theme == u"glowlens" || theme == u"vellmore")
        return Look::Vellmore;
    return Look::Standard;
}

// Lower-casing happens after the look was chosen and affects only what the brand view receives. A
// stored channel "L" arrives as "l" here, whereas standardDials compares it as stored and lays out
// the pair.
BrennhaltVUMeterView AnalogVUMeterView::brennhalt() const
{
    return {clampUnit(levelL), clampUnit(levelR), channel.toLower(), theme.toLower(), label, QString()};
}

VellmoreVUMeterView AnalogVUMeterView::vellmore() const
{
    return {clampUnit(levelL), clampUnit(levelR), channel.toLower(), theme.toLower(), label, QString(),
            QStringLiteral("VU"), QStringLiteral("PEAK")};
}

std::vector<AnalogVUMeterView::PlacedDial> AnalogVUMeterView::standardDials(QSizeF size) const
{
    const double w = size.width(), h = size.height();
    auto single = [&](double level, const char* name, const char* caption) {
        return PlacedDial {{level, QString::fromLatin1(name), theme, label.isEmpty() ? QString::fromLatin1(caption) : label,
                            size, true, -46, 46},
                           {0, 0},
                           QStringLiteral("std.needle")};
    };
    if (channel == u"l")
        return {single(levelL, "L", "L ch")};
    if (channel == u"r")
        return {single(levelR, "R", "R ch")};
    // Below 2 points the rows would be negative: they are empty instead.
    const double row = std::max(0.0, (h - 2) / 2);
    const QString caption = label.isEmpty() ? QStringLiteral("VU") : label;
    // At h = 143.5 each row is 70.75 high and the second starts at 72.75, ending flush with the
    // bottom. The two element names must differ, or both needles would share one state.
    return {{{levelL, QStringLiteral("L"), theme, caption, {w, row}, false, -46, 46}, {0, 0}, QStringLiteral("std.needle.left")},
            {{levelR, QStringLiteral("R"), theme, caption, {w, row}, false, -46, 46},
             {0, row + 2},
             QStringLiteral("std.needle.right")}};
}

void AnalogVUMeterView::paint(QPainter& p, QSizeF size, FaceContext& ctx) const
{
    if (!isDrawableSize(size))
        return;
    switch (look()) {
    case Look::Brennhalt:
        brennhalt().paint(p, size, ctx);
        return;
    case Look::Vellmore:
        vellmore().paint(p, size, ctx);
        return;
    case Look::Standard:
        for (const PlacedDial& d : standardDials(size)) {
            // Saved and restored for each dial, so the second origin counts from the widget's
            // corner and not from the first dial.
            p.save();
            p.translate(d.origin);
            d.dial.paint(p, ctx, d.element);
            p.restore();
        }
        return;
    }
}

void AnalogVUMeterFace::paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const
{
    p.save();
    p.translate(rect.topLeft());
    view().paint(p, rect.size(), ctx);
    p.restore();
}

void registerAnalogVUMeterFaces(FaceRegistry& registry)
{
    auto sample = [](const char* theme, const char* channel, QString label = {}) {
        FaceInputs in;
        in.kind = QStringLiteral("vumeter");
        // The levels differ, so the two needles of a stereo sample stand apart.
        in.levelL = 0.62;
        in.levelR = 0.58;
        in.theme = QString::fromLatin1(theme);
        in.channel = QString::fromLatin1(channel);
        in.label = std::move(label);
        return in;
    };
    registry.add({views::AnalogVUMeter, QStringLiteral("meters"), faceFactory<AnalogVUMeterFace>(),
                  {QSizeF(143.5, 143.5), QSizeF(200, 100), QSizeF(60, 60)},
                  {sample("vintage", "lr"), sample("modern", "l"), sample("vintage", "r", "TAPE"), sample("modern", "lr", "MIX"),
                   sample("bh_silver", "l"), sample("bh_black", "lr"), sample("bhblack", "r", "MIX"),
                   sample("vl_blue", "l"), sample("vl_black", "lr"), sample("glowlens", "r"), sample("vellmore", "lr")},
                  2});
}

} // namespace kestrune
