/*
 * Fills and serves the table that leads from a look or a brand to the function that draws it. The
 * shared table is built and filled on first request; painters are then found by look and view
 * factories by brand. hasBrandView picks its map from the kind's text, makeBrandView from the
 * alternative the record holds, and both get the key by passing the theme to brandOf. In both, a
 * brand that is absent or set to an empty function counts as having no view.
 */
#include "widgets/gauges/GaugeLooks.h"

#include "widgets/meters/vellmore/SystemMonitorVellmoreClockView.h"
#include "widgets/meters/vellmore/SystemMonitorVellmoreMeterView.h"
#include "widgets/gauges/brand/UnifiedDigitalCoreView.h"
#include "widgets/gauges/looks/BarGaugeLook.h"
#include "widgets/gauges/looks/BigNumberLook.h"
#include "widgets/gauges/looks/CyberpunkPanelLook.h"
#include "widgets/gauges/looks/DashboardGaugeLook.h"
#include "widgets/gauges/looks/DotMeterLook.h"
#include "widgets/gauges/looks/MinimalRingLook.h"
#include "widgets/gauges/looks/TextReadoutLook.h"
#include "widgets/gauges/looks/WaveFillLook.h"
#include "widgets/meters/brennhalt/BrennhaltMeterFaces.h"

namespace kestrune {

void addGaugeLooks(GaugeLookTable& table)
{
    // One line per look, as its code lands:
    //   table.addPlainLook(GaugeLook::Text, &textReadoutView);
    //   table.setMeter(Brand::Vellmore, &makeVellmoreMeter);
    (void)table;
    // Each call fills a key of its own, so their order does not matter; a second call with the
    // same key would replace the first function.
    table.setMeter(Brand::Vellmore, &makeVellmoreMeter);
    table.setCoreView(Brand::Vellmore, &makeUnifiedDigitalCoreView);
    table.setCoreView(Brand::Brennhalt, &makeUnifiedDigitalCoreView);
    table.addPlainLook(GaugeLook::Text, &textReadoutView);
    table.addPlainLook(GaugeLook::BigNumber, &bigNumberView);
    table.addPlainLook(GaugeLook::Bar, &barGaugeView);
    table.addPlainLook(GaugeLook::Dashboard, &dashboardGaugeView);
    table.addPlainLook(GaugeLook::Dots, &dotMeterView);
    table.addPlainLook(GaugeLook::Wave, &waveFillView);
    table.addPlainLook(GaugeLook::Cyberpunk, &cyberpunkPanelView);
    table.addPlainLook(GaugeLook::Minimal, &minimalRingView);
    table.setMeter(Brand::Brennhalt, &makeBrennhaltMeterView);
    table.setClock(Brand::Brennhalt, &makeBrennhaltClockView);
    table.setClock(Brand::Vellmore, &makeVellmoreClockView);
}

GaugeLookTable& GaugeLookTable::shared()
{
    // The lambda runs once even when several threads arrive together, since the language guards a
    // local static's initialization. Only this filling is guarded: a later add or set call takes
    // no lock against readers. The table is never deleted here, so it outlasts other statics at
    // exit.
    static GaugeLookTable* table = [] {
        auto* t = new GaugeLookTable;
        // The new table is passed in because a registration that called shared() would re-enter
        // the initialization still running, which is undefined.
        addGaugeLooks(*t);
        return t;
    }();
    return *table;
}

bool GaugeLookTable::addPlainLook(GaugeLook look, GaugeLookPainter painter)
{
    // The range test relies on the enum keeping the plain looks together, from Text to Minimal.
    // Refusing an empty painter means that a pointer from plainLook can be called without a
    // further test.
    if (look < GaugeLook::Text || look > GaugeLook::Minimal || !painter)
        return false;
    plain_[look] = std::move(painter);
    return true;
}

// Unlike addPlainLook, the three setters accept an empty function, which is why the lookups test
// it->second before using it.
void GaugeLookTable::setMeter(Brand brand, BrandMeterFactory factory) { meters_[brand] = std::move(factory); }

void GaugeLookTable::setClock(Brand brand, BrandClockFactory factory) { clocks_[brand] = std::move(factory); }

void GaugeLookTable::setCoreView(Brand brand, BrandCoreFactory factory) { cores_[brand] = std::move(factory); }

const GaugeLookPainter* GaugeLookTable::plainLook(GaugeLook look) const
{
    // Map nodes do not move, so the pointer stays good while other looks are added.
    const auto it = plain_.find(look);
    return it != plain_.end() ? &it->second : nullptr;
}

bool GaugeLookTable::hasBrandView(const QString& type, const QString& theme) const
{
    // Answers without making the view. A factory may still decline the inputs, so true here does
    // not promise a non-null result from makeBrandView.
    switch (brandViewFor(type)) {
    case BrandView::Core: {
        const auto it = cores_.find(brandOf(theme));
        return it != cores_.end() && it->second;
    }
    case BrandView::Clock: {
        const auto it = clocks_.find(brandOf(theme));
        return it != clocks_.end() && it->second;
    }
    case BrandView::Meter: {
        const auto it = meters_.find(brandOf(theme));
        return it != meters_.end() && it->second;
    }
    }
    return false;
}

std::unique_ptr<WidgetFace> GaugeLookTable::makeBrandView(const GaugeRecord& record) const
{
    // A record holds one alternative, so at most one of these blocks is entered, and a plain
    // record falls through to null.
    if (const auto* meter = std::get_if<BrandMeterInputs>(&record)) {
        const auto it = meters_.find(brandOf(meter->theme));
        return it != meters_.end() && it->second ? it->second(*meter) : nullptr;
    }
    if (const auto* clock = std::get_if<BrandClockInputs>(&record)) {
        const auto it = clocks_.find(brandOf(clock->theme));
        return it != clocks_.end() && it->second ? it->second(*clock) : nullptr;
    }
    if (const auto* core = std::get_if<BrandCoreInputs>(&record)) {
        const auto it = cores_.find(brandOf(core->theme));
        return it != cores_.end() && it->second ? it->second(*core) : nullptr;
    }
    return nullptr;
}

} // namespace kestrune
