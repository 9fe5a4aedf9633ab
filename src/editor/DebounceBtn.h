#pragma once
#include <QPainter>
#include <QRectF>
#include <array>
#include <cstdint>
#include <optional>

namespace kestrune {

// One chip of the assign panel's debounce row: it shows a number of
// milliseconds and, clicked, writes that number into the PAD's debounce.
// A painted value: the row lays the chips out side by side (equal shares,
// kHeight high), paints each and hands it the clicks that land on it.
struct DebounceBtn {
    static constexpr int64_t kDefaultMs = 250;  // chosen while the PAD has no debounce of its own
    static constexpr double kHeight = 30;
    static constexpr std::array<int64_t, 8> kChoices {50, 100, 150, 200, 250, 300, 500, 1000};

    int64_t ms;
    std::optional<int64_t>& binding;  // the draft's debounceMs
    int64_t minMs;                    // chips below it are out of use

    bool isChosen() const { return binding ? *binding == ms : ms == kDefaultMs; }
    bool isInUse() const { return ms >= minMs; }
    // Sets the binding to ms, even when it already holds it; false, and
    // nothing changed, while out of use.
    bool click() const;
    // The chip filling rect: red when chosen, a faint white otherwise, all
    // of it at 0.3 while out of use.
    void paint(QPainter& p, const QRectF& rect) const;
};

} // namespace kestrune
