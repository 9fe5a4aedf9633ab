#pragma once
#include "paint/Fonts.h"
#include "paint/LayerCache.h"
#include "widgets/FaceState.h"
#include "widgets/WidgetFace.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace kestrune {

// The parts of a count-up reading. NaN, infinities and negative times read
// 0 (a start time still ahead shows zero rather than "-1:-50"); a finite
// time past the 64-bit range of seconds reads the largest count. Hours are
// not wrapped.
struct TimerComponents {
    int64_t totalSeconds = 0;
    int64_t hours = 0;
    int64_t minutes = 0;
    int64_t seconds = 0;
    int64_t centiseconds = 0;  // the fraction's hundredths, truncated

    static TimerComponents of(double elapsed);
    bool operator==(const TimerComponents&) const = default;
};

// The count-up timer's looks, in the order their names are tested.
enum class TimerLook {
    Brand,            // the four brand names, with or without "digital_"
    Cyberpunk,        // "digital2"
    Minimalist,       // "digital3"
    RetroLcd,         // "digital4"
    FlipClock,        // "digital5"
    Synthwave,        // "digital6"
    DotMatrix,        // "digital7"
    GoldElegance,     // "digital8"
    HolographicBlue,  // "digital9"
    CrtMonospace,     // "digital10"
    StandardLed,      // "digital1" and every other name
};

// What a reading is drawn with besides the timer's fields: the cell's
// state for the rolls (none: a still picture), whether a new reading rolls
// (a running timer's frames come too far apart to show a roll), and a cache
// for the parts that recur from frame to frame (none: drawn directly).
struct TimerFrame {
    FaceState* state = nullptr;
    bool animate = true;
    paint::LayerCache* cache = nullptr;
};

// One row of the reading: first, a colon drawn rise points higher than its
// place, and second, each "%02d" in one font, side by side.
struct TimeRow {
    TimeRow(int64_t first, int64_t second, QFont font, double colonRise);

    QString firstText, secondText;
    QFont font;
    double colonRise = 0;
    double firstWidth = 0, colonWidth = 0, secondWidth = 0;
    double height = 0;  // the font's line height

    double width() const { return firstWidth + colonWidth + secondWidth; }
    // Keeps the row within room: it shrinks to half its size at most, and
    // where even that is too wide the first pair reads "--".
    void fitTo(double room);
    // Where the line boxes of first, colon and second are centred.
    std::array<QPointF, 3> pieceCenters(QPointF center) const;
    // elementPrefix names the two rolls ("time.upper" gives
    // "time.upper.first" and "time.upper.second"); the colon never rolls.
    void draw(QPainter& p, QPointF center, const QColor& color, int64_t rollValue, const TimerFrame& frame,
              const QString& elementPrefix) const;
};

// One text of a running timer's reading, from cache: draw paints it with
// its line box centred on at, within pad points of that box; look names
// what draw does.
using PieceDraw = std::function<void(QPainter& p, const QString& text, const QFont& font, QPointF at)>;
void drawCachedPiece(QPainter& p, paint::LayerCache& cache, const paint::LayerKey& look, const QString& text,
                     const QFont& font, QPointF at, double pad, const PieceDraw& draw);

// The rows, sized from size: the colon 0.012 x size higher in the upper
// row, 0.02 x size in the lower.
TimeRow upperRowText(int64_t first, int64_t second, double size, paint::FontWeight weight);
TimeRow lowerRowText(int64_t first, int64_t second, double size, paint::FontWeight weight);

// The two-row time text of the text looks: hours and minutes at 0.18 x
// size over seconds and hundredths at 0.30 x size, monospaced, overlapping
// by 0.05 x size; the whole column rolls on the hundredths.
class TimeStack {
public:
    TimeStack(const TimerComponents& c, double size, paint::FontWeight weight);

    const TimeRow& upper() const { return upper_; }
    const TimeRow& lower() const { return lower_; }
    QSizeF boxSize() const;
    QRectF rect(QPointF center) const { return {center - QPointF(boxSize().width(), boxSize().height()) / 2, boxSize()}; }
    QPointF upperCenter(QPointF center) const;
    QPointF lowerCenter(QPointF center) const;

    void draw(QPainter& p, QPointF center, const QColor& color, const TimerFrame& frame) const;
    // Each of the six texts (the four pairs and the two colons) with its
    // font and the centre of its line box.
    using PieceFn = std::function<void(const QString& text, const QFont& font, QPointF at)>;
    void forEachPiece(QPointF center, const PieceFn& fn) const;
    // Brings the rolls up to reading c, as draw() would; true while one moves.
    static bool followRolls(const TimerComponents& c, const TimerFrame& frame);

private:
    int64_t rollValue_;
    double size_;
    TimeRow upper_, lower_;
};

// The Dot Matrix panel's sides: the segment column and its margins.
struct DotMatrixLayout {
    explicit DotMatrixLayout(double size);
    double size;
    QSizeF column;             // the two rows of pairs and colons, 0.04 x size apart
    double horizontalMargin;   // max(0.075 x size, 12)
    double verticalMargin;     // max(0.06 x size, 9)
    QRectF panel(QPointF center) const;
};

// The count-up VEXOR timer: hours and minutes over seconds and hundredths
// in one of fourteen looks, the PAD's label below. A value; it reads no
// clock: its owner hands it the seconds to show.
struct VexorTimerView {
    std::optional<QDateTime> startTime;  // running since then; none: stopped
    double storedTime = 0;               // seconds counted before startTime
    QColor themeColor = Qt::white;
    QString format;
    QString label;

    // Every field, label included: a renamed timer draws its new label.
    bool operator==(const VexorTimerView& other) const;

    // A start time that names no moment (an invalid date) counts as none.
    bool isRunning() const { return startTime && startTime->isValid(); }
    // The seconds shown at a wall-clock moment (seconds since the epoch):
    // storedTime, plus the time since startTime while running; NaN,
    // infinities and negatives give 0, so a start still ahead shows zero.
    double elapsed(double wallSeconds) const;

    static TimerLook lookFor(const QString& format);
    TimerLook look() const { return lookFor(format); }
    // format without "digital_": the brand view's theme.
    QString brandTheme() const;
    // The label shows from size 60 on, over every look but the Vellmore
    // brand looks, whose frame prints it as its legend already.
    bool showsLabel(double size) const;

    // The smaller side of the offered area.
    static double sizeOf(const QRectF& rect);

    // Draws into rect: the look centred, then the label. ctx is for the
    // brand looks' view (none: they draw nothing).
    void paint(QPainter& p, const QRectF& rect, double elapsed, const TimerFrame& frame = {},
               FaceContext* ctx = nullptr) const;
    void lookLayers(QPainter& p, const QRectF& rect, double elapsed, double size, const TimerFrame& frame,
                    FaceContext* ctx) const;
    void drawLabel(QPainter& p, const QRectF& rect, double size) const;
    // The text looks' digits: the reading of elapsed at size in weight.
    static TimeStack timeStack(double elapsed, double size, paint::FontWeight weight);
    // What the brand view is made from: value is elapsed, startTime tells
    // whether it runs, theme and minDim as the view takes them.
    FaceInputs brandInputs(double elapsed, double size) const;

    // The looks, each centred on center.
    void standardLedLook(QPainter& p, QPointF center, double elapsed, double size, const TimerFrame& frame) const;
    void goldEleganceLook(QPainter& p, QPointF center, double elapsed, double size, const TimerFrame& frame) const;
    void crtMonospaceLook(QPainter& p, QPointF center, double elapsed, double size, const TimerFrame& frame) const;
    void cyberpunkLook(QPainter& p, QPointF center, double elapsed, double size, const TimerFrame& frame) const;
    void minimalistLook(QPainter& p, QPointF center, double elapsed, double size, const TimerFrame& frame) const;
    void retroLcdLook(QPainter& p, QPointF center, double elapsed, double size, const TimerFrame& frame) const;
    void flipClockLook(QPainter& p, QPointF center, double elapsed, double size, const TimerFrame& frame) const;
    void synthwaveLook(QPainter& p, QPointF center, double elapsed, double size, const TimerFrame& frame) const;
    void holographicBlueLook(QPainter& p, QPointF center, double elapsed, double size,
                             const TimerFrame& frame) const;
    void dotMatrixLook(QPainter& p, QPointF center, double elapsed, double size, const TimerFrame& frame) const;

    static QColor dotMatrixLit();
    static QColor dotMatrixUnlit();
};

} // namespace kestrune
