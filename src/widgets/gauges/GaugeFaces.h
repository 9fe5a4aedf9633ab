#pragma once
#include "widgets/FaceRegistry.h"
#include "widgets/WidgetFace.h"
#include "widgets/gauges/GaugeLooks.h"

#include <memory>

namespace kestrune {

// The face of a MONITOR PAD: measures its frame and hands the figure to
// the one look its dispatch chooses. The animators of each look live in
// the cell's FaceState under the look's name, so a new look shows at rest.
class SystemMonitorWidgetFace : public WidgetFace {
public:
    explicit SystemMonitorWidgetFace(SystemMonitorWidgetView view,
                                     const GaugeLookTable& table = GaugeLookTable::shared());
    // The face for the preview dispatcher's inputs; null for a brand theme
    // whose view is not there (the cell then draws the PAD's own face).
    static std::unique_ptr<WidgetFace> make(const FaceInputs& inputs,
                                            const GaugeLookTable& table = GaugeLookTable::shared());

    const SystemMonitorWidgetView& view() const { return view_; }
    // The look drawn: the dispatch's, or the ring for a plain look not built.
    GaugeLook look() const;

    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override;
    double nextFrameTime(const FaceContext& ctx) const override;

private:
    SystemMonitorWidgetView view_;
    const GaugeLookTable& table_;
    mutable std::unique_ptr<WidgetFace> brand_;  // row 2's view of the last paint
};

// Registers SystemMonitorWidgetView and one gallery entry per look built
// ("gauges.tachometer", ...: each kind at 0, 38.5, 85 and 150 per cent).
void registerGaugeFaces(FaceRegistry& registry);

} // namespace kestrune
