#pragma once
#include <QColor>
#include <QFont>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QSizeF>

namespace kestrune {

// The assign panel's three bands for a panel of height h: the header
// (0.07 h), the footer (0.12 h, at least 80) and the scroll band between
// them (at least 50). On a short panel they are taller than the panel.
struct PanelBands {
    double header = 0;
    double scroll = 0;
    double footer = 0;

    static PanelBands forHeight(double h);
    double total() const { return header + scroll + footer; }
};

// Where the fixed parts of the bands sit in a panel of that size.
struct PanelLayout {
    PanelBands bands;
    QRectF headerBand, scrollBand, footerBand;
    QRectF padButton;           // the header's "PAD n" button
    QRectF footerDivider;       // the line above the footer buttons
    QList<QRectF> footerButtons; // Cancel, Apply, Clear, TEST FIRE

    static PanelLayout compute(const QSizeF& size);
    static constexpr double sidePadding = 16;
    static constexpr double columnSpacing = 12;
    static constexpr double rowSpacing = 8;
    // The footer buttons' height: 8 points above and below a 12-point bold line.
    static double footerButtonHeight();
};

// The panel's fonts and colours.
struct PanelStyle {
    static QColor accentRed();          // FF2D55
    static QColor defaultBorderColor(); // (0.48, 0.48, 0.49)
    static QFont sectionTitleFont();    // 11-point bold monospaced
    static QFont padButtonFont();       // 23-point bold monospaced
    static QFont footerFont();          // 12-point bold
    static QFont testFireFont();        // 12-point black monospaced
};

// A divider: a one-point line of the background colour with the platform's
// separator drawn over it.
void drawPanelDivider(QPainter& p, const QRectF& line, const QColor& background);

} // namespace kestrune
