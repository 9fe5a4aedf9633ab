#pragma once
// Live knobs over a value the test keeps, 300 x 100, and what their
// callbacks heard.
#include "widgets/knobs/DisplayDimmerWidgetView.h"
#include "widgets/knobs/MachinedMasterKnobView.h"
#include "widgets/knobs/VolumeKnobFaces.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <memory>
#include <vector>

namespace kestrune::test {

struct LiveKnob {
    LiveKnob(const QString& view, double start)
        : value(start)
        , host(makeVolumeKnob(view, KnobBinding::of(value), "Volume", [this](double v) { changes.push_back(v); }))
    {
        host->resize(300, 100);
    }
    double value;
    std::vector<double> changes;
    std::unique_ptr<KnobHost> host;
};

// The master knob in a theme, with its own onChange.
struct LiveMasterKnob {
    LiveMasterKnob(const QString& theme, double start)
        : value(start)
        , host(makeMachinedMasterKnob(KnobBinding::of(value), theme, "Volume",
                                      [this](double v) { changes.push_back(v); }))
    {
        host->resize(300, 100);
    }
    double value;
    std::vector<double> changes;
    std::unique_ptr<KnobHost> host;
};

// A dimmer knob; with tappable false it has no onDoubleTap.
struct LiveDimmer {
    explicit LiveDimmer(double start, bool isBlackout = false, bool tappable = true)
        : value(start)
        , host(makeDisplayDimmer(
              {[this] { return value; },
               [this](double v) {
                   writes.push_back(v);
                   value = v;
               }},
              isBlackout, 2, QStringLiteral("rotary"), [this](double v) { changes.push_back(v); },
              tappable ? std::function<void()>([this] { ++taps; }) : std::function<void()>()))
    {
        host->resize(300, 100);
    }
    double value;
    std::vector<double> changes, writes;
    int taps = 0;
    std::unique_ptr<KnobHost> host;
};

// Qt's own mouse event, sent straight to the widget (no X needed).
inline void send(QWidget& w, QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, at, w.mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

} // namespace kestrune::test
