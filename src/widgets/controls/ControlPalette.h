#pragma once
#include <QColor>

namespace kestrune::controls {

// The colours the dark panels share: the assign panel, the drawers and the
// settings tab draw on near-black and mark selections in one red.
struct ControlPalette {
    static QColor accentRed() { return QColor(255, 45, 85); }
    // The 1-point outline of the panel's buttons and fields.
    static QColor defaultBorderColor() { return QColor(122, 122, 125); }
    // The settings tab's window and section fills.
    static QColor windowBackground() { return QColor(8, 8, 12); }
    static QColor panelBackground() { return QColor(18, 18, 24); }
    // The drawers' menu buttons: an opaque grey of white level 0.4.
    static QColor menuGrey() { return QColor(102, 102, 102); }
    // The platform's standard grey (captions of disabled rows, idle tabs).
    static QColor grey() { return QColor(142, 142, 147); }
    static QColor placeholder() { return QColor(255, 255, 255, 90); }
    // Opacity of a disabled control.
    static constexpr double disabledOpacity = 0.3;
};

} // namespace kestrune::controls
