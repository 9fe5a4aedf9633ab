#pragma once
#include "paint/LayerCache.h"
#include "widgets/clocks/ClockTime.h"
#include "widgets/clocks/analog/DialLayer.h"

#include <QColor>
#include <QDateTime>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace kestrune {

// The eleven analog faces, in the order the frame tests their names.
enum class AnalogFace {
    Standard,        // "analog1" and every name below that does not match
    SwissStation,    // "analog2"
    DarkMinimalist,  // "analog3"
    NeonGlow,        // "analog4"
    Vintage,         // "analog5"
    Radar,           // "analog6"
    Bauhaus,         // "analog7"
    Hologram,        // "analog8"
    Skeleton,        // "analog9"
    Chronograph,     // "analog10"
    Avionics,        // "analog11" or "avionics"
};
// Exact names, letter case included.
AnalogFace analogFaceFor(const QString& format);

// The analog clock: a round dial in one of eleven faces, scaled to the
// square it is offered, with the PAD's label over its lower half. A value
// made for one drawing; it reads no clock, so it shows date until its
// owner makes a new one, and it sets no clip (below a 20-point side the
// dial spills out of its square).
struct AnalogClockView {
    QDateTime date;
    QColor themeColor = Qt::white;
    QString format;
    QString label;
    std::optional<QString> timezoneId;

    // The two fixed colours the Avionics face is handed.
    static QColor avionicsGreen();
    static QColor avionicsOrange();

    // Half the smaller side, at least 10 points; 0 for a size that is not finite.
    static double faceRadius(QSizeF offered);

    ClockTime time() const { return {date, timezoneId}; }
    QTimeZone resolvedTimeZone() const { return time().zone(); }
    // Degrees clockwise from 12 o'clock, not reduced (13:30 gives 405).
    double hourAngle() const { return time().hourAngle(); }
    double minuteAngle() const { return time().minuteAngle(); }
    double secondAngle() const { return time().secondAngle(); }
    QString dateText(const QString& pattern) const { return time().text(pattern); }
    QString upperDateText(const QString& pattern) const { return time().upperText(pattern); }

    // The face for format and the label over it, centred on the dial centre.
    std::vector<DialLayer> clockFace(double R) const;
    // The label at R >= 30, upper-cased, shrunk to fit and then elided; none
    // for an empty label.
    std::optional<DialLayer> labelLayer(double R) const;

    std::vector<DialLayer> standardFace(double R) const;
    std::vector<DialLayer> swissStationFace(double R) const;
    std::vector<DialLayer> darkMinimalistFace(double R) const;
    std::vector<DialLayer> neonGlowFace(double R) const;
    std::vector<DialLayer> vintageFace(double R) const;
    std::vector<DialLayer> radarFace(double R) const;
    std::vector<DialLayer> bauhausFace(double R) const;
    std::vector<DialLayer> hologramFace(double R) const;
    std::vector<DialLayer> skeletonFace(double R) const;
    std::vector<DialLayer> chronographFace(double R) const;
    std::vector<DialLayer> avionicsFace(double R, const QColor& primaryColor, const QColor& secondaryColor) const;

    // Draws into rect of p's coordinates, the dial centred on it.
    void paint(QPainter& p, const QRectF& rect) const;
    // The same through cache: the whole picture is kept by the fields, the
    // computer's zone, the radius and the painter's scale, so a page of
    // still clocks redraws from images.
    void paintCached(QPainter& p, const QRectF& rect, paint::LayerCache& cache = paint::LayerCache::shared()) const;
    paint::LayerKey layerKey(double R) const;
};

// How far a face may reach past its dial circle (strokes and glows), in points.
double analogDialOverhang(double R);

// The parts the faces are built from: one marker, tick, numeral or window
// each, already moved and turned where the face says so.
DialLayer standardCardinalMarker(int i, double R, const QColor& color);
DialLayer standardHourMarker(int i, double R, const QColor& color);
std::vector<DialLayer> standardDateWindow(double R, const AnalogClockView& clock);

DialLayer swissStationTick(int i, double R);
std::vector<DialLayer> swissStationDateWindow(double R, const AnalogClockView& clock);
DialLayer swissStationSecondsHand(double R);

DialLayer darkMinimalistTick(int i, double R);

DialLayer neonGlowDot(int i, double R);
std::vector<DialLayer> neonGlowDateWindow(double R, const AnalogClockView& clock);

inline constexpr std::array<const char*, 12> vintageNumerals {"XII", "I",   "II",   "III", "IV", "V",
                                                               "VI",  "VII", "VIII", "IX",  "X",  "XI"};
DialLayer vintageNumeral(int i, double R);

// Both diameters of the dial, in a frame whose origin is the dial square's
// top left.
QPainterPath radarCrosshair(double R);

std::vector<DialLayer> bauhausDateStack(double R, const AnalogClockView& clock);

DialLayer hologramTick(int i, double R);

DialLayer skeletonHourMarker(int i, double R);
std::vector<DialLayer> skeletonDateWindow(double R, const AnalogClockView& clock);

DialLayer chronographHourMarker(int i, double R);
std::vector<DialLayer> chronographDateWindow(double R, const AnalogClockView& clock);

// One of the sixty scale marks, on a surface whose centre is c.
struct AvionicsScaleMark {
    QLineF line;
    QColor color;
    double width;
    bool isMajor;
};
AvionicsScaleMark avionicsScaleMark(int i, QPointF c, double R, const QColor& primaryColor);
void avionicsScaleRenderer(QPainter& surface, double width, double height, double R, const QColor& primaryColor);
DialLayer avionicsNumeral(int n, double R, const QColor& primaryColor);

} // namespace kestrune
