#pragma once
#include "paint/Effects.h"
#include "paint/Fonts.h"

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <optional>

namespace kestrune {

// The kitchen timer's looks, in the order their names are tested.
enum class KitchenTimerLook {
    VBlack,           // "digital_vl_black", "vl_black"
    VBlue,            // "digital_vl_blue", "vl_blue"
    BSilver,          // "digital_bh_silver", "bh_silver"
    BBlack,           // "digital_bh_black", "bh_black"
    Cyberpunk,        // "digital2"
    RetroLcd,         // "digital4"
    Synthwave,        // "digital6"
    DotMatrix,        // "digital7"
    GoldElegance,     // "digital8"
    HolographicBlue,  // "digital9"
    CrtMonospace,     // "digital10"
    StandardLed,      // every other name: "digital1", "digital3", "digital5", "text", ""
};

// How a look sets the "00:00" readout.
struct KitchenReadoutStyle {
    paint::FontWeight weight = paint::FontWeight::Bold;
    paint::FontDesign design = paint::FontDesign::Monospaced;
    QColor fill;
    bool pinkToPurple = false;  // Synthwave: a gradient over the text's height instead of fill
    std::optional<paint::Shadow> glow;
};

// Where the parts of the face lie in an offered rectangle.
struct KitchenTimerLayout {
    double size = 0;     // the smaller side
    QRectF column;       // the rectangle inset by 0.06 x size
    QRectF display;      // the column's width, 0.45 x the height tall
    QRectF controlRow;   // the rest of the column, 0.04 x size below the display
    QRectF addMinuteButton, playButton;
    double cornerRadius = 0;  // of the whole face, 0.12 x size

    static KitchenTimerLayout of(const QRectF& rect);
};

// The kitchen timer at rest: a dark display reading "00:00" over a "+1m"
// and a play button, in one of twelve looks; themeColor tints the
// display's border, label is carried but not drawn. The countdown runs on
// the remote: the face reads no clock and never moves.
struct KitchenTimerPadView {
    QString format;
    QString label;
    QColor themeColor = Qt::white;

    bool operator==(const KitchenTimerPadView&) const = default;

    static KitchenTimerLook lookFor(const QString& format);
    static KitchenReadoutStyle readoutStyle(const QString& format);
    // The buttons know no Dot Matrix or Holographic Blue colours: those
    // looks keep the default ones.
    static QColor addMinuteButtonColor(const QString& format);
    static QColor playButtonColor(const QString& format);

    void paint(QPainter& p, const QRectF& rect) const;
    void displayPanel(QPainter& p, const QRectF& display, double size) const;
    void styledReadout(QPainter& p, const QString& text, QPointF center, double size) const;
    void controlRow(QPainter& p, const KitchenTimerLayout& layout) const;
    static void controlButton(QPainter& p, const QRectF& button, const QColor& color,
                              const std::optional<QString>& title, const std::optional<QString>& symbol, double size);
    static void buttonGloss(QPainter& p, const QRectF& button, double size);
};

} // namespace kestrune
