#pragma once
#include "paint/LayerCache.h"
#include "widgets/meters/vellmore/VellmoreThemedContainer.h"

#include <QPainter>
#include <QSizeF>
#include <QString>

namespace kestrune {

// The panel round a unified brand view's figure in the Vellmore look: the
// themed container with these fields as they are. The content is handed
// the container's display window (20 x 20 at least).
struct VellmoreFrameView {
    bool isBlackTheme = false;
    QString label;  // the legend; empty prints none
    QSizeF size;
    VellmoreWindowContent content;

    VellmoreThemedContainer container() const { return {isBlackTheme, label, size, content}; }
    QSizeF windowSize() const { return container().geometry().window.size(); }
    void paint(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const
    {
        container().paint(p, cache);
    }
};

} // namespace kestrune
