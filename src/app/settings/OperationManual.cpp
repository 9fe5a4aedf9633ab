/*
 * Builds the manual's text once and lays it out as one column of text blocks. makeManual fills the
 * structure, content keeps it for the life of the process, and style turns each kind of text into
 * a size, weight and colour. The panel's constructor walks that content from top to bottom and
 * hands each text to add, which makes the block, passes its link clicks on and records it in
 * blocks_. The order of calls in the constructor is therefore the order on screen, the order of
 * blocks_ and the order blockWithText searches.
 */
#include "app/settings/OperationManual.h"

#include "app/settings/SettingsModel.h"
#include "paint/Palette.h"
#include "paint/Pens.h"

#include <QVBoxLayout>

namespace kestrune {

using namespace paint;

namespace {

// Adjacent string literals join with nothing between them, so each piece carries its own trailing
// space or line break; one left out runs two words or two bullets together. A comma between
// literals has another effect: it ends the current list entry and starts a new one, which the
// panel shows as a separate block.
OperationManual makeManual()
{
    OperationManual m;
    m.title = "KESTRUNE Operation Manual";
    m.subtitle = "The official operation manual for using your iPad / iPhone as a dedicated custom control surface "
                 "(controller / trackpad / system monitor) integrated with your computer.";

    // This section has two bodies: the comma after "in one." ends the first, and all the bullets
    // below it join into the second. With its heading it gives three blocks.
    m.gettingStarted.heading = "■ Getting Started";
    m.gettingStarted.bodies = {
        "KESTRUNE turns a tablet or phone into a dedicated control surface for this computer: launcher, "
        "controller and system monitor in one.",
        "• Three core functions:\n"
        "  - Launcher: applications, files, folders, web addresses and scripts.\n"
        "  - Controller: shortcuts with modifier keys, key macros with hold and wait times to the millisecond, "
        "turbo rapid fire and a volume knob.\n"
        "  - Monitor: live CPU, GPU, memory, disk, Wi-Fi and battery readings, world clocks and timers.\n"
        "• Trackpad extension:\n"
        "  - A PAD expands from the button surface into a large trackpad area for multi-finger gestures; the size "
        "of the expansion is set in the Assign panel.\n"
        "• Stylus:\n"
        "  - A stylus works like a finger for taps, buttons and the pointer in the trackpad area.\n"
        "• Several remotes at once:\n"
        "  - Connect several tablets and phones to one host at the same time, for example one for macros and one "
        "for the trackpad, or BANK 1 on one and BANK 2 on another.\n"
        "• Connection:\n"
        "  - USB cable: the lowest latency, through usbmuxd. If it is unstable, switch the remote to Airplane Mode "
        "and use a good data-capable cable.\n"
        "  - Wi-Fi: the remote app's peer-to-peer session has no counterpart on this host, so remotes connect by "
        "cable.\n"
        "• First connection:\n"
        "  1. Start `kestrune` on the computer.\n"
        "  2. Attach the remote by USB cable and start `KESTRUNE Remote` on it.\n"
        "  3. The two find each other; the remote shows the PAD grid once connected.",
    };

    m.padModesHeading = "■ 1. PAD Modes";
    m.padModesIntro = "In the editor's Assign screen each PAD is given one operation mode.";
    // Entries are filled by position: title, body, note. A closing {} leaves the note empty, and
    // the panel then makes no block for it. TRIGGER and MONITOR have none, CONTROL and TRACKPAD
    // have one, so the four modes give ten blocks. The order here is the order shown, and the
    // circled numbers are part of the title text, so moving an entry means renumbering the titles
    // by hand.
    m.modes = {
        {"① TRIGGER Mode (App / File / URL / Command Launch)",
         "One tap opens something on the computer.\n"
         "• Applications:\n"
         "  - Pick one with a click from \"Captured Apps\" (the App Drawer), or any application or document through "
         "\"Select File\" and a file dialog.\n"
         "• Web addresses:\n"
         "  - Type one in, or take the front browser tab with \"Get Browser Tab\", which strips tracking UTM "
         "parameters.\n"
         "• Files and folders:\n"
         "  - Drop them from the file manager onto PADs in the host editor.\n"
         "• Custom commands:\n"
         "  - Other applications' URL schemes (opening a notes vault, opening a file in a code editor) and script "
         "files (.sh, .command, .scpt), which open with the application the desktop gives them: nothing a PAD "
         "holds is run as a command.",
         {}},
        {"② CONTROL Mode (Shortcuts / Macros / Volume Control)",
         "• Keyboard shortcuts:\n"
         "  - Cmd (the Super key here), Opt (Alt), Ctrl and Shift combined with any key.\n"
         "• Key macros:\n"
         "  - Key presses with a hold time and a wait time, in milliseconds.\n"
         "• Turbo:\n"
         "  - One tap fires repeated key presses at a set interval (ms) for a set count, on a background thread.\n"
         "• Volume knob:\n"
         "  - The system volume with a PFL level meter; a double tap on its centre mutes or unmutes, and it follows "
         "volume changes made on the computer.\n"
         "• Display dimmer knob:\n"
         "  - For all displays or for one of displays 1 to 4. The ALL knob sets every display to its level at once "
         "(the latest takes precedence); a single-display knob changes only its display.\n"
         "  - A double tap on the centre blacks the screen out or restores it.\n"
         "  - Dimming is a software overlay, not the hardware backlight; in-between levels need a compositing "
         "window manager.\n"
         "  - Moving the mouse or trackpad during a blackout ends the blackout.",
         "⚠️ Note: Sending keystrokes and executing shortcuts requires "
         "[Accessibility permission](x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility) "
         "on this desktop."},
        {"③ MONITOR Mode (Real-Time System Monitor)",
         "PADs show the computer's status, the time and timers.\n"
         "• System figures:\n"
         "  - CPU (the loads of all cores), memory (physical memory in use) and battery (charge in percent and a "
         "charging icon), each in several designs.\n"
         "  - GPU load, where the graphics driver reports it.\n"
         "  - Wi-Fi signal strength as RSSI in dBm, which fluctuates with the radio.\n"
         "  - The free capacity of every mounted volume, not only the system disk.\n"
         "• Clocks:\n"
         "  - Many styles, each with its own time zone (world clock); analog clocks with a sweeping second hand.\n"
         "• VEXOR timer:\n"
         "  - Timed work periods with breaks in between.\n"
         "• Kitchen timer:\n"
         "  - A large digital display above two lit buttons. The left button adds a minute (up to 99 minutes) and "
         "the right one starts a countdown; a start at zero minutes counts up as a stopwatch.\n"
         "  - Idle: left is +1 minute, right (▶) starts. Running: left (■) stops at once, right (⏸) pauses and "
         "resumes.\n"
         "  - Pressing both buttons together resets to \"00:00\" at any time.\n"
         "  - At the end of a countdown the display bezel flashes red quickly with an alarm sound; a tap anywhere "
         "on the PAD silences and resets it, and it falls silent by itself after 30 seconds.",
         {}},
        {"④ TRACKPAD Mode (Advanced Remote Trackpad)",
         "The remote's screen becomes a trackpad for this computer, usable as a right-hand device beside the "
         "keyboard.\n"
         "• Expansion:\n"
         "  - A long press on a TRACKPAD PAD expands it to its preset area (2x2, 3x3, 4x3, 4x4, 5x4, 6x4 or Full); "
         "a four-finger tap returns to the PAD grid.\n"
         "  - PADs outside the expanded area (knobs, macro buttons) keep working meanwhile.\n"
         "• Sensitivity:\n"
         "  - Set steplessly from 0.5x to 8.0x with a slider.\n"
         "• Gestures:\n"
         "  - One-finger tap: left click.\n"
         "  - Two-finger tap: right click.\n"
         "  - Double tap and hold: drag and drop.\n"
         "  - Two-finger swipe: vertical or horizontal scroll (natural scrolling on or off).\n"
         "  - Three-finger swipe up, down, left or right: an assigned system action (Mission Control, App Exposé, "
         "Show Desktop, Launchpad, switching desktops).\n"
         "  - Four-finger tap: leave the expansion.",
         "⚠️ Note: 3-finger gestures require a command in Kestrune.conf for Mission Control, App Exposé and "
         "Launchpad, and a window manager that switches desktops (see the desktop's "
         "[Keyboard Shortcuts settings](x-apple.systempreferences:com.apple.preference.keyboard?Shortcuts)). "
         "Pinch-in/out is not supported."},
    };

    m.visual.heading = "■ 2. Visual & Design Customization";
    // One entry, though it runs over many literals: there is no comma between the bullets, so the
    // whole text is a single block and its line breaks are the ones written in it.
    m.visual.bodies = {
        "• Three colour channels per PAD:\n"
        "  - Background: a fill colour, or clear to let the theme show through.\n"
        "  - Border: the outline colour.\n"
        "  - Font / Icon: the colour of text and icons.\n"
        "• Image icons:\n"
        "  - Drop PNG, JPEG or SVG files onto a PAD; the \"Set Image\" button suggests icons and fetches web site "
        "icons.\n"
        "• Icon text layout commands:\n"
        "  - A pipe `|` splits the face into equal left and right halves (example `REC|ON`).\n"
        "  - A leading `<S:value>` sets the line spacing (example `<S:0>`).\n"
        "  - A backslash followed by the letter n breaks the line.\n"
        "  - A background image and an icon text cannot be used together.\n"
        "• Styles:\n"
        "  - Fill, border and opacity combine freely into solid, outline or minimal styles.",
    };

    m.editor.heading = "■ 3. Editor Operations & Management (Host Editor)";
    m.editor.bodies = {
        "• Swapping PADs:\n"
        "  - Dragging a PAD onto another in the host editor swaps their functions and designs; the remote only "
        "executes taps.\n"
        "• TEST FIRE:\n"
        "  - The \"TEST FIRE\" button at the bottom right of the editor runs the assigned action without the "
        "remote.\n"
        "• Debounce:\n"
        "  - An interval per PAD, from 50 ms to 1,000 ms, guards against accidental double presses (chattering).\n"
        "• Profile management (BANK / KS1 / KS5):\n"
        "  - Switching among BANKs 1 to 5, 30 PADs per screen (up to 150 functions).\n"
        "  - Export and import of one BANK as a .ks1 file (only the 30 PADs of the chosen BANK), and of all BANKs "
        "at once as a .ks5 file.\n"
        "  - Restoring the default preset: PADs for the file manager, the web browser and the software centre.\n"
        "  - Cleaning up icons: deleting icon images that no PAD uses.\n"
        "  - Clearing all assignments: every PAD back to empty.",
    };

    m.persistence.heading = "■ 4. Persistence, Connectivity & System Security";
    // Also a single body. The link inside it is plain Markdown in the text; a click on it reaches
    // the panel's linkActivated signal like one in any other block.
    m.persistence.bodies = {
        "• Launch at Login:\n"
        "  - Switched on in the settings, it starts KESTRUNE in the background when you log in, through the "
        "desktop's autostart entry "
        "([Login Items settings](x-apple.systempreferences:com.apple.LoginItems-Settings.extension)).\n"
        "• Running in the background:\n"
        "  - Closing the main window leaves KESTRUNE running in the system tray, ready for connections, and "
        "`Ctrl+Q` also only closes the window; to quit for good, choose Quit KESTRUNE in the tray menu (without a "
        "tray, in the menu of the network button in the editor's header).\n"
        "• Permission per remote:\n"
        "  - Each remote's permission to communicate is switched on or off per device in the device list, with a "
        "live connection state per device when several remotes are connected.\n"
        "• Privacy:\n"
        "  - Raw script paths and sensitive addresses are never stored on the remote, which triggers PADs through "
        "their identifiers only.",
    };
    return m;
}

// Shared by the section headings and the mode notes, so a change here recolours both.
QColor manualOrange() { return QColor(255, 149, 0); }

} // namespace

// The reference stays valid until the process ends, so callers may keep it without copying. The
// content is const and shared by every caller.
const OperationManual& OperationManual::content()
{
    // Built on the first call rather than at program start. The language guarantees a single
    // initialisation even if two threads make that first call together.
    static const OperationManual manual = makeManual();
    return manual;
}

// The one place that decides how each kind of text looks; the panel passes only the kind. The
// running texts (subtitle, section body, intro and mode body) give a fourth value of 5.5, while
// titles, headings and notes leave it at its default.
MarkdownStyle OperationManual::style(Style style)
{
    const QColor gray = palette::gray();
    // There is no default label, so a compiler that checks switches over enumerations can report a
    // new Style that has no case here.
    switch (style) {
    case Style::title: return MarkdownStyle::of(17, FontWeight::Bold, Qt::white);
    case Style::subtitle: return MarkdownStyle::of(13.5, FontWeight::Regular, gray, 5.5);
    case Style::heading: return MarkdownStyle::of(15, FontWeight::Bold, manualOrange());
    case Style::sectionBody: return MarkdownStyle::of(13, FontWeight::Regular, withOpacity(Qt::white, 0.85), 5.5);
    case Style::intro: return MarkdownStyle::of(13, FontWeight::Regular, gray, 5.5);
    case Style::modeTitle: return MarkdownStyle::of(14, FontWeight::Bold, Qt::white);
    case Style::modeBody: return MarkdownStyle::of(13, FontWeight::Regular, gray, 5.5);
    case Style::modeNote: return MarkdownStyle::of(12.5, FontWeight::Regular, manualOrange());
    }
    // Reached only by a value that matches no enumerator; it gives every path a return value.
    return MarkdownStyle::of(13, FontWeight::Regular, Qt::white);
}

namespace {
// Makes a nested column inside parent and returns it for filling. Its margins are zero, so the
// gaps come from the spacing values alone: 16 between the panel's parts, then 8, 12 or 4 inside
// them.
QVBoxLayout* stackOf(QVBoxLayout* parent, int spacing)
{
    auto* stack = new QVBoxLayout;
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    // The new layout is created without a parent; this call hands it to the outer layout, which
    // owns it from here on. Callers must not delete the returned pointer.
    parent->addLayout(stack);
    return stack;
}
} // namespace

// Adds eleven items to the panel's own layout: the title block, then five pairs of a divider and a
// stack (getting started, modes, visual, editor, persistence). With the present texts that makes
// 23 text blocks: 2 for the title, 3 for getting started, 12 for the modes and 2 for each of the
// last three sections.
OperationManualPanel::OperationManualPanel(QWidget* parent)
    : SectionPanel(SettingsPalette::logBg(), parent)
{
    using S = OperationManual::Style;
    const OperationManual& m = OperationManual::content();
    QVBoxLayout* panel = rows();
    // Applies only between the items added straight to the panel. Texts go into nested stacks
    // instead, which keeps a heading closer to its own body than to the next part.
    panel->setSpacing(16);

    QVBoxLayout* titleBlock = stackOf(panel, 8);
    add(titleBlock, m.title, S::title);
    add(titleBlock, m.subtitle, S::subtitle);

    // The divider goes into the panel's layout, not into the section's stack, so it gets the wide
    // 16 gap on both sides. Each entry of bodies becomes a block of its own, 8 below the one
    // before. The captures are by reference, which holds because the lambda is used only within
    // this constructor.
    auto section = [&](const OperationManual::Section& s) {
        panel->addWidget(new DividerLine(this));
        QVBoxLayout* stack = stackOf(panel, 8);
        add(stack, s.heading, S::heading);
        for (const QString& body : s.bodies)
            add(stack, body, S::sectionBody);
    };
    section(m.gettingStarted);

    // The modes do not go through section, because they need one more level of nesting: 12 between
    // modes, and 4 between the title, body and note of one mode. The divider therefore has to be
    // added here by hand.
    panel->addWidget(new DividerLine(this));
    QVBoxLayout* modes = stackOf(panel, 12);
    add(modes, m.padModesHeading, S::heading);
    add(modes, m.padModesIntro, S::intro);
    for (const OperationManual::Mode& mode : m.modes) {
        QVBoxLayout* block = stackOf(modes, 4);
        add(block, mode.title, S::modeTitle);
        add(block, mode.body, S::modeBody);
        // An empty note is skipped rather than added, since even an empty block would be an entry
        // in blocks_ and would take the stack's gap of 4. The pointer add returns is used here to
        // give the note its own top space.
        if (!mode.note.isEmpty())
            add(block, mode.note, S::modeNote)->setTopSpace(2);
    }

    // These follow the modes because the headings are numbered in the text: the modes are "■ 1.",
    // and these three are 2, 3 and 4.
    section(m.visual);
    section(m.editor);
    section(m.persistence);
}

// Every text block of the panel is made here, so none can miss its link connection or its place in
// blocks_. The panel is the block's parent and deletes it; blocks_ and the returned pointer only
// refer to it. Code that deletes a block early must also take it out of blocks_, or blockWithText
// would follow a dead pointer.
TextBlock* OperationManualPanel::add(QVBoxLayout* stack, const QString& text, OperationManual::Style style)
{
    // The qualified name is needed: a plain style here means the parameter, which also hides
    // QWidget's own style().
    auto* block = new TextBlock(text, OperationManual::style(style), this);
    // One signal is connected straight to another, so the panel does not open the address itself;
    // whoever connects to the panel's signal decides what a link does.
    connect(block, &TextBlock::linkActivated, this, &OperationManualPanel::linkActivated);
    stack->addWidget(block);
    blocks_ << block;
    return block;
}

// Returns the first block, in reading order, whose Markdown begins with the prefix; the comparison
// is case-sensitive. "KESTRUNE" finds the title, not the later body that starts with the same
// word, and "⚠️ Note:" finds the CONTROL note, not the TRACKPAD one. An empty prefix matches the
// first block.
TextBlock* OperationManualPanel::blockWithText(const QString& markdownPrefix) const
{
    for (TextBlock* b : blocks_)
        if (b->markdown().startsWith(markdownPrefix))
            return b;
    // No block starts with the prefix; callers have to check for null.
    return nullptr;
}

} // namespace kestrune
