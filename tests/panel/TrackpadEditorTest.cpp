// The TRACKPAD editor's URL in both directions, and the panel's loading and
// writing of it: showing a PAD never rewrites it, an edit always does.
#include "PanelTestSupport.h"

#include "panel/TrackpadURL.h"

#include <QCoreApplication>
#include <QProcess>

namespace kestrune::test {
namespace {

// Runs a one-off script through python3 -c and returns what it printed. The arguments follow the
// script on the command line, so the script finds them from sys.argv[1] on. A run longer than 20
// seconds records a failure, but the helper still returns the output read so far.
QString python(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start("python3", QStringList {"-c", program} + args);
    EXPECT_TRUE(p.waitForFinished(20000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The exact text the writer must give for untouched settings, key order included. Within a swipe
// value the "=" becomes %3D, while ":", "/" and "?" stay readable.
const char* fullDefaultURL =
    "sys://trackpad?expand=3x3&accel=1.0&naturalScroll=true&gestures=true"
    "&g_3up=sys://system?action%3Dmission_control&g_3down=sys://system?action%3Dapp_expose"
    "&g_3left=sys://system?action%3Dspace_left&g_3right=sys://system?action%3Dspace_right";

TEST(TrackpadURL, ABareURLReadsAsTheDefaultsAndWritesTheFullURL)
{
    const TrackpadReading bare = readTrackpadURL("sys://trackpad");
    EXPECT_TRUE(bare.bare);
    EXPECT_EQ(bare.settings.trackpad3Up, "sys://system?action=mission_control");
    EXPECT_EQ(bare.settings.trackpad3Right, "sys://system?action=space_right");
    EXPECT_EQ(trackpadURL(bare.settings), fullDefaultURL);

    // Reading the written URL back gives equal settings but no longer counts as bare, so the flag
    // reflects how the URL was spelled, not whether its values are the defaults.
    const TrackpadReading again = readTrackpadURL(fullDefaultURL);
    EXPECT_FALSE(again.bare);
    EXPECT_EQ(again.settings, bare.settings);
    // A query without swipe keys: the default actions, not "None".
    EXPECT_EQ(readTrackpadURL("sys://trackpad?expand=4x4").settings.trackpad3Down, "sys://system?action=app_expose");
}

TEST(TrackpadURL, ReadsEachKeyByItsRule)
{
    const TrackpadSettings initial;
    // A row names just the keys it tests; the other columns must hold the defaults 3x3, 1.0, true
    // and true. The two kinds of bad value differ: naturalScroll=TRUE or =yes reads as false
    // although the default is true, while an acceleration that is no finite number falls back to
    // 1.0. The text -1e999 overflows to minus infinity, so it falls back too.
    const struct {
        const char* query;
        const char* expand;
        double accel;
        bool natural;
        bool gestures;
    } rows[] = {
        {"naturalScroll=1", "3x3", 1.0, true, true},
        {"naturalScroll=TRUE", "3x3", 1.0, false, true},
        {"naturalScroll=yes&gestures=0", "3x3", 1.0, false, false},
        {"accel=2.5", "3x3", 2.5, true, true},
        {"accel=12", "3x3", 12.0, true, true}, // beyond the slider, kept
        {"accel=fast", "3x3", 1.0, true, true},
        {"accel= 2", "3x3", 1.0, true, true},
        {"accel=2x", "3x3", 1.0, true, true},
        {"accel=nan", "3x3", 1.0, true, true},
        {"accel=inf", "3x3", 1.0, true, true},
        {"accel=-1e999", "3x3", 1.0, true, true},
        {"expand=7x7&accel=0.5", "7x7", 0.5, true, true}, // unchecked
        {"gestures=false&expand=full&drag=true", "full", 1.0, true, false},
    };
    for (const auto& r : rows) {
        const TrackpadSettings s = readTrackpadURL(QString("sys://trackpad?") + r.query).settings;
        EXPECT_EQ(s.trackpadExpandSize, r.expand) << r.query;
        EXPECT_EQ(s.trackpadAccel, r.accel) << r.query;
        EXPECT_EQ(s.trackpadNaturalScroll, r.natural) << r.query;
        EXPECT_EQ(s.trackpadGestures, r.gestures) << r.query;
        // The last row carries drag=true, yet the reader must leave this field as a
        // default-constructed TrackpadSettings has it.
        EXPECT_EQ(s.trackpadDrag, initial.trackpadDrag) << r.query;
    }
}

TEST(TrackpadURL, SwipesDecodeAndOlderShortcutsReadAsSystemActions)
{
    // The query is split at "&" before a value is decoded. In the first row %26 survives the split
    // and decodes to key=up&mods=ctrl, which maps to Mission Control. In the second the raw "&"
    // ends the value, and the remaining key=up matches no older shortcut, so it stays as it is.
    const struct {
        const char* value;
        const char* expected;
    } rows[] = {
        {"sys://shortcut?key=up%26mods=ctrl", "sys://system?action=mission_control"},
        {"sys://shortcut?key=up&mods=ctrl", "sys://shortcut?key=up"}, // cut at the "&"
        {"sys://shortcut?key=f4", "sys://system?action=launchpad"},
        {"sys://shortcut?key=f11", "sys://system?action=show_desktop"},
        {"sys://none", "sys://none"},
        {"sys://macro?custom=true%26script=Cmd%20%2B%20C", "sys://macro?custom=true&script=Cmd + C"},
        {"bad%zz", "sys://system?action=space_left"}, // undecodable: the default
        {"%FF", "sys://system?action=space_left"},    // no UTF-8: the default
    };
    // The rows go through g_3left, which is why the undecodable ones expect space_left, the
    // default of that swipe.
    for (const auto& r : rows)
        EXPECT_EQ(readTrackpadURL(QString("sys://trackpad?g_3left=") + r.value).settings.trackpad3Left, r.expected)
            << r.value;
    // A missing swipe stays missing, and the match is case-sensitive: f4 maps to the launchpad, F4
    // passes through unchanged.
    EXPECT_EQ(mapLegacyGestureURL(std::nullopt), std::nullopt);
    EXPECT_EQ(mapLegacyGestureURL(QString("sys://shortcut?key=F4")), "sys://shortcut?key=F4");
}

TEST(TrackpadURL, WritesSwipesAndAccelerationAsPythonWould)
{
    // The samples mix characters that stay literal with ones that must be escaped, among them a
    // line break, a bare percent sign and text outside ASCII.
    const QStringList swipes = {"sys://system?action=launchpad", "sys://macro?custom=true&script=Cmd + C\n250",
                                "a=b&c=d;e:f/g?h@i!j$k'l(m)n*o+p,q", "100% ~_.- \"<>#[]{}|\\^`", "日本 é 🙂"};
    // Python's quote is the reference for the escaping, with the safe set naming the punctuation
    // left literal. A line break inside a swipe comes out as %0A, so each printed line belongs to
    // exactly one swipe and the split below keeps the indexes aligned.
    const QString quoted = python("import sys, urllib.parse\n"
                                  "for a in sys.argv[1:]: print(urllib.parse.quote(a, safe=\"!$'()*+,/:;?@\"))",
                                  swipes);
    const QStringList expected = quoted.split('\n');
    for (qsizetype i = 0; i < swipes.size(); ++i) {
        TrackpadSettings s;
        s.trackpad3Down = swipes[i];
        const QString url = trackpadURL(s);
        // Including the next key in the searched text pins the end of the value, so a swipe with
        // extra characters after it would not pass.
        EXPECT_TRUE(url.contains("&g_3down=" + expected[i] + "&g_3left=")) << url.toStdString();
        EXPECT_EQ(readTrackpadURL(url).settings.trackpad3Down, swipes[i]);
    }

    const QList<double> accels = {0.5, 1.0, 2.5, 8.0, 12.0, 0.1 + 0.2, 1.2000000000000002, 7.9, 1e-3};
    QStringList args;
    // Seventeen significant digits are enough to identify a double, so Python parses exactly the
    // value the C++ side holds.
    for (double a : accels)
        args << QString::number(a, 'g', 17);
    // Python's repr gives the shortest text that reads back as the same double and keeps a decimal
    // point on whole numbers: 1.0 stays "1.0", and 0.1 + 0.2 becomes 0.30000000000000004.
    const QStringList reprs = python("import sys\nfor a in sys.argv[1:]: print(repr(float(a)))", args).split('\n');
    for (qsizetype i = 0; i < accels.size(); ++i) {
        TrackpadSettings s;
        s.trackpadAccel = accels[i];
        // The closing "&" matters: without it, a number with further digits appended would still
        // match.
        EXPECT_TRUE(trackpadURL(s).contains("&accel=" + reprs[i] + "&")) << reprs[i].toStdString();
    }
}

class TrackpadPanel : public PanelTest {
protected:
    // Starts from the PAD already in the store, so its other fields stay valid, and returns the
    // stored copy for tests to select and compare with the draft.
    ButtonConfig storedTrackpad(int index, const QString& url)
    {
        ButtonConfig b = store.buttons()[index];
        b.label = "Pad";
        b.actionURL = url;
        store.setButton(index, b);
        return b;
    }
};

TEST_F(TrackpadPanel, ShowingAPadNeverRewritesItsURL)
{
    // This PAD differs from the defaults in every key it sets, so a value carried over to the next
    // PAD would show.
    const ButtonConfig other =
        storedTrackpad(1, "sys://trackpad?expand=5x4&accel=3.5&naturalScroll=false&gestures=false&g_3up=sys://none");
    const ButtonConfig dragging =
        storedTrackpad(2, "sys://trackpad?g_3up=sys://shortcut?key=up%26mods=ctrl&drag=true&accel=2.0");
    select(other);
    EXPECT_EQ(model.trackpad().trackpadExpandSize, "5x4");
    select(dragging);
    // Lets queued work run first, since a completion of the URL would happen there and not inside
    // the selection.
    QCoreApplication::processEvents();
    // The draft keeps the older shortcut and drag=true, even though the model below reads the
    // swipe as Mission Control.
    EXPECT_EQ(draft(), dragging);
    // Keys this PAD lacks read as the initial settings, not as the PAD before.
    EXPECT_EQ(model.trackpad().trackpadExpandSize, "3x3");
    EXPECT_TRUE(model.trackpad().trackpadNaturalScroll);
    EXPECT_TRUE(model.trackpad().trackpadGestures);
    EXPECT_EQ(model.trackpad().trackpadAccel, 2.0);
    EXPECT_EQ(model.trackpad().trackpad3Up, "sys://system?action=mission_control");

    // The first edit writes the whole URL, without "drag".
    TrackpadSettings s = model.trackpad();
    // One changed swipe rewrites all keys from the settings as read, so the older shortcut is also
    // replaced by its system action.
    s.trackpad3Down = "sys://none";
    model.editTrackpad(s);
    EXPECT_EQ(draft().actionURL,
              "sys://trackpad?expand=3x3&accel=2.0&naturalScroll=true&gestures=true"
              "&g_3up=sys://system?action%3Dmission_control&g_3down=sys://none"
              "&g_3left=sys://system?action%3Dspace_left&g_3right=sys://system?action%3Dspace_right");
    EXPECT_EQ(editor.draftConfig(), draft());
}

TEST_F(TrackpadPanel, ABarePadIsCompletedOnTheNextTurnWhileTrackpadShows)
{
    const ButtonConfig bare = storedTrackpad(3, "sys://trackpad");
    select(bare);
    // Selecting alone must not touch the address; the completion waits for the event loop.
    EXPECT_EQ(draft().actionURL, "sys://trackpad");
    QCoreApplication::processEvents();
    EXPECT_EQ(draft().actionURL, fullDefaultURL);

    // A switch away before that turn leaves the PAD alone.
    select(store.buttons()[4]);
    select(bare);
    model.selectMode("TRIGGER");
    // Taken after the switch but before the queued completion gets its turn, so a late write of
    // the trackpad URL would show as a difference.
    const ButtonConfig trigger = draft();
    QCoreApplication::processEvents();
    EXPECT_EQ(draft(), trigger);
}

TEST_F(TrackpadPanel, AFreshSwitchReadsTheDefaultsAndAnEditOfAnotherModeChangesNothing)
{
    select(store.buttons()[5]);
    // Values from an earlier PAD. An acceleration of 7.0 surviving the switch would mean the
    // defaults had not been read.
    TrackpadSettings before;
    before.trackpadDrag = false;
    before.trackpadAccel = 7.0;
    model.setTrackpad(before);
    model.selectMode("TRACKPAD");
    EXPECT_EQ(draft().actionURL, "sys://trackpad");
    EXPECT_EQ(model.trackpad().trackpad3Left, "sys://system?action=space_left");
    EXPECT_EQ(model.trackpad().trackpadAccel, 1.0);
    EXPECT_FALSE(model.trackpad().trackpadDrag) << "the default URL's drag=true is no key the editor reads";
    TrackpadSettings s = model.trackpad();
    s.trackpadAccel = 4.0;
    model.editTrackpad(s);
    EXPECT_TRUE(draft().actionURL.contains("&accel=4.0&"));
    EXPECT_FALSE(draft().actionURL.contains("drag"));

    model.selectMode("MONITOR");
    const ButtonConfig monitor = draft();
    // The panel is now in MONITOR mode, so a late trackpad edit must not replace that mode's
    // address.
    s.trackpadAccel = 5.0;
    model.editTrackpad(s);
    EXPECT_EQ(draft(), monitor);
}

} // namespace
} // namespace kestrune::test
