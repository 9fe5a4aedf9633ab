#include "widgets/preview/PreviewPane.h"

#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"

#include <algorithm>

namespace kestrune {

using namespace paint;

QRectF previewLayoutRect(const PreviewSpec& spec, const QRectF& cellRect)
{
    if (spec.fit == PreviewFit::Inset)
        return cellRect.adjusted(kPreviewInset, kPreviewInset, -kPreviewInset, -kPreviewInset);
    return cellRect;
}

QRectF previewFaceRect(const PreviewSpec& spec, const QRectF& cellRect)
{
    QRectF r = cellRect;
    if (spec.fit == PreviewFit::Inset)
        r.adjust(kPreviewInset, kPreviewInset, -kPreviewInset, -kPreviewInset);
    // A scale of zero or less is ignored, as in previewScale. Without an inset, a 100 by 100 cell
    // at (0, 0) with scale 0.8 gives its centre (50, 50) plus (-50, -50) * 0.8, so an 80 by 80
    // rectangle at (10, 10).
    if (spec.scale != 1.0 && spec.scale > 0) {
        const QPointF c = cellRect.center();
        r = QRectF(c + (r.topLeft() - c) * spec.scale, r.size() * spec.scale);
    }
    return r;
}

void drawPreviewStandIn(QPainter& p, const QRectF& rect, const PreviewSpec& spec, LayerCache& cache)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const FaceInputs& in = spec.inputs;
    QString view = spec.view;
    if (view.endsWith(QLatin1String("View")))
        view.chop(4);
    // The look it was asked for: what the view picks its face by.
    QString look = in.format;
    // The format wins unless it is empty or the plain "text"; then the theme is tried, then the
    // style, and with both empty the format stays.
    if (look.isEmpty() || look == u"text")
        look = !in.theme.isEmpty() ? in.theme : !in.style.isEmpty() ? in.style : look;
    const QString kind = in.kind;
    // The drawing below reads these values and rect's size. Anything more it comes to read must
    // join the key, or a layer cached for another value could be shown.
    const LayerKey key = LayerKey::of(QStringLiteral("preview.standIn"), view, look, kind, in.themeColor);
    drawCachedLayer(p, key, rect, [&](QPainter& lp) {
        const QRectF r(QPointF(0, 0), rect.size());
        const double s = std::min(r.width(), r.height());
        const QRectF plate = r.adjusted(0.06 * s, 0.06 * s, -0.06 * s, -0.06 * s);
        const QPainterPath shape = continuousRoundedRect(plate, 0.08 * s);
        lp.fillPath(shape, grey(0.08, 0.92));
        // A stroke straddles its path, so the path is moved in by half the width to keep the
        // dashes within the plate.
        const double edge = std::max(1.0, 0.01 * s);
        strokePath(lp, continuousRoundedRect(plate.adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2), 0.08 * s),
                   dashed(makePen(withOpacity(in.themeColor, 0.45), edge), {4, 3}));
        // One line each: the view in the widget colour, then its kind and look.
        struct Line {
            QString text;
            TextStyle style;
        };
        std::vector<Line> lines {{view, TextStyle(font(FontDesign::Monospaced, std::max(7.0, 0.085 * s), FontWeight::Bold),
                                                  withOpacity(in.themeColor, 0.9), Qt::AlignCenter)}};
        // The look is dropped when it repeats the kind. With fewer than two lines there is only
        // the view's name, which is not compared.
        for (const QString& d : {kind, look})
            if (!d.isEmpty() && (lines.size() < 2 || lines.back().text != d))
                lines.push_back({d, TextStyle(font(FontDesign::Monospaced, std::max(6.0, 0.075 * s)),
                                              withOpacity(Qt::white, 0.7), Qt::AlignCenter)});
        const double pad = 0.06 * s, gap = 0.02 * s;
        const QRectF box = plate.adjusted(pad, pad, -pad, -pad);
        // Starting one gap below zero leaves gaps only between lines: three lines of 10 with a gap
        // of 2 come to -2 + 3 * 12 = 34.
        double total = -gap;
        for (Line& l : lines) {
            l.style.minimumScale = 0.6;
            total += lineHeight(l.style.font) + gap;
        }
        // Text taller than the box starts at its top edge and runs over at the bottom instead of
        // at both ends.
        double y = box.top() + std::max(0.0, (box.height() - total) / 2);
        for (const Line& l : lines) {
            const double h = lineHeight(l.style.font);
            drawLine(lp, QRectF(box.left(), y, box.width(), h), l.text, l.style);
            y += h + gap;
        }
    }, cache);
}

void drawZoneBadge(QPainter& p, const QRectF& cellRect, const ZoneBadge& badge)
{
    constexpr double kPadding = 4;
    const QFont f = font(FontDesign::Rounded, 9, FontWeight::Bold);
    const double w = textWidth(f, badge.caption), h = lineHeight(f);
    // The text is placed by its middle: with the cell's right edge at 100 and a caption 20 wide,
    // the centre lies at 100 - 4 - 10 = 86.
    const QPointF centre(cellRect.right() - kPadding - w / 2, cellRect.bottom() - kPadding - h / 2);
    drawTextAt(p, badge.caption, f, centre, badge.color);
}

PreviewPane::PreviewPane(std::function<void()> repaint, Ticker& ticker, const FaceRegistry& registry,
                         LayerCache& cache)
    : cache_(cache)
    , face_(std::move(repaint), ticker, registry, cache)
{
}

void PreviewPane::setSpec(std::optional<PreviewSpec> spec)
{
    // An equal spec leaves the face alone, so callers may set it again at each update.
    if (spec == spec_)
        return;
    if (spec) {
        // Only a change of view sets a new face; otherwise the current one just receives the new
        // inputs.
        if (!spec_ || spec_->view != spec->view)
            face_.setFace(spec->view, spec->inputs);
        else
            face_.setInputs(spec->inputs);
    } else {
        face_.setFace({}, {});
    }
    // Stored last, because the test above needs the previous view and the calls read spec before
    // it is moved from.
    spec_ = std::move(spec);
}

void PreviewPane::paint(QPainter& p, const QRectF& cellRect)
{
    standIn_ = false;
    if (!spec_)
        return;
    // The face is laid out in the cell (or its inset) and scaled over the
    // whole cell, so what it draws past its own rectangle is not cut off.
    if (!face_.paint(p, cellRect, previewLayoutRect(*spec_, cellRect), previewScale(*spec_))) {
        const QRectF faceRect = previewFaceRect(*spec_, cellRect);
        standIn_ = true;
        drawPreviewStandIn(p, faceRect, *spec_, cache_);
    }
    if (spec_->badge)
        drawZoneBadge(p, cellRect, *spec_->badge);
}

} // namespace kestrune
