#pragma once
#include "widgets/WidgetFace.h"
#include "widgets/gauges/GaugeDispatch.h"

#include <QPainter>
#include <functional>
#include <map>
#include <memory>

namespace kestrune {

// What a plain look draws from: the record, its place and sizes, and the
// cell's animators and layer cache.
struct GaugeLookContext {
    const SystemMonitorWidgetView& view;
    const GaugeLayout& layout;
    FaceContext& face;
};
using GaugeLookPainter = std::function<void(QPainter&, const GaugeLookContext&)>;

// A brand view of row 2, made for one drawing; null when it has no look
// for these inputs (the cell then draws the PAD's own face).
using BrandMeterFactory = std::function<std::unique_ptr<WidgetFace>(const BrandMeterInputs&)>;
using BrandClockFactory = std::function<std::unique_ptr<WidgetFace>(const BrandClockInputs&)>;
using BrandCoreFactory = std::function<std::unique_ptr<WidgetFace>(const BrandCoreInputs&)>;

// The looks the system monitor widget hands its rows to. The widget's own
// (ring, CRT, the hardware gauges) are built in; the plain looks of rows
// 8 to 15 and the brand views of row 2 are added here by the code that
// draws them, one line each in addGaugeLooks() (GaugeLooks.cpp). A plain
// look not added draws as the ring; a brand view not added draws nothing.
class GaugeLookTable {
public:
    // The table every widget face reads: addGaugeLooks() ran on first use.
    static GaugeLookTable& shared();

    // A plain look (Text ... Minimal); false for any other look.
    bool addPlainLook(GaugeLook look, GaugeLookPainter painter);
    void setMeter(Brand brand, BrandMeterFactory factory);
    void setClock(Brand brand, BrandClockFactory factory);
    void setCoreView(Brand brand, BrandCoreFactory factory);

    const GaugeLookPainter* plainLook(GaugeLook look) const;
    bool hasPlainLook(GaugeLook look) const { return plainLook(look) != nullptr; }
    // Whether row 2 has a view for this kind and theme.
    bool hasBrandView(const QString& type, const QString& theme) const;
    // The brand view for a row-2 record; null when none is set or it declines.
    std::unique_ptr<WidgetFace> makeBrandView(const GaugeRecord& record) const;

private:
    std::map<GaugeLook, GaugeLookPainter> plain_;
    std::map<Brand, BrandMeterFactory> meters_;
    std::map<Brand, BrandClockFactory> clocks_;
    std::map<Brand, BrandCoreFactory> cores_;
};

// The registrations of the plain looks and brand views: one line each.
void addGaugeLooks(GaugeLookTable& table);

} // namespace kestrune
