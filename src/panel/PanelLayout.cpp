/*
 * Works out the assign panel's geometry from its size and supplies its fonts and colours.
 * PanelLayout::compute() stacks the bands from PanelBands::forHeight(), each starting where the
 * one above ends, then places the header button and the footer grid inside them. The button height
 * follows the metrics of footerFont(), so changing that font moves the grid.
 */
#include "panel/PanelLayout.h"

#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/TextLayout.h"
#include "widgets/controls/ControlPalette.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;

PanelBands PanelBands::forHeight(double h)
{
    // A height of 600 gives 42, 478 and 80. A height of 100 gives 7, 50 and 80, together 137.
    PanelBands b;
    b.header = 0.07 * h;
    b.footer = std::max(0.12 * h, 80.0);
    b.scroll = std::max(h - b.header - b.footer, 50.0);
    return b;
}

double PanelLayout::footerButtonHeight() { return 16 + std::ceil(lineHeight(PanelStyle::footerFont())); }

PanelLayout PanelLayout::compute(const QSizeF& size)
{
    PanelLayout l;
    const double w = size.width();
    l.bands = PanelBands::forHeight(size.height());
    l.headerBand = QRectF(0, 0, w, l.bands.header);
    l.scrollBand = QRectF(0, l.headerBand.bottom(), w, l.bands.scroll);
    l.footerBand = QRectF(0, l.scrollBand.bottom(), w, l.bands.footer);

    // Centred in the band, one point of padding above it.
    const double buttonHeight = 0.72 * l.bands.header;
    // A header of 50 gives a button of 36 at 7.5, leaving 6.5 below it.
    const double top = (l.bands.header - (buttonHeight + 1)) / 2 + 1;
    l.padButton = QRectF(sidePadding, top, std::max(0.0, w - 2 * sidePadding), buttonHeight);

    l.footerDivider = QRectF(0, l.footerBand.top(), w, 1);
    const double bh = footerButtonHeight();
    const double gridHeight = 2 * bh + rowSpacing;
    // Centred in what the one-point divider leaves of the footer.
    const double gridTop = l.footerDivider.bottom() + (l.bands.footer - 1 - gridHeight) / 2;
    const double columnWidth = std::max(10.0, (w - 2 * sidePadding - columnSpacing) / 2);
    // Filled row by row; the order of the list is what tells the buttons apart.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            l.footerButtons << QRectF(sidePadding + column * (columnWidth + columnSpacing),
                                      gridTop + row * (bh + rowSpacing), columnWidth, bh);
    return l;
}

QColor PanelStyle::accentRed() { return controls::ControlPalette::accentRed(); }
QColor PanelStyle::defaultBorderColor() { return controls::ControlPalette::defaultBorderColor(); }
QFont PanelStyle::sectionTitleFont() { return font(FontDesign::Monospaced, 11, FontWeight::Bold); }
QFont PanelStyle::padButtonFont() { return font(FontDesign::Monospaced, 23, FontWeight::Bold); }
QFont PanelStyle::footerFont() { return font(FontDesign::Default, 12, FontWeight::Bold); }
QFont PanelStyle::testFireFont() { return font(FontDesign::Monospaced, 12, FontWeight::Black); }

void drawPanelDivider(QPainter& p, const QRectF& line, const QColor& background)
{
    // The white is translucent, so the background goes first, or whatever lay beneath would show
    // through.
    p.fillRect(line, background);
    p.fillRect(line, withOpacity(Qt::white, 0.1));
}

} // namespace kestrune
