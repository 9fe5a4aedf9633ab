#pragma once
// A page of 30 face cells laid out as the editor's grid, 6 by 5 cells of
// 143.5 points with 8-point gaps, for the face benchmarks.
#include "BenchSupport.h"
#include "paint/Ticker.h"
#include "widgets/FaceCell.h"

#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>
#include <vector>

namespace kestrune::bench {

constexpr double kEditorCell = 143.5;

class FacePage {
public:
    // face(i) names cell i's face and gives its inputs.
    FacePage(paint::Ticker& ticker, double dpr, const std::function<std::pair<QString, FaceInputs>(int)>& face)
        : image_(canvas({6 * kEditorCell + 5 * kGap, 5 * kEditorCell + 4 * kGap}, dpr))
    {
        for (int i = 0; i < 30; ++i) {
            cells_.push_back(std::make_unique<FaceCell>([] {}, ticker));
            auto [name, inputs] = face(i);
            cells_.back()->setFace(name, std::move(inputs));
        }
    }
    FaceCell& cell(int i) { return *cells_[size_t(i)]; }
    void repaint()
    {
        image_.fill(QColor(8, 8, 12));
        QPainter p(&image_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        for (int i = 0; i < 30; ++i) {
            const QRectF r((i % 6) * (kEditorCell + kGap), (i / 6) * (kEditorCell + kGap), kEditorCell, kEditorCell);
            cells_[size_t(i)]->paint(p, r);
        }
    }

private:
    static constexpr double kGap = 8;
    QImage image_;
    std::vector<std::unique_ptr<FaceCell>> cells_;
};

} // namespace kestrune::bench
