// The icon suggestions: which texts are web pages, local targets resolved
// through real desktop entries and icons in a temporary XDG tree, and web
// searches on a local HTTP server, superseded and repeated.
#include "panel/IconCandidateSearch.h"

#include "icons/IconTestImages.h"
#include "support/DesktopFixture.h"
#include "support/FakeAppCatalog.h"
#include "support/IconWebSite.h"
#include "support/ImageBombs.h"
#include "support/TempHome.h"
#include "support/Wait.h"

#include <QDir>
#include <QImage>
#include <QUrl>
#include <gtest/gtest.h>

namespace kestrune::test {
namespace {

QByteArray png(int w, int h, QColor color) { return encoded(solidImage(w, h, color), "png"); }

// The test images are of one colour, so the middle pixel tells which file a candidate came from,
// even after scaling. A null image gives an invalid colour, which equals none of those expected.
QColor centre(const IconCandidate& c) { return c.image.pixelColor(c.image.width() / 2, c.image.height() / 2); }

class IconSearch : public ::testing::Test {
protected:
    TempHome home;
    QStringList status;
    // Declared after status, which its callback writes to, so it is destroyed before the list it
    // reports into.
    IconCandidateSearch search {[this](const QString& s) { status << s; }};

    // A local search lands through the event loop.
    bool searched(const QString& input)
    {
        // False means that the completion was not heard within ten seconds. Callers assert on it
        // before they look at the list.
        bool done = false;
        search.searchIconCandidates(input, [&] { done = true; });
        return waitFor([&] { return done; }, 10000);
    }
};

TEST_F(IconSearch, OnlyAddressesWithoutAnotherSchemeAreWebPages)
{
    auto c = std::make_unique<FakeAppCatalog>();
    AppEntry notes;
    notes.id = "com.example.Notes";
    notes.name = "Notes";
    notes.path = "/usr/share/applications/notes.desktop";
    c->setInstalled({notes});
    // The catalogue decides the cases that look like host names: com.example.Notes is installed
    // and so stays a local target, while Pages.app matches nothing and becomes a web address. It
    // is shared by the whole process and has to be put back at the end.
    AppCatalog::setShared(std::move(c));

    const struct {
        const char* in;
        const char* text;
        bool web;
    } rows[] = {
        {"  example.com\n", "https://example.com", true},
        {"http://x.example/a b", "http://x.example/a b", true},
        {"sys://trackpad?expand=3x3&accel=1.0&naturalScroll=true", "sys://trackpad?expand=3x3&accel=1.0&naturalScroll=true", false},
        {"sys://macro?custom=true&script=Cmd%20%2B%20c", "sys://macro?custom=true&script=Cmd%20%2B%20c", false},
        {"macro://copy.all", "macro://copy.all", false},
        {"mailto:me@example.com", "mailto:me@example.com", false},
        {"Notes", "Notes", false},
        {"com.example.Notes", "com.example.Notes", false}, // an installed application's identifier
        {"Pages.app", "https://Pages.app", true},           // none by that name
        {"Safari", "Safari", false},
        {"Google Chrome", "Google Chrome", false},
        {"/home/me/report.v2.pdf", "/home/me/report.v2.pdf", false},
        {"file:///home/me/My%20Icon.PNG", "/home/me/My Icon.PNG", false},
        {"example.com:8080/page", "https://example.com:8080/page", true},
    };
    for (const auto& r : rows) {
        const auto t = IconCandidateSearch::normalizedTarget(r.in);
        EXPECT_EQ(t.text.toStdString(), r.text) << r.in;
        EXPECT_EQ(t.web, r.web) << r.in;
    }
    AppCatalog::setShared(nullptr);
}

TEST_F(IconSearch, SpacesOnlyEmptyTheListAndLeaveARunningSearch)
{
    IconCandidate held;
    held.url = IconAddress::absolute(QUrl("https://a.example/1.png"));
    search.setWebDiscovery([&](const QString&, IconCandidateHandler report, IconCandidateListHandler) {
        report(held);
        return WebIconSearch();
    });
    search.searchIconCandidates("https://a.example/");
    ASSERT_TRUE(waitFor([&] { return !search.recommendedIconCandidates().isEmpty(); }, 2000));
    // Drops what the first search said, so that the later check sees only messages of the blank
    // one.
    status.clear();
    bool completed = false;
    search.searchIconCandidates(" \n\t", [&] { completed = true; });
    // A blank input is answered within the call, without the event loop. It empties the list but
    // leaves the target of the running search as it was.
    EXPECT_TRUE(completed);
    EXPECT_TRUE(search.recommendedIconCandidates().isEmpty());
    EXPECT_TRUE(status.isEmpty());
    EXPECT_EQ(search.fetchState().targetURL, "https://a.example/");
}

class LocalIcons : public IconSearch {
protected:
    void SetUp() override
    {
        const QString icons = home.dataHome() + "/icons";
        // Green stands for the application, blue for the PDF type and yellow for a folder, so a
        // colour alone tells which icon was found.
        writeFile(icons + "/hicolor/256x256/apps/kt-notes.png", png(256, 256, Qt::green));
        writeFile(icons + "/hicolor/256x256/mimetypes/application-pdf.png", png(256, 256, Qt::blue));
        writeFile(icons + "/Adwaita/512x512/places/folder.png", png(512, 512, Qt::yellow));
        // The types of files come from the system's MIME database.
        QDir().mkpath(desktop.root() + "/share");
        QFile::link("/usr/share/mime", desktop.root() + "/share/mime");
        desktop.writeEntry(desktop.userApps(), "kt-notes.desktop",
                           "Type=Application\nName=Notes\nExec=/bin/true\nIcon=kt-notes\n");
        // Made after the entry and the icons are written. A test that adds an entry later makes a
        // new catalogue for it.
        AppCatalog::setShared(makeLinuxAppCatalog());
    }
    void TearDown() override { AppCatalog::setShared(nullptr); }

    const IconCandidate& only() const
    {
        // Gives something to refer to when the list is empty, so that a failed search shows as
        // failed expectations and not as a crash.
        static IconCandidate none;
        EXPECT_EQ(search.recommendedIconCandidates().size(), 1);
        return search.recommendedIconCandidates().isEmpty() ? none : search.recommendedIconCandidates().first();
    }

    DesktopFixture desktop;
};

TEST_F(LocalIcons, ApplicationsImagesDocumentsAndFolders)
{
    const QString entry = desktop.userApps() + "/kt-notes.desktop";
    // All four spellings, the macOS path with its closing slash among them, lead to the same
    // desktop entry. The candidate's address is that entry and not the picture the colour comes
    // from.
    for (const QString& input : {QString("Notes"), QString("Notes.app"), QString("/Applications/Notes.app/"),
                                 QString("kt-notes.desktop")}) {
        ASSERT_TRUE(searched(input)) << input.toStdString();
        EXPECT_EQ(only().source, "App Icon") << input.toStdString();
        EXPECT_EQ(only().url.url(), QUrl::fromLocalFile(entry)) << input.toStdString();
        EXPECT_EQ(centre(only()), QColor(Qt::green)) << input.toStdString();
        EXPECT_EQ(search.recommendedIconSourceType(), ImageSourceType::appIcon);
        EXPECT_EQ(search.fetchState().targetURL, entry);
    }

    const QString image = home.root() + "/My Icon.PNG";
    writeFile(image, png(40, 30, Qt::red));
    // The slashes stay and the space in the name becomes %20, so the search has to decode the path
    // before it can find the file. The capital .PNG must count as an image too.
    ASSERT_TRUE(searched("file://" + QUrl::toPercentEncoding(image, "/")));
    EXPECT_EQ(only().source, "Local Image");
    EXPECT_EQ(only().url.url(), QUrl::fromLocalFile(image));
    EXPECT_EQ(only().width, 40);
    EXPECT_EQ(only().height, 30);
    EXPECT_EQ(search.recommendedIconSourceType(), ImageSourceType::localFile);

    const QString pdf = home.root() + "/report.pdf";
    writeFile(pdf, "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n");
    ASSERT_TRUE(searched(pdf));
    EXPECT_EQ(only().source, "App Icon");
    EXPECT_EQ(centre(only()), QColor(Qt::blue)) << "the icon of its type";
    EXPECT_EQ(only().width, 256);

    ASSERT_TRUE(searched(home.root()));
    EXPECT_EQ(only().source, "App Icon");
    EXPECT_EQ(centre(only()), QColor(Qt::yellow)) << "the folder icon";
    // The folder picture on disk is 512 wide and comes back at half that size.
    EXPECT_EQ(only().width, 256) << "at 256 points";
    EXPECT_EQ(search.recommendedIconSourceType(), ImageSourceType::appIcon);

    // An image this build cannot read gets its file's icon.
    const QString heic = home.root() + "/photo.heic";
    // The length is given because the text starts with zero bytes, where a plain C string would
    // end. The literal is in two parts because the f of "ftyp" is a hex digit and would be taken
    // into the \x18 before it.
    writeFile(heic, QByteArray("\0\0\0\x18" "ftypheic", 12) + QByteArray(64, '\0'));
    ASSERT_TRUE(searched(heic));
    EXPECT_EQ(only().source, "App Icon");
    EXPECT_FALSE(only().image.isNull());
}

TEST_F(LocalIcons, AMissingPathLeavesNothingAndSaysSo)
{
    ASSERT_TRUE(searched(home.root() + "/report.pdf"));
    ASSERT_TRUE(search.recommendedIconCandidates().isEmpty());
    // Puts one candidate into the list, so that the missing path below has something to clear.
    writeFile(home.root() + "/there.png", png(8, 8, Qt::red));
    ASSERT_TRUE(searched(home.root() + "/there.png"));
    ASSERT_EQ(search.recommendedIconCandidates().size(), 1);

    // usualCompletion() is what reports "Icon not found". The two searches before it used a
    // completion of their own and left status empty, so exactly one message is expected.
    search.searchIconCandidates(home.root() + "/gone/none.png", search.usualCompletion());
    ASSERT_TRUE(waitFor([&] { return !status.isEmpty(); }, 10000));
    EXPECT_TRUE(search.recommendedIconCandidates().isEmpty());
    EXPECT_EQ(search.recommendedIconSourceType(), ImageSourceType::webURL);
    EXPECT_EQ(status, QStringList {"Icon not found"});
}

// A picture of gigapixels, or an application whose icon is a FIFO, is
// read off the main thread: the call returns before its icon lands, the
// list is empty meanwhile, and only the newest search is heard.
TEST_F(LocalIcons, HostileFilesAreDecodedOffTheMainThread)
{
    const QString bomb = home.root() + "/bomb.png";
    // About 31 million pixels, or some 125 MB at four bytes each, from a file of a single colour.
    writeFile(bomb, solidPng(5600, 5600));
    const QString fifo = home.root() + "/pipe.png";
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a plain
    // read would hang.
    ASSERT_TRUE(placeIrregularFile(fifo, "fifo"));
    desktop.writeEntry(desktop.userApps(), "kt-pipe.desktop", "Type=Application\nName=Pipe\nExec=/bin/true\nIcon=" + fifo.toUtf8() + "\n");
    AppCatalog::setShared(makeLinuxAppCatalog());

    for (const QString& input : {bomb, QString("kt-pipe.desktop")}) {
        SCOPED_TRACE(input.toStdString());
        bool done = false;
        search.searchIconCandidates(input, [&] { done = true; });
        // The completion comes through the event loop, which has not run since the call, so this
        // cannot fail just because the decoding was quick.
        EXPECT_FALSE(done) << "the call waited for the decode";
        EXPECT_TRUE(search.recommendedIconCandidates().isEmpty());
        ASSERT_TRUE(waitFor([&] { return done; }, 10000));
        // Decoded to a bounded size, or refused by the regular-file check
        // with the file's own icon standing in.
        EXPECT_FALSE(only().image.isNull());
        EXPECT_LE(std::max(only().image.width(), only().image.height()), 1024);
    }

    bool first = false, second = false;
    search.searchIconCandidates(bomb, [&] { first = true; });
    // Replaces the search for the large picture while it is still under way. The pause that
    // follows gives its late answer time to arrive, and it must neither call its completion nor
    // change the list.
    search.searchIconCandidates("Notes", [&] { second = true; });
    ASSERT_TRUE(waitFor([&] { return second; }, 10000));
    spin(200);
    EXPECT_FALSE(first);
    EXPECT_EQ(centre(only()), QColor(Qt::green));
}

class WebIcons : public IconSearch {
protected:
    void SetUp() override
    {
        KESTRUNE_REQUIRE_WEB_SITE(site);
        // An empty catalogue, so that no application installed on the machine running the test can
        // match an input.
        AppCatalog::setShared(std::make_unique<FakeAppCatalog>());
    }
    void TearDown() override { AppCatalog::setShared(nullptr); }

    static QByteArray page(const QString& head)
    {
        return ("<!doctype html><html><head><title>Icons of this page</title>\n" + head
                + "\n</head><body><p>A page that declares its icons and little else, as many do.</p></body></html>")
            .toUtf8();
    }

    IconWebSite site;
};

TEST_F(WebIcons, SevenIconsLeaveTheFiveLargest)
{
    // The sizes are out of order, so the list has to be sorted and not just cut. 1000, 900, 700,
    // 500 and 450 stay; 400 and 392 fall out.
    const int sides[] = {400, 900, 450, 700, 392, 1000, 500};
    QString head;
    for (int i = 0; i < 7; ++i) {
        site.addFile(QStringLiteral("/img/%1.png").arg(i), magickImage(sides[i], sides[i], "png"));
        head += QStringLiteral("<meta property=\"og:image\" content=\"/img/%1.png\">\n").arg(i);
    }
    site.addFile("/", page(head));

    bool done = false;
    search.searchIconCandidates(site.url("/"), [&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }, 60000));
    QList<qint64> shown;
    for (const IconCandidate& c : search.recommendedIconCandidates())
        shown << c.width;
    EXPECT_EQ(shown, (QList<qint64> {1000, 900, 700, 500, 450}));
    EXPECT_EQ(search.recommendedIconSourceType(), ImageSourceType::webURL);
    ASSERT_GE(status.size(), 8);
    EXPECT_EQ(status.first(), "🌐 Searching web for icon candidates...");
    // One message for each icon found, with the count held at five for the last two. The texts
    // give only the count, so they do not depend on the order in which the pictures arrive.
    EXPECT_EQ(status.mid(1, 7), (QStringList {"✨ Found 1 candidate(s)", "✨ Found 2 candidate(s)",
                                               "✨ Found 3 candidate(s)", "✨ Found 4 candidate(s)",
                                               "✨ Found 5 candidate(s)", "✨ Found 5 candidate(s)",
                                               "✨ Found 5 candidate(s)"}));

    // The same address again starts nothing; after a cancel it is fetched afresh.
    const int requests = site.requestCount("/");
    done = false;
    search.searchIconCandidates(site.url("/"), [&] { done = true; });
    // Checked without running the event loop: the same address completes within the call and the
    // server sees no further request.
    EXPECT_TRUE(done);
    EXPECT_EQ(site.requestCount("/"), requests);
    // Makes the search forget the address; without this the next call would again be answered from
    // the list it has.
    search.cancel();
    done = false;
    search.searchIconCandidates(site.url("/"), [&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }, 60000));
    EXPECT_EQ(site.requestCount("/"), requests + 1);
}

TEST_F(WebIcons, ALateAnswerOfASupersededSearchLeavesNothing)
{
    site.addStall("/slow/");
    site.addFile("/fast/", page("<meta property=\"og:image\" content=\"/fast/big.png\">"));
    site.addFile("/fast/big.png", magickImage(600, 600, "png"));
    const QString image = home.root() + "/local.png";
    writeFile(image, png(64, 64, Qt::red));

    bool slowDone = false, webDone = false;
    search.searchIconCandidates(site.url("/slow/"), [&] { slowDone = true; });
    // Makes sure that the request has reached the server, so the local search replaces one that is
    // really under way.
    ASSERT_TRUE(waitFor([&] { return site.requestCount("/slow/") == 1; }, 10000));
    ASSERT_TRUE(searched(image));
    ASSERT_EQ(search.recommendedIconCandidates().size(), 1);
    spin(300);
    EXPECT_EQ(search.recommendedIconCandidates().first().source, "Local Image");

    // A web search replaced by another one: its results and its end are never heard.
    site.addFile("/other/", page("<meta property=\"og:image\" content=\"/fast/big.png\">"));
    search.searchIconCandidates(site.url("/other/"), [&] { slowDone = true; });
    search.searchIconCandidates(site.url("/fast/"), [&] { webDone = true; });
    ASSERT_TRUE(waitFor([&] { return webDone; }, 60000));
    spin(300);
    EXPECT_FALSE(slowDone);
    ASSERT_EQ(search.recommendedIconCandidates().size(), 1);
    EXPECT_EQ(search.recommendedIconCandidates().first().url.url().path(), "/fast/big.png");
}

TEST_F(WebIcons, ATrackpadAddressAsksNoHost)
{
    // Neither address may be taken for a web page, despite the dots in "1.0" and "1.5". The wait
    // gives a wrongly started request time to reach the server.
    search.searchIconCandidates("sys://trackpad?expand=3x3&accel=1.0&naturalScroll=true&gestures=true");
    search.searchIconCandidates("sys://scroll?axis=y&speed=1.5");
    spin(300);
    EXPECT_TRUE(site.requests().isEmpty());
    EXPECT_TRUE(search.recommendedIconCandidates().isEmpty());
}

TEST_F(WebIcons, AnAddressReportedTwiceCountsOnce)
{
    IconCandidate c;
    c.url = IconAddress::absolute(QUrl("https://b.example/i.png"));
    c.width = c.height = 500;
    search.setWebDiscovery([&](const QString&, IconCandidateHandler report, IconCandidateListHandler) {
        // The same candidate twice, as when a page names one picture in two places. The second
        // report must add no entry and send no message, so both the list and the status are
        // counted.
        report(c);
        report(c);
        return WebIconSearch();
    });
    search.searchIconCandidates("https://b.example/");
    spin(100);
    EXPECT_EQ(search.recommendedIconCandidates().size(), 1);
    EXPECT_EQ(status.count("✨ Found 1 candidate(s)"), 1) << "the second report says nothing";
}

} // namespace
} // namespace kestrune::test
