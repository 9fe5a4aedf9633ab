/*
 * Builds the CONTROL drawer's catalogue anew at each call. The dimmer, scroll and volume
 * categories are generated by pairing a URL prefix with each knob skin, the middle ones are copied
 * from a constant table, and an empty category for custom shortcuts closes the list. Since ids are
 * drawn afresh, two builds can be matched by name and URL but not by id.
 */
#include "pickers/ControlCatalog.h"

#include "pickers/CatalogueIds.h"
#include "pickers/DrawerUrl.h"

namespace kestrune {

namespace {

struct Row {
    const char* name;
    // Converted as Latin-1, so it has to stay plain ASCII; the name, label and emoji are converted
    // as UTF-8.
    const char* url;
    const char* label;
    const char* emoji;
};

struct Fixed {
    const char* name;
    const char* icon;
    // The list does not own its rows. Their array lives as long as the table because the table is
    // a constant initialised in place; assigning a braced list to this member later would leave it
    // dangling.
    std::initializer_list<Row> rows;
};

// "cmd" is Super here: the editing and tab keys are Ctrl's, the desktop's
// own keys (lock, show desktop, tiling, clipboard history) Super's. The
// screenshot keys need Print, which the key table cannot type, and the
// Touch Bar has no counterpart: those rows keep their keys as given.
const Fixed fixedCategories[] = {
    {"CLIPBOARD\n& EDIT", "doc.on.clipboard",
     {
         {"Cut\nCtrl + X", "sys://shortcut?key=x&mods=ctrl", "Cut", "\u2702\uFE0F"},
         {"Copy\nCtrl + C", "sys://shortcut?key=c&mods=ctrl", "Copy", "\U0001F4DD"},
         {"Paste\nCtrl + V", "sys://shortcut?key=v&mods=ctrl", "Paste", "\U0001F4CB"},
         {"Paste Plain\nCtrl + Shift + V", "sys://shortcut?key=v&mods=ctrl,shift", "Plain", "\U0001F4C4"},
         {"Copy Style\nCtrl + Alt + C", "sys://shortcut?key=c&mods=ctrl,opt", "Copy\nStyle", "\U0001F58C\uFE0F"},
         {"Paste Style\nCtrl + Alt + V", "sys://shortcut?key=v&mods=ctrl,opt", "Paste\nStyle", "\U0001F58C\uFE0F"},
         {"Select All\nCtrl + A", "sys://shortcut?key=a&mods=ctrl", "Select All", "\U0001F587\uFE0F"},
         {"Undo\nCtrl + Z", "sys://shortcut?key=z&mods=ctrl", "Undo", "\u21A9\uFE0F"},
         {"Redo\nCtrl + Shift + Z", "sys://shortcut?key=z&mods=ctrl,shift", "Redo", "\u21AA\uFE0F"},
         {"Clipboard History\nSuper + V", "sys://shortcut?key=v&mods=cmd", "History", "\U0001F4DA"},
     }},
    {"SCREENSHOT\n(SAVE)", "camera",
     {
         {"Save Screen\nCmd + Shift + 3", "sys://shortcut?key=3&mods=cmd,shift", "Save\nScreen", "\U0001F5BC\uFE0F"},
         {"Save Selection\nCmd + Shift + 4", "sys://shortcut?key=4&mods=cmd,shift", "Save\nSelection", "\U0001F3AF"},
         {"Save Window\nCmd + Shift + 4, Space", "sys://macro?id=win_capture", "Save\nWindow", "\U0001FA9F"},
         {"Record Screen\nCtrl + Alt + Shift + R", "sys://shortcut?key=r&mods=ctrl,opt,shift", "Record\nScreen",
          "\U0001F3A5"},
         {"Touch Bar\nCmd + Shift + 6", "sys://shortcut?key=6&mods=cmd,shift", "T-Bar", "\u2328\uFE0F"},
     }},
    {"SCREENSHOT\n(CLIP)", "doc.on.clipboard.fill",
     {
         {"Copy Screen\nCmd + Ctrl + Shift + 3", "sys://shortcut?key=3&mods=cmd,ctrl,shift", "Copy\nScreen",
          "\U0001F5BC\uFE0F"},
         {"Copy Selection\nCmd + Ctrl + Shift + 4", "sys://shortcut?key=4&mods=cmd,ctrl,shift", "Copy\nSelection",
          "\U0001F3AF"},
         {"Copy Window\nCmd + Ctrl + Shift + 4, Space", "sys://macro?id=win_capture_clip", "Copy\nWindow",
          "\U0001FA9F"},
     }},
    {"SYSTEM\n& DEV", "laptopcomputer",
     {
         {"Switch Terminal\nCtrl + Alt + T", "sys://shortcut?key=t&mods=ctrl,opt", "Terminal", "\U0001F4BB"},
         {"Clean Build\nCtrl + Shift + B", "sys://shortcut?key=b&mods=ctrl,shift", "Build", "\U0001F528"},
         {"Force Quit\nCtrl + Alt + Esc", "sys://shortcut?key=esc&mods=ctrl,opt", "Force Quit", "\U0001F480"},
         {"Lock Screen\nSuper + L", "sys://shortcut?key=l&mods=cmd", "Lock", "\U0001F512"},
         {"Show Desktop\nSuper + D", "sys://shortcut?key=d&mods=cmd", "Desktop", "\U0001F5A5\uFE0F"},
         {"Workspace Left\nCtrl + Alt + \u2190", "sys://shortcut?key=left&mods=ctrl,opt", "WS Left", "\u23EA"},
         {"Workspace Right\nCtrl + Alt + \u2192", "sys://shortcut?key=right&mods=ctrl,opt", "WS Right", "\u23E9"},
         {"Window Left\nSuper + \u2190", "sys://shortcut?key=left&mods=cmd", "Win Left", "\u2B05\uFE0F"},
         {"Window Right\nSuper + \u2192", "sys://shortcut?key=right&mods=cmd", "Win Right", "\u27A1\uFE0F"},
         {"Mute Mic\nCtrl + Shift + M", "sys://shortcut?key=m&mods=ctrl,shift", "Mute", "\U0001F3A4"},
     }},
    {"BROWSER", "safari",
     {
         {"Tab Left\nCtrl + Shift + Tab", "sys://shortcut?key=tab&mods=ctrl,shift", "Tab Left", "\U0001F448"},
         {"Tab Right\nCtrl + Tab", "sys://shortcut?key=tab&mods=ctrl", "Tab Right", "\U0001F449"},
         {"Close Tab\nCtrl + W", "sys://shortcut?key=w&mods=ctrl", "Close Tab", "\u274C"},
         {"Restore Tab\nCtrl + Shift + T", "sys://shortcut?key=t&mods=ctrl,shift", "Restore", "\u267B\uFE0F"},
         {"Insert Link\nCtrl + K", "sys://shortcut?key=k&mods=ctrl", "Link", "\U0001F517"},
         {"Comment Out\nCtrl + /", "sys://shortcut?key=/&mods=ctrl", "Comment", "\U0001F4AC"},
         {"Full Screen\nF11", "sys://shortcut?key=f11", "Full", "\U0001F4FA"},
     }},
};

// The name is the key by which ControlDrawerModel finds a category, line break included. Renaming
// one here without its counterpart among the model's category constants would break the link
// between a URL and its category.
ControlDrawerCategory category(const char* name, const char* icon)
{
    return {freshCatalogueId(), QString::fromUtf8(name), QString::fromLatin1(icon), {}};
}

// One row per knob skin: the URL is prefix + the skin's type.
ControlDrawerCategory knobCategory(const char* name, const char* icon, const QString& urlPrefix, const QString& label,
                                   const QString& emoji)
{
    ControlDrawerCategory c = category(name, icon);
    for (const KnobSkin& skin : knobSkins())
        c.options.append({freshCatalogueId(), QString::fromLatin1(skin.name),
                          urlPrefix + QString::fromLatin1(skin.type), label, emoji});
    return c;
}

} // namespace

const QList<KnobSkin>& knobSkins()
{
    // Built once and handed out by reference. The types end up in the URLs stored in drafts, so
    // changing one leaves existing drafts without a matching row. "rotary" is also what
    // ControlDrawerModel assumes when a URL names no type.
    static const QList<KnobSkin> skins = {
        {"Rotary Encoder", "rotary"},          {"Illuminated Encoder", "rotary2"},
        {"Classic Audio", "rotary_classic"},   {"Minimal Flat", "rotary_minimal"},
        {"DJ Mixer", "rotary_dj"},             {"V Black Knob", "rotary_vl_black"},
        {"V Blue Knob", "rotary_vl_blue"},     {"B Black Knob", "rotary_bh_black"},
        {"B Silver Knob", "rotary_bh_silver"},
    };
    return skins;
}

QString dimmerLabel(uint8_t displayId)
{
    // Two is a minimum width, not a limit: display 7 gives "D07dim", 0 gives "D00dim" and 200
    // gives "D200dim".
    return QStringLiteral("D%1dim").arg(int(displayId), 2, 10, QLatin1Char('0'));
}

// The axis may come from a URL and is not checked: "x" gives "X Scroll", and an empty one leaves "
// Scroll" with its leading space.
QString scrollLabel(const QString& axis) { return axis.toUpper() + QStringLiteral(" Scroll"); }

QList<ControlDrawerCategory> controlCategories(const ControlCatalogInputs& in)
{
    QList<ControlDrawerCategory> out;
    // Three knob categories, five from the table and the custom one. This is a capacity, not a
    // limit: a further category would cost a reallocation at most.
    out.reserve(9);
    out.append(knobCategory("DISPLAY\nDIMMER", "sun.max",
                            QStringLiteral("sys://dimmer?target=%1&type=").arg(int(in.selectedDisplayId)),
                            dimmerLabel(in.selectedDisplayId), QString::fromUtf8("\U0001F506")));
    // The scroll values come from read-back URLs too: each goes in as a value.
    out.append(knobCategory("SCROLL\n(X / Y)", "arrow.up.and.down.and.arrow.left.and.right",
                            QStringLiteral("sys://scroll?") + joinQueryItems({{"axis", in.scrollAxis},
                                                                              {"dir", in.scrollDirection},
                                                                              {"dpi", in.scrollDPI}})
                                + QStringLiteral("&type="),
                            scrollLabel(in.scrollAxis), QString::fromUtf8("\U0001F4DC")));
    out.append(knobCategory("SYSTEM\nVOL", "speaker.wave.3", QStringLiteral("sys://volume?type="),
                            QStringLiteral("VOLUME"), QString::fromUtf8("\U0001F50A")));
    for (const Fixed& f : fixedCategories) {
        ControlDrawerCategory c = category(f.name, f.icon);
        // Labels keep their line breaks, so "Copy\nStyle" reaches the draft as two lines.
        for (const Row& r : f.rows)
            c.options.append({freshCatalogueId(), QString::fromUtf8(r.name), QString::fromLatin1(r.url),
                              QString::fromUtf8(r.label), QString::fromUtf8(r.emoji)});
        out.append(c);
    }
    // It has no options but must be in the list: the category column takes its rows from the list,
    // and selectedCategory finds a category by name in it.
    out.append(category("CUSTOM\nSHORTCUT", "keyboard"));
    return out;
}

} // namespace kestrune
