#pragma once
#include <QList>
#include <QString>
#include <QUuid>
#include <cstdint>

namespace kestrune {

// One item of the CONTROL drawer: a ready action URL, the name the drawer
// shows (a shortcut's second line is the keys it sends), the PAD label that
// goes with it. Every build draws a fresh id; names and URLs stay.
struct ControlDrawerOption {
    QUuid id;
    QString name;
    QString url;
    QString defaultLabel;
    QString defaultEmoji; // the drawer does not apply it
};

struct ControlDrawerCategory {
    QUuid id;
    QString name; // also the drawer's key for it
    QString icon; // a system symbol name
    QList<ControlDrawerOption> options; // none for "CUSTOM\nSHORTCUT"
};

// The drawer's selections the knob rows are built from.
struct ControlCatalogInputs {
    uint8_t selectedDisplayId = 0; // 0: all displays
    QString scrollAxis = QStringLiteral("x");
    QString scrollDirection = QStringLiteral("cw_plus");
    QString scrollDPI = QStringLiteral("1.0");
};

// The nine knob skins of the three knob categories: the option name and the
// URL's "type" value, in order.
struct KnobSkin {
    const char* name;
    const char* type;
};
const QList<KnobSkin>& knobSkins();

// The dimmer rows' label: "D" and the display zero-padded to two digits, "dim".
QString dimmerLabel(uint8_t displayId);
// The scroll rows' label: the axis upper-cased, then " Scroll".
QString scrollLabel(const QString& axis);

// The nine categories and 62 options of the CONTROL drawer. The scroll
// values go into the URLs encoded as query values. The shortcut rows send
// the keys of this desktop (Ctrl for editing and tabs, Super for the window
// manager's own keys); rows with no counterpart here keep the keys as given.
QList<ControlDrawerCategory> controlCategories(const ControlCatalogInputs& inputs);

} // namespace kestrune
