// The PAD face: how its text is measured, and what the 256 x 256 icon shows.
#include "editor/ButtonCellContentView.h"
#include "paint/Fonts.h"
#include "paint/TextLayout.h"
#include "support/ViewProbe.h"
#include "widgets/preview/ColorTokens.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace kestrune;

namespace {

ButtonCellContentView iconFace(QString emoji, QColor bg = Qt::black)
{
    ButtonCellContentView face;
    face.emoji = std::move(emoji);
    face.textColor = Qt::white;
    face.bgColor = bg;
    face.width = face.height = ButtonCellContentView::kIconSide;
    return face;
}

// The rows and columns holding light pixels (the white text on black).
QRect inkBounds(const QImage& img, QRect within = {})
{
    if (within.isNull())
        within = img.rect();
    QRect ink;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (qGray(img.pixel(x, y)) > 128)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace

TEST(PadFaceText, SpacingTags)
{
    struct Case {
        QString in;
        double ratio;
        QString text;
    } cases[] = {
        {"<s:25>AB", 0.25, "AB"},
        {"<S:0>A\\nB", 0.0, "A\nB"},
        {"<s:100>", 1.0, ""},
        {"<s:250>x", 2.5, "x"},
        {"<s:2a>x", 0.1, "<s:2a>x"},
        {"A<s:20>", 0.1, "A<s:20>"},
        {"\\n<s:20>x", 0.1, "\n<s:20>x"},  // the tag must open the whole text
        {"<s:20>\\nx", 0.2, "\nx"},
        {"<s:20> x ", 0.2, " x "},          // nothing after the tag is trimmed
        {"<s:>x", 0.1, "<s:>x"},
        {"plain", 0.1, "plain"},
    };
    for (const Case& c : cases) {
        const SpacingTag t = parseSpacingTag(c.in);
        EXPECT_DOUBLE_EQ(t.ratio, c.ratio) << c.in.toStdString();
        EXPECT_EQ(t.text, c.text) << c.in.toStdString();
    }
}

TEST(PadFaceText, LinesLengthsAndSizes)
{
    struct Case {
        QString emoji;
        int lines, n;
        double fontSize;  // at 256 x 256
    } cases[] = {
        {"A", 1, 1, 130},
        {"AB", 1, 2, 88},
        {"A\nB\nC", 3, 3, 64},
        {"ABC|DEF", 1, 6, 30},
        {"👍🏽", 1, 1, 130},                    // a skin tone is one character
        {"👨‍👩‍👧", 1, 1, 130},                    // so is a joined family
        {"🇯🇵🇫🇷", 1, 2, 88},                   // two flags
        {"A\r\nB", 3, 3, 64},                   // CR LF leaves an empty line
        {"A\u2028B\u0085C\u000BD", 4, 4, 50},
        {"<s:20>", 1, 1, 130},                  // only a tag: one empty line
        {"<s:20>\\nx", 2, 2, 88},
        {"  \n ABCDE \n ", 1, 5, 40},           // trimmed first
        {"ÀÉÎ", 1, 3, 64},
    };
    for (const Case& c : cases) {
        const FaceTextMetrics m = faceTextMetrics(c.emoji, 256, 256);
        EXPECT_EQ(m.lines.size(), c.lines) << c.emoji.toStdString();
        EXPECT_EQ(m.n, c.n) << c.emoji.toStdString();
        EXPECT_DOUBLE_EQ(m.fontSize, c.fontSize) << c.emoji.toStdString();
    }
    EXPECT_DOUBLE_EQ(faceTextMetrics("<s:25>A\nB", 256, 256).lineSpacing, 0.25 * 88);
    EXPECT_DOUBLE_EQ(faceTextMetrics("AB", 300, 120).fontSize, 120 * 0.78125 * 0.44) << "the smaller side";
    EXPECT_DOUBLE_EQ(faceSizeFactor(7), 0.15);
}

TEST(PadFace, IconPixels)
{
    // Filled from the face palette, the icon's corner is the colour itself.
    const QImage green = iconFace("", paletteColor(QString("go-green"), Qt::transparent)).render();
    ASSERT_EQ(green.size(), QSize(256, 256));
    EXPECT_EQ(green.pixelColor(1, 1), QColor(57, 255, 120));
    EXPECT_EQ(iconFace("", paletteColor(QString("standby-gray"), Qt::transparent)).render().pixelColor(1, 1).alpha(), 0);

    // One character is set at 130 points, two at 88.
    const QFont bold130 = paint::font(paint::FontDesign::Default, 130, paint::FontWeight::Bold);
    const double capHeight = paint::textPath("H", bold130, {128, 128}).boundingRect().height();
    const QRect one = inkBounds(iconFace("H").render());
    EXPECT_NEAR(one.height(), capHeight, 2.5);
    EXPECT_NEAR(one.center().x(), 128, 2);
    EXPECT_NEAR(one.center().y(), 128, 12) << "the line box is centred";
    EXPECT_NEAR(inkBounds(iconFace("HH").render()).height(), capHeight * 88 / 130, 2.5);

    // Blank-only text draws nothing.
    EXPECT_TRUE(inkBounds(iconFace(" \n\t ").render()).isNull());

    // "L|R" pins L to the left and R to the right, 3 % in.
    const QRect left = inkBounds(iconFace("I|I").render(), QRect(0, 0, 128, 256));
    const QRect right = inkBounds(iconFace("I|I").render(), QRect(128, 0, 128, 256));
    EXPECT_LT(left.left(), 40);
    EXPECT_GT(right.right(), 216);

    // The trackpad caption lies at the foot, whatever the label.
    ButtonCellContentView pad = iconFace("");
    pad.isTrackpad = true;
    pad.label = "Lights";
    const QRect caption = inkBounds(pad.render());
    ASSERT_FALSE(caption.isNull());
    EXPECT_GE(caption.top(), 228);
    EXPECT_LE(caption.bottom(), 252);
    EXPECT_LE(caption.width(), 216);
    pad.isTrackpad = false;
    EXPECT_TRUE(inkBounds(pad.render()).isNull()) << "no caption without the flag";
}

TEST(PadFace, PicturesAreAspectFilled)
{
    // Column x of the picture is coloured x mod 256 in red, x / 256 in green.
    QImage wide(512, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x)
            wide.setPixel(x, y, qRgb(x & 255, (x >> 8) * 200, 0));
    ButtonCellContentView face = iconFace("");
    face.customImage = wide;
    const QImage img = face.render();
    EXPECT_EQ(img.pixelColor(0, 128), QColor(128, 0, 0)) << "source pixel (128, 128)";
    EXPECT_EQ(img.pixelColor(255, 128), QColor(127, 200, 0)) << "source pixel (383, 128)";

    // The text lies over the picture.
    face.emoji = "H";
    EXPECT_EQ(face.render().pixelColor(128, 128), QColor(Qt::white));
    EXPECT_TRUE(face.renderPNG().has_value());
    EXPECT_EQ(QImage::fromData(*face.renderPNG()).size(), QSize(256, 256));
}
