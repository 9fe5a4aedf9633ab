#pragma once
#include "paint/Effects.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kestrune::paint {

// Every function here keeps fractional font sizes (Fonts.h) and draws emoji
// that ask for colour presentation from the colour emoji font.

// The advance of one line of text.
double textWidth(const QFont& font, const QString& text);
// Ascent plus descent: the height of one line's box.
double lineHeight(const QFont& font);
double ascent(const QFont& font);
// One line's box (its advance by its line height) centred on center.
QRectF textBox(const QFont& font, const QString& text, QPointF center);

// One line of text: shrinks down to minimumScale of its size to fit the
// width, then elides at the end. Returns the font it settled on; its size
// and tracking shrink together and may be fractional.
QFont fittedFont(const QFont& font, const QString& text, double width, double minimumScale);
QString elided(const QFont& font, const QString& text, double width);

// The glyph outlines of one line with its box centred on center, for glows,
// masks and gradient fills shaped by letters. A colour emoji has no outline:
// draw it with drawTextAt inside withShadow or withMask instead.
QPainterPath textPath(const QString& text, const QFont& font, QPointF center);
// Draws one line with its box centred on center.
void drawTextAt(QPainter& p, const QString& text, const QFont& font, QPointF center, const QColor& color);
// Draws one line starting at origin on its baseline.
void drawTextOnBaseline(QPainter& p, const QString& text, const QFont& font, QPointF origin, const QColor& color);

// The user-perceived characters of a text: a letter with its accents, an
// emoji with its skin tone or its joined parts, a flag, each is one.
QStringList graphemes(const QString& text);
int graphemeCount(const QString& text);

// The floor a control's label shrinks to before it wraps: the 80 % the
// panels' buttons and captions shrink to.
constexpr double labelMinimumScale = 0.8;

struct TextStyle {
    TextStyle(QFont f, QColor c = Qt::white, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter)
        : font(std::move(f))
        , color(c)
        , alignment(a)
    {
    }
    // A control's label (drawLabel): it may shrink to the kit's floor.
    static TextStyle label(QFont f, QColor c = Qt::white, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter);

    QFont font;
    QColor color = Qt::white;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    double minimumScale = 1.0;  // shrink-to-fit floor; 1 = never shrink
    double tracking = 0;        // extra space between letters, points
    std::optional<QColor> shadowColor;  // a crisp copy behind the text ...
    QPointF shadowOffset {0, 1};        // ... moved by this much
    std::vector<Shadow> shadows;        // blurred shadows and glows, chained in order
};

// Draws one line inside rect: shrink-to-fit, then elide, then align.
void drawLine(QPainter& p, const QRectF& rect, const QString& text, const TextStyle& style);

// Wrapped text (word wrap) within width, lines centred or leading, with extra
// spacing between lines; returns the height used. Draws only when p is given.
double drawWrapped(QPainter* p, const QRectF& rect, const QString& text, const TextStyle& style, double lineSpacing);

// At most maxLines lines, wrapped at word boundaries within rect's width
// (line breaks kept). When they do not fit, the text shrinks down to
// style.minimumScale first, then the last line is elided. lineSpacing (may be
// negative) lies between lines; the block is aligned in rect by
// style.alignment. Returns the block's height; draws only when p is given.
double drawLines(QPainter* p, const QRectF& rect, const QString& text, const TextStyle& style, int maxLines,
                 double lineSpacing);

// A control's label (a button, a caption, a menu title) laid out in a room:
// whole on one line when it fits, shrinking down to style.minimumScale if it
// must; then wrapped at word boundaries onto as many lines, at most maxLines,
// as the room's height holds, shrinking again down to the floor; only then
// is the last line elided.
struct LabelFit {
    QFont font;
    QStringList lines;
    std::vector<double> lineWidths;
    bool elided = false;
    double width = 0;   // of the widest line
    double height = 0;  // of the block
};
LabelFit fitLabel(const QString& text, const TextStyle& style, QSizeF room, int maxLines = 2, double lineSpacing = 0);
// Draws a fitted label in rect, the block aligned by style.alignment.
void drawLabel(QPainter& p, const QRectF& rect, const QString& text, const TextStyle& style, int maxLines = 2,
               double lineSpacing = 0);
// Draws a label already fitted to rect's size (its lines as laid out).
void drawFittedLabel(QPainter& p, const QRectF& rect, const QString& text, const LabelFit& fit, const TextStyle& style,
                     double lineSpacing = 0);
// The height a label needs to stand whole at width on at most maxLines lines
// (the height of maxLines lines when even those cut it).
double labelHeight(const QString& text, const TextStyle& style, double width, int maxLines = 2,
                   double lineSpacing = 0);

// Records every text a drawing call of this kit cut short on this thread
// while it lives: what was asked, what was shown and on which device. The
// newest recorder of a thread hears them.
class ElisionRecorder {
public:
    struct Elision {
        QString text;
        QString shown;
        const QPaintDevice* device = nullptr;
        QRectF rect;
    };
    ElisionRecorder();
    ~ElisionRecorder();
    ElisionRecorder(const ElisionRecorder&) = delete;
    ElisionRecorder& operator=(const ElisionRecorder&) = delete;

    const std::vector<Elision>& elisions() const { return elisions_; }
    void clear() { elisions_.clear(); }
    // Called by the kit's drawing calls.
    static void note(const QPainter* p, const QString& text, const QString& shown, const QRectF& rect);

private:
    ElisionRecorder* outer_ = nullptr;
    std::vector<Elision> elisions_;
};

// One letter of a text laid along the bottom of a circle.
struct ArcLetter {
    QString letter;
    QPointF center;   // where the letter's box is centred
    double rotation;  // clockwise degrees about that centre
};
// The letters (graphemes) of text stepDegrees apart around the lowest point
// of the circle, symmetric about it, each turned so its foot faces the rim.
std::vector<ArcLetter> bottomArcLetters(const QString& text, QPointF center, double radius, double stepDegrees);
void drawTextAlongBottomArc(QPainter& p, const QString& text, const QFont& font, const QColor& color, QPointF center,
                            double radius, double stepDegrees);

} // namespace kestrune::paint
