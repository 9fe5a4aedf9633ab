#pragma once
#include <QPointF>
#include <memory>

namespace kestrune {

// Where the pointer is and which buttons are down, read from the X server
// the process runs on (DISPLAY); without one, Qt's cursor position and no
// buttons. Not thread-safe: one owner thread.
class PointerSampler {
public:
    struct Sample {
        QPointF position;
        bool leftDown = false;
        bool rightDown = false;
        bool otherDown = false;
    };
    PointerSampler();
    ~PointerSampler();
    PointerSampler(const PointerSampler&) = delete;
    PointerSampler& operator=(const PointerSampler&) = delete;

    Sample sample();

private:
    struct Connection;
    std::unique_ptr<Connection> x_;
};

} // namespace kestrune
