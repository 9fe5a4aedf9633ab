#pragma once
#include "paint/Fonts.h"
#include "paint/LayerCache.h"
#include "widgets/ZoneCodes.h"
#include "widgets/clocks/ClockTime.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

namespace kestrune {

// The digital clock's looks, in the order their names are tested.
enum class DigitalClockLook {
    Cyberpunk,        // "digital2"
    Minimalist,       // "digital3"
    RetroLcd,         // "digital4"
    FlipClock,        // "digital5"
    Synthwave,        // "digital6"
    DotMatrix,        // "digital7": the LED look in orange
    GoldElegance,     // "digital8"
    HolographicBlue,  // "digital9"
    CrtMonospace,     // "digital10"
    StandardLed,      // "digital1" and every other name: the LED look in red, with the label
};

// The nine place codes the digital clock knows by name.
ZoneCodeTable digitalClockZoneCodes();

// The clock's texts in a column, laid out for one size, weight and design:
// the date, hours and minutes, seconds and, when there is one, the zone
// code, each centred, 0.04 x size overlapping their neighbours.
class ClockColumn {
public:
    struct Row {
        QString text;
        QFont font;
        double marginAbove = 0, marginBelow = 0;
        double opacity = 1;  // the zone code's 0.6, on top of the paint
        double height() const;
    };

    ClockColumn(std::vector<Row> rows, double size);

    const std::vector<Row>& rows() const { return rows_; }
    QSizeF boxSize() const { return box_; }
    QRectF rect(QPointF center) const { return {center - QPointF(box_.width(), box_.height()) / 2, box_}; }
    // Where row i's line box is centred.
    QPointF rowCenter(size_t i, QPointF center) const;
    // Every row's glyphs filled with paint (a colour or a gradient placed
    // in p's coordinates).
    void draw(QPainter& p, QPointF center, const QBrush& paint) const;

private:
    std::vector<Row> rows_;
    double spacing_;
    QSizeF box_;
};

// The digital clock: date, time, seconds and a zone code in one of ten
// looks, the label under the default one. A value made for one drawing; it
// reads no clock of its own, so it shows date until its owner makes a new
// one. Nothing is clipped or scaled: every look sizes itself from the
// smaller side of the offered area.
struct DigitalClockView {
    QDateTime date;
    QColor themeColor = Qt::white;
    QString format;
    QString label;
    std::optional<QString> timezoneId;

    static DigitalClockLook lookFor(const QString& format);
    DigitalClockLook look() const { return lookFor(format); }
    static double sizeOf(const QRectF& rect) { return std::min(rect.width(), rect.height()); }

    ClockTime time() const { return {date, timezoneId}; }
    QString dateString() const;                        // "MMM d", upper-cased
    QString timeString(const QString& pattern) const;  // "HH:mm" or "ss", as it is
    // The zone's code, empty for none: no zone, an empty one, the
    // computer's own zone identifier, or a name that is not "Local", "UTC"
    // or a zone the computer knows (so "Mars/Olympus", which shows the
    // computer's time, is not labelled OLY).
    QString zoneAbbreviation() const;

    std::vector<ClockColumn::Row> clockTexts(double size, paint::FontWeight weight, paint::FontDesign design) const;
    ClockColumn clockColumn(double size, paint::FontWeight weight, paint::FontDesign design) const;
    // Only the default look shows the label, from size 60 on.
    bool showsLabel(double size) const;

    void paint(QPainter& p, const QRectF& rect) const;
    // The same through cache: the picture is kept by every field, the
    // computer's zone, the size and the painter's scale.
    void paintCached(QPainter& p, const QRectF& rect, paint::LayerCache& cache = paint::LayerCache::shared()) const;
    paint::LayerKey layerKey() const;

    void lookLayers(QPainter& p, const QRectF& rect, double size) const;
    void drawLabel(QPainter& p, const QRectF& rect, double size) const;

    // The looks, centred on rect's centre; the panel looks fill rect.
    void cyberpunkLook(QPainter& p, const QRectF& rect, double size) const;
    void minimalistLook(QPainter& p, const QRectF& rect, double size) const;
    void retroLcdLook(QPainter& p, const QRectF& rect, double size) const;
    void flipClockLook(QPainter& p, const QRectF& rect, double size) const;
    void synthwaveLook(QPainter& p, const QRectF& rect, double size) const;
    void ledLook(QPainter& p, const QRectF& rect, double size, const QColor& color, double glowOpacity,
                 double glowRadius) const;
    void goldEleganceLook(QPainter& p, const QRectF& rect, double size) const;
    void holographicBlueLook(QPainter& p, const QRectF& rect, double size) const;
    void crtMonospaceLook(QPainter& p, const QRectF& rect, double size) const;

    // size / (0.04 x size), truncated in double precision: 25 for most
    // sizes, 24 where the division falls just short (70, 110, 140); 0
    // where it gives no finite number (size 0).
    static int crtScanLineCount(double size);
    // The scan lines' block, n lines 1 point high and 0.02 x size apart,
    // as wide as rect and centred on it.
    static std::vector<QRectF> crtScanLines(const QRectF& rect, double size);
};

} // namespace kestrune
