#include "Canvas.h"

#include "paint/Shapes.h"
#include "paint/Symbols.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kestrune::paint;
using namespace kestrune::paint::test;

namespace {
// Every symbol name the views use (the last three: the dark panel's controls).
const char* const kViewSymbols[] = {
    "alarm", "antenna.radiowaves.left.and.right.slash", "app", "arrow.counterclockwise",
    "arrow.counterclockwise.circle.fill", "arrow.down", "arrow.down.circle.fill", "arrow.left", "arrow.right",
    "arrow.triangle.2.circlepath", "arrow.up", "arrow.up.and.down.and.arrow.left.and.right",
    "arrow.up.left.and.arrow.down.right", "arrow.up.right.square", "badge.plus.radiowaves.right", "battery.100",
    "cable.connector", "camera", "camera.viewfinder", "checkmark.circle.fill", "chevron.down", "chevron.right",
    "clock", "clock.badge.exclamationmark", "cpu", "cursorarrow.click.2", "display.slash", "doc.on.clipboard",
    "doc.on.clipboard.fill", "doc.on.doc", "doc.text", "dot.square", "exclamationmark.triangle.fill", "flame.fill",
    "folder", "gearshape", "gearshape.fill", "globe", "info.circle", "internaldrive", "ipad",
    "ipad.and.arrow.forward", "ipad.landscape", "keyboard", "laptopcomputer", "lock.shield", "memorychip",
    "network", "network.badge.shield.half.filled", "paintpalette.fill", "photo", "play.fill", "plus.viewfinder",
    "power", "power.circle.fill", "qrcode", "record.circle", "rectangle.compress.vertical", "safari", "safari.fill",
    "slider.horizontal.below.rectangle", "sparkles", "speaker.wave.3", "square.and.arrow.down",
    "square.and.arrow.up", "square.fill", "square.grid.3x2.fill", "square.grid.3x3.fill",
    "square.grid.3x3.topleft.filled", "square.split.2x2", "star.fill", "stop.circle.fill", "sun.max", "timer",
    "trash", "trash.fill", "viewfinder", "waveform", "wifi", "xmark", "xmark.circle",
    "magnifyingglass", "xmark.circle.fill", "checkmark", "pencil",
};

// Every symbol name the host's sources ask for by a literal: the arguments
// of the kit's symbol calls, and what a declaration named for a symbol
// holds ("symbols[] = {...}", "iconSymbol() const { return ... }").
QMap<QString, QString> symbolNamesInSources()
{
    static const QRegularExpression call(QStringLiteral(R"(\b(drawSymbol|symbolPath|symbolIcon|setSymbol|hasSymbol)\s*\()"));
    static const QRegularExpression declaration(QStringLiteral(R"(\b\w*[sS]ymbols?\s*(\[\])?\s*(=|\(\)\s*const\s*\{))"));
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    QMap<QString, QString> names; // name -> the first file asking for it
    auto collect = [&](const QString& text, const QString& file) {
        for (auto m = literal.globalMatch(text); m.hasNext();)
            if (const QString name = m.next().captured(1); !names.contains(name))
                names.insert(name, file);
    };
    const QString root = QStringLiteral(KESTRUNE_SOURCE_DIR "/src");
    QDirIterator files(root, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (QFileInfo(path).baseName() == u"Symbols")
            continue; // the registry itself
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        const QString file = path.mid(root.size() + 1);
        for (auto m = call.globalMatch(text); m.hasNext();) {
            // The call's arguments, up to its closing parenthesis.
            qsizetype i = m.next().capturedEnd(), depth = 1;
            const qsizetype from = i;
            for (; i < text.size() && depth > 0; ++i)
                depth += text[i] == u'(' ? 1 : text[i] == u')' ? -1 : 0;
            collect(text.mid(from, i - from), file);
        }
        for (const QString& line : text.split(u'\n'))
            if (declaration.match(line).hasMatch())
                collect(line, file);
    }
    return names;
}

} // namespace

TEST(PaintSymbolFont, TheIconFontIsInstalledAndLoaded)
{
    ASSERT_TRUE(symbolFontLoaded()) << "the symbol font " << symbolFontPath().toStdString()
                                    << " is missing or unreadable: install fonts-material-design-icons-iconfont";
}

TEST(PaintSymbolFont, EveryViewSymbolRendersAGlyph)
{
    ASSERT_TRUE(symbolFontLoaded()) << "install fonts-material-design-icons-iconfont";
    QStringList seen;
    for (const char* name : kViewSymbols) {
        ASSERT_TRUE(hasSymbol(name)) << name << " is not in the registry";
        const QPainterPath path = symbolPath(name, 24, {12, 12});
        ASSERT_FALSE(path.isEmpty()) << name << " (" << symbolSource(name).toStdString() << ") has no outline";
        EXPECT_TRUE(QRectF(-0.5, -0.5, 25, 25).contains(path.boundingRect())) << name << " stays in its em box";
        const QImage img = render(24, 24, [&](QPainter& p) { EXPECT_TRUE(drawSymbol(p, name, QPointF(12, 12), 24, Qt::white)); });
        const int lit = litPixels(img, {}, 128);
        EXPECT_GT(lit, 15) << name;
        EXPECT_LT(lit, 24 * 24) << name << " is more than a filled box";
        seen.append(name);
    }
    for (const QString& name : symbolNames())
        EXPECT_TRUE(seen.contains(name)) << name.toStdString() << " is registered but not tested";
}

// drawSymbol draws nothing for a name it does not know: a badge or button
// would stand empty without a word.
TEST(PaintSymbolFont, EveryNameTheSourcesAskForIsRegistered)
{
    const QMap<QString, QString> asked = symbolNamesInSources();
    EXPECT_TRUE(asked.contains("pencil")) << "the scan reads the sources";
    EXPECT_GT(asked.size(), 30);
    for (auto it = asked.begin(); it != asked.end(); ++it)
        EXPECT_TRUE(hasSymbol(it.key())) << it.value().toStdString() << " asks for the unknown symbol \""
                                         << it.key().toStdString() << '"';
}

TEST(PaintSymbolFont, ASymbolIsSizedLikeAGlyphAndFitsARect)
{
    const QRectF at20 = symbolPath("trash", 20, {50, 50}).boundingRect();
    const QRectF at40 = symbolPath("trash", 40, {50, 50}).boundingRect();
    EXPECT_NEAR(at40.width(), 2 * at20.width(), 1e-6);
    EXPECT_NEAR(at40.center().x(), 50, 1.0);
    EXPECT_LE(at20.height(), 20);
    // Fitted into a wide rect, the symbol takes its height and its middle.
    const QImage img = render(100, 30, [](QPainter& p) { drawSymbol(p, "square.fill", QRectF(0, 0, 100, 30), Qt::white); });
    const QRect ink = litBounds(img, 128);
    EXPECT_NEAR(ink.center().x(), 50, 1.5);
    EXPECT_GT(ink.height(), 15);
    EXPECT_LE(ink.height(), 30);

    // Weights thicken and thin the strokes like a font's.
    auto inkAt = [](FontWeight w) {
        return litPixels(render(48, 48, [&](QPainter& p) { drawSymbol(p, "xmark", QPointF(24, 24), 48, Qt::white, w); }),
                         {}, 128);
    };
    EXPECT_LT(inkAt(FontWeight::Light), inkAt(FontWeight::Regular));
    EXPECT_LT(inkAt(FontWeight::Regular), inkAt(FontWeight::Bold));
    EXPECT_LT(inkAt(FontWeight::Bold), inkAt(FontWeight::Black));

    QImage none = canvas(8, 8);
    QPainter p(&none);
    EXPECT_FALSE(drawSymbol(p, "no.such.symbol", QPointF(4, 4), 8, Qt::white));
    EXPECT_TRUE(symbolPath("no.such.symbol", 8, {4, 4}).isEmpty());
}

// A kept path handed out as it is would be painted by several threads
// through the same outline data, which Qt fills in lazily. A QPainterPath
// is its one pointer to that data.
const void* pathData(const QPainterPath& path)
{
    static_assert(sizeof(QPainterPath) == sizeof(void*));
    return *reinterpret_cast<const void* const*>(&path);
}

TEST(PaintSymbolFont, KeptSymbolsAreHandedOutWithDataOfTheirOwn)
{
    const QString name = symbolNames().first();
    // A 24-point symbol at the box's middle is placed by the identity.
    const QPainterPath a = symbolPath(name, 24, QPointF(12, 12));
    const QPainterPath b = symbolPath(name, 24, QPointF(12, 12));
    ASSERT_GT(a.elementCount(), 0);
    EXPECT_EQ(a, b);
    EXPECT_NE(pathData(a), pathData(b));

    const QPainterPath c = a;
    const QPainterPath d = unshared(c);
    EXPECT_EQ(d, a);
    EXPECT_EQ(pathData(c), pathData(a)) << "a copy shares";
    EXPECT_NE(pathData(d), pathData(a));
    EXPECT_EQ(d.fillRule(), a.fillRule());
}
