#pragma once
#include "paint/Fonts.h"

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace kestrune::paint {

// The system symbols the views name ("trash", "display.slash"), in one
// registry keyed by the design's names. Most are glyphs of Debian's Material
// icon font (fonts-material-design-icons-iconfont, loaded through
// QFontDatabase); a few are composed of glyphs or drawn here where no glyph
// fits. Every symbol is a path in a square em box, sized like a text glyph: a
// symbol at font size 20 fills a 20-point box. So glows, masks and gradient
// fills apply to it as to text. Like a glyph it takes a weight: heavier
// weights thicken its strokes, the light ones thin them.
bool hasSymbol(const QString& name);
QStringList symbolNames();

// The icon font's file, and whether it was found and loaded; without it the
// glyph-based symbols are empty paths and draw nothing.
QString symbolFontPath();
bool symbolFontLoaded();
// What a name is drawn from, for the record: "glyph delete", "composed ..." or "drawn".
QString symbolSource(const QString& name);

// The symbol's outline in its em box of fontSize points centred on center;
// empty for an unknown name.
QPainterPath symbolPath(const QString& name, double fontSize, QPointF center,
                        FontWeight weight = FontWeight::Regular);
// Draws the symbol at a font size in a colour, centred on a point. False (and
// nothing drawn) for an unknown name.
bool drawSymbol(QPainter& p, const QString& name, QPointF center, double fontSize, const QColor& color,
                FontWeight weight = FontWeight::Regular);
// Draws it fitted into the square centred in rect.
bool drawSymbol(QPainter& p, const QString& name, const QRectF& rect, const QColor& color,
                FontWeight weight = FontWeight::Regular);

// The symbol as an icon for menus and buttons of the platform: size points
// square, drawn at device pixel ratios 1 and 2. A null icon for an unknown name.
QIcon symbolIcon(const QString& name, double size, const QColor& color, FontWeight weight = FontWeight::Regular);

} // namespace kestrune::paint
