// The layout file, layout names and addresses, and the pure decisions of
// capture and restore.
#include "actions/workspace/PadModeWorkspaceProcessor.h"
#include "actions/workspace/WindowLayoutItem.h"
#include "actions/workspace/WorkspaceURL.h"
#include "core/DataFolder.h"
#include "support/TempHome.h"
#include "WorkspaceFixtures.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kestrune;

namespace {
// A record with the required fields alone. The quotes and backslash in the title exercise the
// escaping, and x = 10.5 shows that fractions survive.
WindowLayoutItem sampleItem()
{
    WindowLayoutItem i;
    i.ownerName = "Alpha";
    i.windowName = "Doc \"1\" \\ x";
    i.pid = 4242;
    i.windowNumber = 0x1200007;
    i.x = 10.5;
    i.y = 20;
    i.width = 300;
    i.height = 200;
    i.zIndex = 0;
    return i;
}
} // namespace

// Encodes one record without and one with the optional fields, then expects both back unchanged.
TEST(WindowLayoutItem, RoundTripsAndLeavesAbsentOptionalsOut)
{
    WindowLayoutItem a = sampleItem();
    WindowLayoutItem b = sampleItem();
    b.zIndex = 1;
    b.targetUrl = "https://example.org/";
    b.spaceId = 3;
    b.bundleIdentifier = "alpha.desktop";
    b.appPath = "/usr/share/applications/alpha.desktop";
    const QByteArray bytes = encodeLayout({a, b});
    // An unset optional is omitted from the text, not written as null, although the decoder
    // accepts null too.
    EXPECT_FALSE(bytes.contains("null"));
    EXPECT_TRUE(bytes.contains("\n  {")); // pretty-printed
    auto back = decodeLayout(bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2);
    EXPECT_EQ((*back)[0], a);
    EXPECT_EQ((*back)[1], b);
    EXPECT_FALSE((*back)[0].targetUrl);
    EXPECT_FALSE((*back)[0].spaceId);
    // Keys in declaration order.
    const QByteArray first = bytes.left(bytes.indexOf('}'));
    // The text was cut at the first closing brace, so these positions compare keys within one
    // record.
    EXPECT_LT(first.indexOf("ownerName"), first.indexOf("windowName"));
    EXPECT_LT(first.indexOf("height"), first.indexOf("zIndex"));
}

TEST(WindowLayoutItem, DecodingIsStrictAboutRequiredKeysAndTypes)
{
    // The tolerated variations in one record: 1.0 counts as a whole number, an empty title is
    // valid, an unknown key is ignored and a null optional reads as absent.
    const QByteArray good = R"([{"ownerName":"A","windowName":"","pid":1.0,"windowNumber":2,"x":0,"y":0,
        "width":1,"height":1,"zIndex":0,"extra":true,"spaceId":null}])";
    auto ok = decodeLayout(good);
    ASSERT_TRUE(ok);
    EXPECT_EQ((*ok)[0].pid, 1);
    EXPECT_FALSE((*ok)[0].spaceId);
    EXPECT_TRUE(decodeLayout("[]")->isEmpty());

    // Each entry breaks one rule: a missing key, a fraction for a pid, a negative window number,
    // text for a number, a number for an optional text, a pid above the 32-bit limit of
    // 2147483647, an object instead of an array, and text that is not JSON.
    const char* bad[] = {
        R"([{"ownerName":"A","windowName":"","pid":1,"windowNumber":2,"x":0,"y":0,"width":1,"height":1}])", // no zIndex
        R"([{"ownerName":"A","windowName":"","pid":1.5,"windowNumber":2,"x":0,"y":0,"width":1,"height":1,"zIndex":0}])",
        R"([{"ownerName":"A","windowName":"","pid":1,"windowNumber":-2,"x":0,"y":0,"width":1,"height":1,"zIndex":0}])",
        R"([{"ownerName":"A","windowName":"","pid":1,"windowNumber":2,"x":"0","y":0,"width":1,"height":1,"zIndex":0}])",
        R"([{"ownerName":"A","windowName":"","pid":1,"windowNumber":2,"x":0,"y":0,"width":1,"height":1,"zIndex":0,"targetUrl":5}])",
        R"([{"ownerName":"A","windowName":"","pid":3000000000,"windowNumber":2,"x":0,"y":0,"width":1,"height":1,"zIndex":0}])",
        R"({"ownerName":"A"})",
        "not json",
    };
    for (const char* text : bad)
        EXPECT_FALSE(decodeLayout(text)) << text;
    // One bad record spoils the whole file.
    EXPECT_FALSE(decodeLayout(QByteArray("[") + encodeLayout({sampleItem()}).mid(1).chopped(1) + R"(,{"ownerName":"B"}])"));
}

// A write that fails must leave the earlier file byte for byte as it was and report a reason
// through the error argument.
TEST(WindowLayoutItem, WritesAtomicallyAndRefusesFramesJsonCannotHold)
{
    test::TempHome home;
    const QString path = storageRootPath() + "/workspace_layout_x.json";
    ASSERT_TRUE(writeLayoutFile(path, {sampleItem()}));
    const QByteArray before = test::readFile(path);
    WindowLayoutItem broken = sampleItem();
    // JSON has no notation for NaN, so such a frame has to be refused rather than written as
    // something else.
    broken.x = std::numeric_limits<double>::quiet_NaN();
    QString error;
    EXPECT_FALSE(writeLayoutFile(path, {broken}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(test::readFile(path), before); // the earlier file stays whole
    // No temporary file may remain beside the layout after the failed write.
    EXPECT_EQ(QDir(storageRootPath()).entryList(QDir::Files), QStringList {"workspace_layout_x.json"});
    // A folder where the file should be: the write fails, nothing is left.
    ASSERT_TRUE(QDir().mkpath(storageRootPath() + "/workspace_layout_dir.json"));
    EXPECT_FALSE(writeLayoutFile(storageRootPath() + "/workspace_layout_dir.json", {sampleItem()}));
}

// The check concerns what a path leads to: a link to a regular file is read, while a FIFO is
// refused without waiting for data.
TEST(WindowLayoutItem, ReadsOnlyARegularFile)
{
    test::TempHome home;
    const QString good = storageRootPath() + "/workspace_layout_good.json";
    ASSERT_TRUE(writeLayoutFile(good, {sampleItem()}));
    ASSERT_TRUE(QFile::link(good, storageRootPath() + "/workspace_layout_link.json"));
    EXPECT_EQ(readLayoutFile(storageRootPath() + "/workspace_layout_link.json"), QList<WindowLayoutItem> {sampleItem()});
    // A FIFO would block the restore for as long as nobody writes to it.
    const QString fifo = storageRootPath() + "/workspace_layout_fifo.json";
    ASSERT_TRUE(test::placeIrregularFile(fifo, "fifo"));
    EXPECT_FALSE(readLayoutFile(fifo));
}

// The path alone names the action and is compared as a whole, with case. A "save" inside a preset
// name or another query value therefore does not turn a restore into a save, which would overwrite
// a layout.
TEST(WorkspaceURL, ActionIsDecidedByThePath)
{
    // Outer whitespace and a trailing slash do not matter. The bare workspace address means
    // restore only when it has a query; without one it is unknown.
    const std::pair<const char*, WorkspaceAction> cases[] = {
        {"sys://workspace/save?preset=Morning", WorkspaceAction::Save},
        {"  sys://workspace/save\n", WorkspaceAction::Save},
        {"sys://workspace/save/", WorkspaceAction::Save},
        {"sys://workspace/recall?preset=Morning", WorkspaceAction::Restore},
        {"sys://workspace/restore?id=btn_12", WorkspaceAction::Restore},
        {"sys://workspace/restore?preset=save_me", WorkspaceAction::Restore},
        {"sys://workspace/restore?preset=Unsaved", WorkspaceAction::Restore},
        {"sys://workspace/preset?preset=A", WorkspaceAction::Restore},
        {"sys://workspace?preset=A", WorkspaceAction::Restore},
        {"sys://workspace/open", WorkspaceAction::Unknown},
        {"sys://workspace/Save", WorkspaceAction::Unknown},
        {"sys://workspace/unsaved", WorkspaceAction::Unknown},
        {"sys://workspace/open?x=save", WorkspaceAction::Unknown},
        {"sys://workspacesave", WorkspaceAction::Unknown},
        {"sys://other/save", WorkspaceAction::Unknown},
        {"https://example.org/save", WorkspaceAction::Unknown},
        {"sys://workspace", WorkspaceAction::Unknown},
    };
    for (const auto& [url, action] : cases)
        EXPECT_EQ(workspaceActionOf(url), action) << url;
}

// Covers both steps of resolveLayout(): picking a name from the query, and deciding whether that
// name may become a file in the data folder.
TEST(WorkspaceURL, LayoutNamesOnlySelectFilesInsideTheDataFolder)
{
    test::TempHome home;
    const QString root = storageRootPath();
    struct Case {
        const char* url;
        // Null skips the comparison of the name, as for the case with an embedded zero byte.
        const char* name;
        // Whether resolveLayout() yields a path at all. No file is created here, so it says
        // nothing about the disk.
        bool exists;
        const char* file;
    };
    // An empty preset gives way to id, and without any name the default file is used. Only the
    // first preset counts: in "preset=&preset=B" it is empty, so the default is taken and not B.
    // Names are judged after percent-decoding, which is why a%2Fb is refused. Three dots are fine,
    // as they do not name a folder the way one or two do.
    const Case cases[] = {
        {"sys://workspace/save?preset=Morning", "Morning", true, "workspace_layout_Morning.json"},
        {"sys://workspace/restore?id=btn_12", "btn_12", true, "workspace_layout_btn_12.json"},
        {"sys://workspace/restore?preset=&id=btn_3", "btn_3", true, "workspace_layout_btn_3.json"},
        {"sys://workspace/restore?preset=A&preset=B", "A", true, "workspace_layout_A.json"},
        {"sys://workspace/restore?preset=&preset=B", "workspace_layout", true, "workspace_layout.json"},
        {"sys://workspace/save?mode=rehearsal", "rehearsal", true, "workspace_layout_rehearsal.json"},
        {"sys://workspace/save", "workspace_layout", true, "workspace_layout.json"},
        {"sys://workspace/restore?preset=my-layout_2", "my-layout_2", true, "workspace_layout_my-layout_2.json"},
        {"sys://workspace/restore?preset=%E6%9C%9D", "朝", true, "workspace_layout_朝.json"},
        // Names a user gives: spaces, dots, other scripts and signs.
        {"sys://workspace/save?preset=Morning%20Desk", "Morning Desk", true, "workspace_layout_Morning Desk.json"},
        {"sys://workspace/restore?preset=v1.2", "v1.2", true, "workspace_layout_v1.2.json"},
        {"sys://workspace/restore?preset=%E6%9C%9D%E3%81%AE%20%E4%BD%9C%E6%A5%AD", "朝の 作業", true,
         "workspace_layout_朝の 作業.json"},
        {"sys://workspace/restore?preset=...", "...", true, "workspace_layout_....json"},
        {"sys://workspace/restore?preset=a%5Cb", "a\\b", true, "workspace_layout_a\\b.json"},
        {"sys://workspace/restore?preset=%20", " ", true, "workspace_layout_ .json"},
        // Names that are no file name directly in the data folder.
        {"sys://workspace/restore?preset=a%2Fb", "a/b", false, nullptr},
        {"sys://workspace/restore?preset=..%2F..%2Fetc%2Fpasswd", "../../etc/passwd", false, nullptr},
        {"sys://workspace/restore?preset=..", "..", false, nullptr},
        {"sys://workspace/restore?preset=.", ".", false, nullptr},
        {"sys://workspace/restore?preset=a%00b", nullptr, false, nullptr},
        {"sys://workspace/restore?preset=a%0Ab", "a\nb", false, nullptr},
        {"sys://workspace/restore?preset=a%09b", "a\tb", false, nullptr},
        {"sys://workspace/restore?preset=a%7Fb", "a\x7f" "b", false, nullptr},
        {"sys://workspace/restore?preset=a%C2%85b", "a\u0085b", false, nullptr},
        {"sys://workspace/restore?preset=bad%2F&id=btn_1", "bad/", false, nullptr}, // no fall-through
        {"sys://workspace/restore?id=%2Fetc", "/etc", false, nullptr},
    };
    for (const auto& c : cases) {
        const WorkspaceLayoutRef ref = resolveLayout(c.url);
        if (c.name) {
            EXPECT_EQ(ref.name, QString::fromUtf8(c.name)) << c.url;
        }
        EXPECT_EQ(ref.path.has_value(), c.exists) << c.url;
        // The second condition avoids reading an empty optional after the check above has already
        // failed.
        if (c.exists && ref.path) {
            EXPECT_EQ(*ref.path, root + "/" + QString::fromUtf8(c.file)) << c.url;
        }
    }
    // "workspace_layout_" + name + ".json" within the 255 bytes of a file name.
    EXPECT_TRUE(isUsableLayoutName(QString(233, 'a')));
    // The prefix takes 17 bytes and the ending 5, so 17 + 233 + 5 = 255 just fits and 234 letters
    // do not.
    EXPECT_FALSE(isUsableLayoutName(QString(234, 'a')));
    EXPECT_TRUE(isUsableLayoutName(QString(77, QChar(0x671D)))); // 3 bytes each in UTF-8
    // The limit is in bytes, not characters: 78 * 3 = 234 is one too many, while 77 * 3 = 231
    // fits.
    EXPECT_FALSE(isUsableLayoutName(QString(78, QChar(0x671D))));
    // Half a surrogate pair has no valid UTF-8 form and so cannot become a file name. The complete
    // pair in the next check can.
    EXPECT_FALSE(isUsableLayoutName(QString(QChar(0xD800))));
    EXPECT_TRUE(isUsableLayoutName(QString::fromUtf8("\xF0\x9F\x8C\x85 sunrise")));
}

// Builds an address from a name and resolves it again; the name must come back unchanged.
// Unencoded, "a&id=btn_1" would split into two parameters, "x#y" would lose its end to the
// fragment, and "+" or "%" could be read as an escape.
TEST(WorkspaceURL, RestoreAddressEncodesTheRemotesName)
{
    test::TempHome home;
    // The flag tells whether the name may select a file. Names that may not are still encoded
    // faithfully, and it is resolveLayout() that withholds the path.
    const std::pair<QString, bool> names[] = {{"Morning", true}, {"朝の作業", true}, {"a&id=btn_1", true},
        {"x#y", true}, {"50%", true}, {"a+b", true}, {"Morning Desk", true}, {"../up", false}, {"a\nb", false}};
    for (const auto& [name, usable] : names) {
        const QString url = workspaceRestoreURL(name);
        EXPECT_EQ(workspaceActionOf(url), WorkspaceAction::Restore) << url.toStdString();
        const WorkspaceLayoutRef ref = resolveLayout(url);
        EXPECT_EQ(ref.name, name) << url.toStdString();
        EXPECT_EQ(ref.path.has_value(), usable) << url.toStdString();
    }
}

// Visibility is measured by sampling cell centres, so the expected values are exact counts rather
// than areas.
TEST(WorkspaceCapture, VisibilityThresholdIsSixtyPercent)
{
    // 200 / 10 gives 20 cells a side, 400 in all, so one cell is worth 0.25 percent.
    const QRectF w(0, 0, 200, 200); // 10 x 10 cells, centres at 5, 15, ...
    struct Case {
        QList<QRectF> occluders;
        int visible;
    };
    // Eight covered columns hide 8 * 20 = 160 cells and leave 240, exactly sixty percent, which
    // still counts as visible. One more cell gives 239 and fails. Seven columns and 19 cells of
    // the eighth hide 159 and leave 241. Edges are half-open: an occluder ending at 5 misses the
    // first centre, and one ending at 6 hides it.
    const Case cases[] = {
        {{}, 400},
        {{QRectF(0, 0, 80, 200)}, 240}, // 8 columns covered
        {{QRectF(0, 0, 80, 200), QRectF(80, 0, 10, 10)}, 239},
        {{QRectF(0, 0, 70, 200), QRectF(70, 0, 10, 190)}, 241},
        {{QRectF(0, 0, 200, 200)}, 0},
        {{QRectF(195, 0, 5, 200)}, 380}, // the far edge is outside: x = 195 is covered, 200 is not
        {{QRectF(-50, -50, 55, 55)}, 400}, // ends exactly at the first centre
        {{QRectF(-50, -50, 56, 56)}, 399},
    };
    for (const auto& c : cases) {
        const double f = PadModeWorkspaceProcessor::visibleFraction(w, c.occluders);
        EXPECT_DOUBLE_EQ(f, c.visible / 400.0);
        // 240 / 400.0 rounds to the same double as the literal 0.6, so the comparison is exact at
        // the boundary.
        EXPECT_EQ(f >= 0.6, c.visible >= 240);
    }
}

// The table maps window titles to addresses or folders, one tab-separated pair per line; the
// lookup then finds the target for a title.
TEST(WorkspaceCapture, TitleTablesAndLookup)
{
    const auto table = PadModeWorkspaceProcessor::parseTitleTable(
        QString("Docs - Example\thttps://a/\n\nbad line\nHome \t /home/u/ \textra\nDocs - Example\thttps://b/\n"));
    EXPECT_EQ(table.size(), 2);
    EXPECT_EQ(table.value("Docs - Example"), "https://b/");
    EXPECT_EQ(table.value("Home"), "/home/u/");
    EXPECT_EQ(PadModeWorkspaceProcessor::lookupByWindowTitle("Docs - Example", table), "https://b/");
    // No key equals "Docs", but one contains it, so a shortened window title still finds its
    // target.
    EXPECT_EQ(PadModeWorkspaceProcessor::lookupByWindowTitle("Docs", table), "https://b/");
    EXPECT_FALSE(PadModeWorkspaceProcessor::lookupByWindowTitle("Other", table));
    // A missing table behaves like an empty one, so later lookups find nothing instead of failing.
    EXPECT_TRUE(PadModeWorkspaceProcessor::parseTitleTable(std::nullopt).isEmpty());
}

// Fixes the order in which a saved item is matched to live windows. Getting it wrong would move
// the wrong window of an application.
TEST(WorkspaceRestore, WindowMatchingPrefersIdThenExactThenPartialAndElseNothing)
{
    auto win = [](uint64_t id, const char* title) {
        WindowInfo w;
        w.id = id;
        w.title = title;
        return w;
    };
    // Window 3 has no title. An empty text is contained in every string, so it must not count as a
    // partial match; the Spreadsheet case would otherwise pick it.
    const QList<WindowInfo> live = {win(1, "Report - Editor"), win(2, "Report"), win(3, ""), win(4, "Notes")};
    struct Case {
        uint32_t number;
        const char* title;
        // An index into the live list, not a window id: id 4 is found at index 3.
        std::optional<qsizetype> chosen;
    };
    // Number 99 belongs to no live window and so forces the match by title. "Report" then selects
    // index 1, although index 0 comes earlier and contains the word.
    const Case cases[] = {
        {4, "Report", 3}, // the window id wins over the exact title
        {99, "Report", 1}, // exact before the earlier partial
        {99, "Report - Editor - extra", 0}, // contained in the saved title
        {99, "Edit", 0}, // contained in a live title
        {99, "  ", 0}, // empty: the first window
        {99, "Spreadsheet", std::nullopt}, // nothing matches: no window moves
    };
    for (const auto& c : cases) {
        WindowLayoutItem item;
        item.windowNumber = c.number;
        item.windowName = c.title;
        EXPECT_EQ(PadModeWorkspaceProcessor::chooseCandidate(live, item), c.chosen) << c.title;
    }
    // With no live window there is nothing to choose, even though this item's title is empty and
    // would otherwise take the first one.
    EXPECT_FALSE(PadModeWorkspaceProcessor::chooseCandidate({}, WindowLayoutItem {}));
}

// Turns a position and size into the left, top, right and bottom edges that the scripts need, then
// checks the script texts built from them.
TEST(WorkspaceRestore, BoundsAndScripts)
{
    auto b = PadModeWorkspaceProcessor::boundsOf(10.7, 20.2, 100.9, 50.5);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->left, 10);
    EXPECT_EQ(b->top, 20);
    // The sum is taken before the fraction is dropped: 10.7 + 100.9 = 111.6 gives 111, while
    // adding the cut values would give 110. The bottom edge is 20.2 + 50.5 = 70.7, hence 70.
    EXPECT_EQ(b->right, 111);
    EXPECT_EQ(b->bottom, 70);
    EXPECT_FALSE(PadModeWorkspaceProcessor::boundsOf(std::numeric_limits<double>::infinity(), 0, 1, 1));
    // Each value fits a signed 64-bit integer, but their sum of 1.8e19 does not, so the edges have
    // to be checked as well as the inputs.
    EXPECT_FALSE(PadModeWorkspaceProcessor::boundsOf(9e18, 0, 9e18, 1));

    // Quotes and backslashes in the path are escaped, as they would otherwise end or alter the
    // AppleScript string. The whole script is compared, including its indentation.
    const QString finder = PadModeWorkspaceProcessor::finderReopenScript("/tmp/a \"b\"\\c", *b);
    EXPECT_EQ(finder, "tell application \"Finder\"\n    open (POSIX file \"/tmp/a \\\"b\\\"\\\\c\" as alias)\n"
                      "    set bounds of Finder window 1 to {10, 20, 111, 70}\nend tell");
    const QString chrome = PadModeWorkspaceProcessor::browserReopenScript("Google Chrome", "https://x/?q=\"", *b);
    EXPECT_TRUE(chrome.startsWith("tell application \"Google Chrome\"\n"));
    // The address needs the same escaping as the path above, here for a quote inside its query.
    EXPECT_TRUE(chrome.contains("if tUrl is \"https://x/?q=\\\"\" then\n"));
    EXPECT_FALSE(chrome.contains("starts with")); // only the same address is reused
    EXPECT_TRUE(chrome.contains("set active tab index of w to i"));
    EXPECT_TRUE(chrome.endsWith("    return \"created\"\nend tell"));
    // Safari names things differently: a new page is a document rather than a tab index, and the
    // current tab is set as an object.
    const QString safari = PadModeWorkspaceProcessor::browserReopenScript("Safari", "https://x/", *b);
    EXPECT_TRUE(safari.contains("make new document with properties {URL:\"https://x/\"}"));
    EXPECT_TRUE(safari.contains("set current tab of w to tab i of w"));
}

// An address in the workspace scheme with an unknown path must leave one trace for the user, the
// log row, and write no file.
TEST(WorkspaceEntry, UnknownActionOnlyLogs)
{
    test::TempHome home;
    auto host = std::make_shared<test::RecordingHost>();
    ButtonConfig pad;
    pad.page = 2;
    pad.index = 3;
    PadModeWorkspaceProcessor::shared().execute(pad, " sys://workspace/open ", host, "iPad");
    ASSERT_TRUE(test::waitFor([&] { return !host->rows.empty(); }, 3000));
    // Page 2 and index 3 are logged as button 33.
    EXPECT_EQ(host->rows[0].buttonId, "btn_33");
    // The row shows the address without the spaces it was passed with.
    EXPECT_EQ(host->rows[0].target, "sys://workspace/open");
    EXPECT_EQ(host->rows[0].status, "未知のWORKSPACEアクション");
    EXPECT_TRUE(QDir(storageRootPath()).entryList(QDir::Files).isEmpty());
}
