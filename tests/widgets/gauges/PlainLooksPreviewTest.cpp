// Each plain look that the MONITOR catalogue offers, previewed in the
// editor's grid as its PAD's URL asks.
#include "GaugeTestSupport.h"

#include "widgets/FaceRegistry.h"
#include "widgets/preview/WidgetPreview.h"

#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::test;

// Follows the path from a PAD's URL to a drawn gauge for each listed kind and format. The URL
// becomes a preview spec, the registry makes a face from the spec's view and inputs, and the face
// is asked for its look and then drawn. A break at any of these steps fails with the URL in the
// trace.
TEST(PlainLookPreview, EveryCatalogueFormatReachesItsLook)
{
    const struct {
        const char* kind;
        std::vector<const char*> formats;
    } catalogue[] = {
        {"cpu", {"bar", "dashboard", "dots", "cyberpunk", "minimal", "text", "bignumber"}},
        {"cpu_core", {"text", "bar", "dots", "cyberpunk"}},
        {"gpu", {"bar", "dashboard", "dots", "cyberpunk", "minimal"}},
        {"mem", {"bar", "dashboard", "dots", "cyberpunk", "minimal", "text", "bignumber"}},
        {"bat", {"bar", "dashboard", "dots", "cyberpunk", "minimal", "text", "bignumber"}},
        {"wifi", {"text", "bar", "dashboard", "dots", "wave", "cyberpunk", "minimal", "bignumber"}},
        {"disk", {"text", "dashboard", "dots", "cyberpunk"}},
    };
    for (const auto& item : catalogue)
        for (const char* format : item.formats) {
            const QString url = QStringLiteral("sys://monitor/%1?format=%2").arg(item.kind, format);
            SCOPED_TRACE(url.toStdString());
            ButtonConfig pad;
            pad.actionURL = url;
            const PreviewSpec spec = widgetPreview(pad);
            EXPECT_EQ(spec.view, views::SystemMonitorWidget);
            EXPECT_EQ(spec.fit, PreviewFit::Inset);
            // The cast gives null for any other kind of face. The assertion then ends the whole
            // test, so the pointer is never used unchecked and the remaining formats are not
            // tried.
            const std::unique_ptr<WidgetFace> face = FaceRegistry::shared().make(spec.view, spec.inputs);
            const auto* gauge = dynamic_cast<const SystemMonitorWidgetFace*>(face.get());
            ASSERT_NE(gauge, nullptr);
            // Checked by name because a pixel count alone could not tell one look from another.
            EXPECT_EQ(gaugeLookName(gauge->look()), format) << "its own look, not the ring";
            paint::SteppedClock clock;
            FaceState state(clock);
            paint::LayerCache cache;
            const QImage img = drawFace(*gauge, {135.5, 135.5}, state, cache);
            int drawn = 0;
            // Every second pixel each way is enough: the 136 by 136 image gives 4624 samples, of
            // which more than 20 must be clearly opaque.
            for (int y = 0; y < img.height(); y += 2)
                for (int x = 0; x < img.width(); x += 2)
                    drawn += img.pixelColor(x, y).alpha() > 100;
            EXPECT_GT(drawn, 20);
        }
}
