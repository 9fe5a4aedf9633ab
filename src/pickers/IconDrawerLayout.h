#pragma once
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace kestrune {

// Where everything of the icon drawer lies, from the layer's size, the
// opening control's frame, the suggestions' sizes (in pixels) and whether
// the crop settings are shown. The scroll content's parts are in the
// content's own coordinates, the rest in the drawer's.
struct IconDrawerLayout {
    static constexpr double previewSide = 160;

    // The drawer in the layer.
    double top = 0;
    double width = 0;
    double height = 0;
    // The most the scroll area may take; it takes its content's height up to that.
    double scrollLimit = 0;

    // Drawer coordinates.
    QRectF scrollArea;
    QRectF footerDivider;
    QRectF footer;
    QRectF cancelButton;
    QRectF confirmButton;

    // Scroll content coordinates.
    double contentHeight = 0;
    QRectF sourceColumn;
    QList<QRectF> sourceButtons; // "Select from File", "Clipboard", "Select Screen Area"
    QRectF suggestionDivider;    // empty without suggestions
    QList<QRectF> suggestionButtons;
    QRectF columnDivider;
    QRectF previewColumn;
    QRectF previewBox;
    QRectF cropTitle;            // empty while the crop settings are hidden
    QList<QRectF> cropButtons;   // catalogue order, ids 1 to 8

    static IconDrawerLayout compute(const QSizeF& layer, const QRectF& trigger, const QList<QSize>& suggestionSizes,
                                    bool cropShown);

    // The scroll height limit of the icon drawer's rule.
    static double scrollHeightLimit(const QSizeF& layer, const QRectF& trigger, double top);

    // The two lines of a suggestion button.
    static QString suggestionTitle(int position) { return QStringLiteral("Suggestion %1").arg(position + 1); }
    static QString suggestionSize(const QSize& size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }
};

} // namespace kestrune
