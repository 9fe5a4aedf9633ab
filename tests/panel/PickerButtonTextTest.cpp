// What the CONTROL and MONITOR picker buttons say for a PAD's address.
#include "panel/ControlSummary.h"
#include "panel/MonitorPresetName.h"

#include <gtest/gtest.h>

using namespace kestrune;

namespace {

// Feeds PAD addresses to the two functions that word the picker buttons and compares the whole
// text, defaults and odd input included. Each table row pairs an address with its expected text,
// and the loops print the address when a row fails. Both functions are called with nothing but the
// address, so the rows are independent and can be added in any order.
struct NameCase {
    const char* url;
    const char* expected;
};

TEST(ControlSummary, NamesTheItemItsKnobSkinAndItsSettings)
{
    // Missing settings get defaults: target ALL, X-Axis, CW(+), 1.0x and Rotary Encoder. The skin
    // is taken from "type", "theme" or "format", with or without the "rotary_" prefix, as
    // "theme=bh_silver" gives B Silver. A "dpi" that is no number falls back to 1.0x, and of two
    // the first counts: "dpi=1.5&dpi=3" reads 1.5x.
    const NameCase cases[] = {
        {"sys://control", "Select Control Item"},
        {"sys://control?x=1", "Unassigned"},
        {"sys://dimmer", "🔆 Dimmer (ALL - Rotary Encoder)"},
        {"sys://dimmer?target=2&type=rotary_vl_blue", "🔆 Dimmer (Display 2 - V Blue)"},
        {"sys://dimmer?target=all&type=rotary_dj", "🔆 Dimmer (ALL - DJ Mixer)"},
        {"sys://knob/dimmer?target=4&theme=bh_silver", "🔆 Dimmer (Display 4 - B Silver)"},
        {"sys://volume?type=rotary2", "🔊 System Volume (Illuminated)"},
        {"sys://monitor/volume", "🔊 System Volume (Rotary Encoder)"},
        {"sys://knob/volume?format=minimal", "🔊 System Volume (Minimal Flat)"},
        {"sys://scroll?axis=y&dir=ccw_plus&dpi=2.0&type=rotary_classic",
         "📜 Scroll (Y-Axis - CCW(+) - 2.0x - Classic Audio)"},
        {"sys://knob/scroll", "📜 Scroll (X-Axis - CW(+) - 1.0x - Rotary Encoder)"},
        {"sys://scroll?dpi=abc", "📜 Scroll (X-Axis - CW(+) - 1.0x - Rotary Encoder)"},
        {"sys://scroll?dpi=1.5&dpi=3", "📜 Scroll (X-Axis - CW(+) - 1.5x - Rotary Encoder)"},
        {"sys://shortcut?key=c&mods=cmd", "⌨️ Shortcut/Macro"},
        {"sys://macro?id=win_capture", "⌨️ Shortcut/Macro"},
        // CONTROL PADs by their address, yet no item of the picker.
        {"sys://brightness", "Unassigned"},
        {"macro://x", "Unassigned"},
        {"SYS://VOLUME", "Unassigned"},
    };
    // The expected texts hold emoji, so both sides are decoded as UTF-8 explicitly.
    for (const auto& c : cases)
        EXPECT_EQ(controlSummary(QString::fromUtf8(c.url)), QString::fromUtf8(c.expected)) << c.url;
}

TEST(ControlSummary, KnobSkinNamesAreExact)
{
    EXPECT_EQ(knobSkinLabel("rotary_bh_black"), "B Black");
    EXPECT_EQ(knobSkinLabel("rotary_vl_black"), "V Black");
    EXPECT_EQ(knobSkinLabel("rotary"), "Rotary Encoder");
    // Skin names are case-sensitive: "rotary2" is Illuminated in the table above, while this
    // spelling falls back to the default, as an empty one does.
    EXPECT_EQ(knobSkinLabel("Rotary2"), "Rotary Encoder");
    EXPECT_EQ(knobSkinLabel(""), "Rotary Encoder");
}

TEST(MonitorPresetName, NamesTheKindAndTheLook)
{
    // A look is added only where the kind has a name for it: "eq_bars" counts for cpu_core but not
    // for cpu. Disk is the exception, as an unknown format is shown with its first letter raised
    // and the rest lowered, still percent-encoded, so "big%20NUMBER%20one" reads
    // "Big%20number%20one". Without a name, a disk's format is dropped too. Of two disk names the
    // last one wins, unlike the first "dpi" of a scroll knob.
    const NameCase cases[] = {
        {"sys://monitor", "Unassigned"},
        {"sys://monitor/CPU?format=ring", "Unassigned"}, // case-sensitive
        {"sys://monitor/cpu_core?format=eq_bars&interval=2", "CPU Core (EQ Bars)"},
        {"sys://monitor/cpu_core?format=vl_black", "CPU Core (V Black)"},
        {"sys://monitor/cpu?format=eq_bars", "CPU"},
        {"sys://monitor/cpu?format=tachometer&interval=1", "CPU (Tachometer)"},
        {"sys://monitor/gpu?format=ring", "GPU"},
        {"sys://monitor/mem?format=linear_led", "Memory (Linear LED)"},
        {"sys://monitor/wifi?interval=5", "Wi-Fi Status"},
        {"sys://monitor/wifi?format=radar", "Wi-Fi (Radar Scope)"},
        {"sys://monitor/bat?format=power_cell", "Battery (Power Cell)"},
        {"sys://monitor/battery?format=power_cell", "Battery (Power Cell)"},
        {"sys://monitor/clock?format=analog1", "Clock (Standard)"},
        {"sys://monitor/clock?format=analog10", "Clock (Chronograph)"},
        {"sys://monitor/clock?format=analog11", "Clock (Avionics)"},
        {"sys://monitor/clock?format=avionics", "Clock (Avionics)"},
        {"sys://monitor/clock?format=digital1&interval=1", "Clock (Standard LED)"},
        {"sys://monitor/clock?format=digital10", "Clock (CRT Monospace)"},
        {"sys://monitor/clock?format=digital_vl_blue", "Clock (V Blue)"},
        {"sys://monitor/clock?format=vl_blue", "Clock (V Blue)"},
        {"sys://monitor/vexortimer?format=digital5", "VEXOR Timer (Flip Clock)"},
        {"sys://monitor/kitchentimer?format=analog1", "Kitchen Timer"},
        {"sys://monitor/vumeter?channel=l&theme=vintage", "VU Meter (L ch / Vintage)"},
        {"sys://monitor/vumeter?theme=bh_black&channel=l", "VU Meter (L ch / B Black)"},
        {"sys://monitor/vumeter?channel=lr&theme=modern", "VU Meter (LR Stereo / Modern)"},
        {"sys://monitor/vumeter?channel=r&theme=vl_black", "VU Meter (R ch / V Black)"},
        {"sys://monitor/disk?name=Backup%20Disk&format=dots", "Disk (Backup Disk - Dots)"},
        {"sys://monitor/disk?name=Data", "Disk (Data)"},
        {"sys://monitor/disk?format=dots", "Disk"},
        {"sys://monitor/disk", "Disk"},
        {"sys://monitor/disk?name=Data&format=bignumber", "Disk (Data - Bignumber)"},
        {"sys://monitor/disk?name=Data&format=big%20NUMBER%20one", "Disk (Data - Big%20number%20one)"},
        {"sys://monitor/disk?name=Data&format=crt&name=Other", "Disk (Other - CRT Monospace)"},
        {"sys://monitor/disk?name=100%&format=ring", "Disk (100% - Ring)"}, // undecodable: raw
        {"sys://monitor/disk?name=%E6%97%A5&format=x=y", "Disk (日)"},     // "format=x=y" does not count
    };
    for (const auto& c : cases)
        EXPECT_EQ(monitorPresetName(QString::fromUtf8(c.url)), QString::fromUtf8(c.expected)) << c.url;
}

TEST(MonitorPresetName, AShortTokenYieldsToALongerOneInTheSameAddress)
{
    // Both tokens present: the longer one names the look.
    EXPECT_EQ(monitorPresetName("sys://monitor/clock?format=analog1&format=analog11"), "Clock (Avionics)");
    // The longer token stands inside the value of "x", so this row holds only while looks are
    // searched for as text anywhere in the address. Parsing the query into parameters would find
    // digital1 and name Standard LED.
    EXPECT_EQ(monitorPresetName("sys://monitor/clock?format=digital1&x=format=digital10"), "Clock (CRT Monospace)");
    // "format=analog12" contains "format=analog1" and no longer token.
    EXPECT_EQ(monitorPresetName("sys://monitor/clock?format=analog12"), "Clock (Standard)");
}

} // namespace
