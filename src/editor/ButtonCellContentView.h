#pragma once
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestrune {

// A face text's leading spacing tag ("<s:25>" sets the rows 0.25 of the
// font size apart), after "\n" escapes became line feeds.
struct SpacingTag {
    double ratio = 0.1;  // without a tag
    QString text;        // the text without its tag
    bool operator==(const SpacingTag&) const = default;
};
// "\n" (backslash, n) becomes a line feed; then a tag "<s:DIGITS>" or
// "<S:DIGITS>" at the very start sets the ratio to DIGITS / 100 and goes.
SpacingTag parseSpacingTag(const QString& text);

// How a face text is laid out on a face of a given size.
struct FaceTextMetrics {
    QStringList lines;       // split at every line-break character; at least one
    double spacingRatio = 0.1;
    int n = 1;               // the larger of the line count and the longest line
    double factor = 0.65;    // by n: 0.65, 0.44, 0.32, 0.25, 0.20, then 0.15
    double fontSize = 0;     // side x 0.78125 x factor
    double lineSpacing = 0;  // spacingRatio x fontSize
};
// The lines of a text: every U+000A to U+000D, U+0085, U+2028 and U+2029
// is a break of its own, so CR LF leaves an empty line between them.
QStringList faceLines(const QString& text);
// The user-perceived characters of a line once its "|" are gone.
int faceLineLength(const QString& line);
double faceSizeFactor(int n);
// emoji as stored: trimmed, then its spacing tag read.
FaceTextMetrics faceTextMetrics(const QString& emoji, double width, double height);

// The face of one PAD: background, picture (aspect-filled), face text and,
// on a trackpad PAD, the "TRACK PAD" caption. A pure value: the grid cell
// draws it at the cell's size, the save and the paste render it at 256 x
// 256, scale 1, as the PAD's automatic icon. label travels with the face;
// no layer draws it.
struct ButtonCellContentView {
    QString emoji;
    QString label;
    QColor textColor = Qt::white;
    QColor bgColor = Qt::transparent;
    QImage customImage;  // null: no picture
    bool isTrackpad = false;
    double width = 0;
    double height = 0;

    static constexpr double kIconSide = 256;

    // Draws the face in the frame width x height at topLeft, clipped to it.
    void paint(QPainter& p, QPointF topLeft = {}) const;
    // The face on a transparent image of width x height points at scale.
    QImage render(double scale = 1.0) const;
    // render(1.0) as PNG bytes; none when nothing could be drawn or encoded.
    std::optional<QByteArray> renderPNG() const;
};

} // namespace kestrune
