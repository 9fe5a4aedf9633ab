// Web icon discovery against a real web site on loopback: Python's
// http.server with redirects, error bodies, stalled answers and a request
// log, serving hand-written pages and images made by ImageMagick.
#include "support/IconWebSite.h"
#include "support/ImageBombs.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "icons/WebIconDiscovery.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace kestrune;
using IWD = WebIconDiscovery;
using test::IconWebSite;
using test::magickImage;

namespace {

// Runs complete icon searches against a local web site and checks both the candidates found and
// the requests the site received. Tests publish pages, images, redirects or stalled answers first,
// then start a search whose two callbacks fill a shared Outcome while the test waits. Results are
// compared as source label plus URL path, in order. The request log supplies the other half of the
// proof: which addresses were contacted, how often and under which host name.
std::string str(const QString& s)
{
    return s.toStdString();
}

// What the two callbacks have delivered so far. An unset result means the search is still running,
// while an empty list means it ended without a candidate.
struct Outcome {
    QList<IconCandidate> reported;
    std::optional<QList<IconCandidate>> result;
    bool offMainThread = false;
    WebIconSearch search;
};

class WebIconDiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override { KESTRUNE_REQUIRE_WEB_SITE(site); }

    // Starts a search; the outcome fills in as it runs.
    static std::shared_ptr<Outcome> start(const QString& address, WebIconDiscoveryOptions options = {})
    {
        auto out = std::make_shared<Outcome>();
        out->search = startInto(out, address, options);
        return out;
    }

    // The callbacks hold the Outcome by shared pointer, so it outlives a test that returns early
    // while its search still runs. The search handle is returned, not stored, which leaves the
    // caller free to discard it.
    static WebIconSearch startInto(const std::shared_ptr<Outcome>& out, const QString& address,
                                   WebIconDiscoveryOptions options = {})
    {
        return discoverWebIconsReporting(
            address,
            [out](const IconCandidate& c) {
                // Or-ing makes this stick: one callback outside the main thread marks the whole
                // run.
                out->offMainThread |= QThread::currentThread() != qApp->thread();
                out->reported.append(c);
            },
            [out](QList<IconCandidate> list) {
                out->offMainThread |= QThread::currentThread() != qApp->thread();
                out->result = std::move(list);
            },
            options);
    }

    // Starts a search and waits for its end, for tests that need not act in between. It also
    // checks the thread of the callbacks.
    std::shared_ptr<Outcome> run(const QString& address, WebIconDiscoveryOptions options = {})
    {
        auto out = start(address, options);
        EXPECT_TRUE(test::waitFor([&] { return out->result.has_value(); }, 60000)) << str(address);
        // After a timeout the failure is already recorded; the empty list lets callers dereference
        // the result regardless.
        if (!out->result)
            out->result.emplace();
        EXPECT_FALSE(out->offMainThread);
        return out;
    }

    using Paths = std::vector<std::string>;
    // path() leaves out host and query, so "/bomb.png?3" reads "/bomb.png". A test that cares
    // about the host has to look at the request log.
    static Paths paths(const QList<IconCandidate>& list)
    {
        Paths out;
        for (const IconCandidate& c : list)
            out.push_back(str(c.source + " " + c.url.url().path()));
        return out;
    }

    // A page of well over 100 characters around the given head.
    static QByteArray page(const QString& head)
    {
        return ("<!doctype html><html><head><title>A page for its icons</title>\n" + head
                + "\n</head><body><p>Nothing to see here but icons, which is what this page is for.</p>"
                  "</body></html>")
            .toUtf8();
    }

    IconWebSite site;
};

TEST_F(WebIconDiscoveryTest, AnAddressOfSpacesEndsWithoutARequest)
{
    auto out = start("   ");
    // Even with nothing to fetch, the end is reported later and not from inside the call, so a
    // caller has its handle before its callback runs.
    EXPECT_FALSE(out->result); // never inside the call
    ASSERT_TRUE(test::waitFor([&] { return out->result.has_value(); }, 30000));
    EXPECT_TRUE(out->result->isEmpty());
    EXPECT_TRUE(site.requests().isEmpty());
}

TEST_F(WebIconDiscoveryTest, APageThatIsAnImageIsTheOneCandidate)
{
    site.addFile("/icon.png", magickImage(64, 64, "png"));
    // Started from a pool thread: reports still come on the main thread.
    auto out = std::make_shared<Outcome>();
    const QString address = site.url("/icon.png");
    // The returned handle is dropped at once on the pool thread, and the search must still run to
    // its end.
    QThreadPool::globalInstance()->start([out, address] { startInto(out, address); });
    ASSERT_TRUE(test::waitFor([&] { return out->result.has_value(); }, 60000));
    EXPECT_FALSE(out->offMainThread);
    ASSERT_EQ(out->result->size(), 1);
    const IconCandidate& c = out->result->first();
    EXPECT_EQ(c.source, "直接画像");
    EXPECT_EQ(c.url.url(), QUrl(site.url("/icon.png")));
    EXPECT_EQ(c.width, 64);
    EXPECT_EQ(c.height, 64);
    ASSERT_EQ(out->reported.size(), 1);
    EXPECT_EQ(site.requests().size(), 1); // no root files, no other request
}

TEST_F(WebIconDiscoveryTest, EveryAcceptedCandidateIsReportedAndTheFiveLargestReturned)
{
    const int sides[] = {400, 900, 450, 700, 392, 1000, 500};
    QString head;
    // Each picture is 50 pixels taller than wide. The numbers in the names follow the page's order
    // and not the size, so a result in page order would be noticed.
    for (int i = 0; i < 7; ++i) {
        site.addFile(QStringLiteral("/img/%1.png").arg(i), magickImage(sides[i], sides[i] + 50, "png"));
        head += QStringLiteral("<meta property=\"og:image\" content=\"/img/%1.png\">\n").arg(i);
    }
    // Fetched like the others, but at 300 x 300 it is not accepted, while the 392 x 442 picture
    // above still is.
    site.addFile("/img/small.png", magickImage(300, 300, "png"));
    head += "<link rel=\"apple-touch-icon\" href=\"img/small.png\">";
    site.addFile("/", page(head));

    auto out = run(site.url("/"));
    EXPECT_EQ(out->reported.size(), 7);
    // By width these are 1000, 900, 700, 500 and 450. The pictures of 400 and 392 were reported as
    // they came in but fall outside the five.
    EXPECT_EQ(paths(*out->result), (Paths{"og:image /img/5.png", "og:image /img/1.png", "og:image /img/3.png",
                                                "og:image /img/6.png", "og:image /img/2.png"}));
    // Every request carries the browser identification.
    const auto requests = site.requests();
    // One page, seven og:image pictures, one touch icon and two root files.
    EXPECT_EQ(requests.size(), 1 + 7 + 1 + 2);
    for (const auto& r : requests)
        EXPECT_EQ(str(r.userAgent), IWD::userAgent) << str(r.path);
}

TEST_F(WebIconDiscoveryTest, AStalledDownloadIsDropped)
{
    site.addFile("/good.png", magickImage(400, 400, "png"));
    site.addFile("/big.png", magickImage(800, 800, "png"));
    site.addStall("/silent.png");
    // The stalled body is that of an 800 pixel picture, which would come before the 400 pixel one
    // if it ever arrived whole.
    site.addStall("/half.png", "body", "/big.png");
    site.addFile("/", page(R"(<meta property="og:image" content="/good.png">
                               <meta property="twitter:image" content="/silent.png">
                               <link rel="apple-touch-icon" href="/half.png">)"));
    auto out = run(site.url("/")); // each stalled one ends after 3 s without data
    EXPECT_EQ(paths(*out->result), Paths{"og:image /good.png"});
    // One request each: a download that stalled is not tried again.
    EXPECT_EQ(site.requestCount("/silent.png"), 1);
    EXPECT_EQ(site.requestCount("/half.png"), 1);
}

TEST_F(WebIconDiscoveryTest, APageThatStallsEndsEmpty)
{
    site.addStall("/");
    WebIconDiscoveryOptions options;
    // A short limit of its own for the page, so the test need not sit out the default.
    options.pageTimeoutMs = 1500;
    auto out = run(site.url("/"), options);
    EXPECT_TRUE(out->result->isEmpty());
    // With no page to scan, the root icon files are not tried either.
    EXPECT_EQ(site.requests().size(), 1);
}

TEST_F(WebIconDiscoveryTest, CancellingKeepsWhatWasAccepted)
{
    site.addFile("/good.png", magickImage(400, 400, "png"));
    site.addStall("/silent.png");
    site.addFile("/", page(R"(<meta property="og:image" content="/good.png">
                               <meta property="og:image" content="/silent.png">)"));
    WebIconDiscoveryOptions options;
    options.transferTimeoutMs = 600000; // only the cancel can end it
    auto out = start(site.url("/"), options);
    // Both conditions are needed: one picture accepted and the other request already at the site.
    // Only then does the cancel meet finished and open work at the same time.
    ASSERT_TRUE(test::waitFor([&] { return out->reported.size() == 1 && site.requestCount("/silent.png") == 1; },
                              60000));
    out->search.cancel();
    EXPECT_TRUE(out->search.isCancelled());
    // Cancelling does not swallow the final callback; it still comes, with what had been accepted.
    ASSERT_TRUE(test::waitFor([&] { return out->result.has_value(); }, 60000));
    EXPECT_EQ(paths(*out->result), Paths{"og:image /good.png"});
}

TEST_F(WebIconDiscoveryTest, LocalFilesAndDataAreNeverFetched)
{
    QTemporaryDir local;
    // 512 pixels is large enough to be accepted over the network, so an empty result cannot be put
    // down to size.
    const QByteArray big = magickImage(512, 512, "png");
    ASSERT_TRUE(test::writeFile(local.filePath("big.png"), big));
    const QString file = QUrl::fromLocalFile(local.filePath("big.png")).toString();
    // An SVG that would draw the local file, were it decoded.
    site.addFile("/evil.svg", QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg"
        xmlns:xlink="http://www.w3.org/1999/xlink" width="512" height="512">
        <image width="512" height="512" xlink:href="%1"/><image width="512" height="512" href="%2"/></svg>)")
                                  .arg(file, local.filePath("big.png"))
                                  .toUtf8());
    // A local file reached by a detour: the first address is an ordinary one on the site and only
    // its redirect target is a file URL.
    site.addRedirect("/to-file.png", file);
    site.addFile("/", page(QStringLiteral(R"(<meta property="og:image" content="%1">
        <meta property="twitter:image" content="data:image/png;base64,%2">
        <link rel="icon" sizes="512x512" href="qrc:/icons/logo.png">
        <link rel="apple-touch-icon" href="/evil.svg"><link href="/to-file.png" rel="apple-touch-icon">)")
                                   .arg(file, QString::fromLatin1(big.toBase64()))));
    auto out = run(site.url("/"));
    EXPECT_EQ(paths(*out->result), Paths{});
    EXPECT_TRUE(out->reported.isEmpty());
    // The SVG is on the page's own host and so is requested, but it yields no candidate. The
    // redirect below is likewise asked for once and its target not followed.
    EXPECT_EQ(site.requestCount("/evil.svg"), 1);
    EXPECT_EQ(site.requestCount("/to-file.png"), 1);
}

TEST_F(WebIconDiscoveryTest, LoopbackUnderAnotherNameIsNotFetched)
{
    // The same server and port as the site's own address, with only the host spelled differently.
    // A request that got through would therefore show up in this site's log.
    const QString elsewhere = QStringLiteral("http://localhost:%1").arg(site.port());
    site.addFile("/big.png", magickImage(500, 500, "png"));
    site.addRedirect("/hop.png", elsewhere + "/big.png");
    site.addFile("/", page(QStringLiteral(R"(<meta property="og:image" content="%1/big.png?direct">
        <meta property="twitter:image" content="/hop.png">)")
                               .arg(elsewhere)));
    auto out = run(site.url("/"));
    EXPECT_TRUE(out->result->isEmpty());
    // The first hop is on the page's own host and is requested; the check applies again to the
    // address it points to.
    EXPECT_EQ(site.requestCount("/hop.png"), 1);
    for (const auto& r : site.requests())
        EXPECT_TRUE(r.host.startsWith("127.0.0.1")) << str(r.host) << " " << str(r.path);
}

TEST_F(WebIconDiscoveryTest, LinksAndRootFilesFollowTheRedirectedPage)
{
    // The page's relative link must resolve against the address after the redirect: "img/icon.png"
    // becomes /en/img/icon.png, not /img/icon.png. The root files are still taken from the top of
    // the host.
    site.addRedirect("/start", "/en/");
    site.addFile("/en/", page(R"(<meta property="og:image" content="img/icon.png">)"));
    site.addFile("/en/img/icon.png", magickImage(400, 400, "png"));
    site.addFile("/favicon.ico", magickImage(16, 16, "ico"));
    site.addFile("/apple-touch-icon.png", magickImage(180, 180, "png"));
    auto out = run(site.url("/start"));
    // The favicon is accepted at 16 x 16 although the touch icon is refused at 180 x 180, so the
    // two root files are not held to the same minimum size.
    EXPECT_EQ(paths(*out->result), (Paths{"og:image /en/img/icon.png", "favicon.ico /favicon.ico"}));
    EXPECT_EQ(site.requestCount("/apple-touch-icon.png"), 1); // tried, too small
}

TEST_F(WebIconDiscoveryTest, AnErrorPageIsScannedAndItsManifestRead)
{
    site.addFile("/error.html", page(R"(<link rel="manifest" href="/app/site.webmanifest">)"));
    site.addStatus("/missing", 404, "/error.html");
    // The icon's address is relative to the manifest and not to the page: from /app/ it becomes
    // /app/icons/512.png.
    site.addFile("/app/site.webmanifest", R"({"icons":[{"src":"icons/512.png","sizes":"512x512"}]})");
    site.addFile("/app/icons/512.png", magickImage(512, 512, "png"));
    auto out = run(site.url("/missing"));
    EXPECT_EQ(paths(*out->result), Paths{"Manifest /app/icons/512.png"});
    EXPECT_EQ(site.requestCount("/favicon.ico"), 1);
}

TEST_F(WebIconDiscoveryTest, PagesThatCannotBeScannedTryNothingMore)
{
    site.addFile("/favicon.ico", magickImage(16, 16, "ico"));
    site.addFile("/short.html", QByteArray(100, 'a'));
    // The title's bytes are not valid UTF-8, as 0x82 cannot begin a character. The 200 spaces lift
    // the page well above the length of the short one, so length is not what stops it.
    site.addFile("/legacy.html", QByteArray("<html><head><title>\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd</title>")
                                     + QByteArray(200, ' ') + "</head></html>");
    for (const char* path : {"/short.html", "/legacy.html"}) {
        auto out = run(site.url(path));
        EXPECT_TRUE(out->result->isEmpty()) << path;
    }
    // A favicon that would be accepted is waiting at the root, so zero requests shows that it was
    // not even tried.
    EXPECT_EQ(site.requestCount("/favicon.ico"), 0);
}

TEST_F(WebIconDiscoveryTest, ManyLinksAreCappedAt32AndTheRootFiles)
{
    QString head;
    for (int i = 0; i < 500; ++i)
        head += QStringLiteral("<meta property=\"og:image\" content=\"/i/%1.png\">\n").arg(i);
    site.addFile("/", page(head));
    auto out = run(site.url("/"));
    // One page, the capped links and two root files. None of the 500 pictures exists, which does
    // not matter: the cap is on requests and not on hits.
    EXPECT_EQ(site.requests().size(), 1 + IWD::maxLinks + 2);
}

TEST_F(WebIconDiscoveryTest, OversizedBodiesAreBounded)
{
    // A page past 2 MiB is scanned in its beginning; an image past 8 MiB is
    // dropped, though its bytes would decode.
    site.addFile("/ok.png", magickImage(400, 400, "png"));
    // Zero bytes after a complete PNG do not disturb its decoding, so only the length can rule it
    // out. At 500 pixels it would otherwise come before /ok.png.
    site.addFile("/huge.png", magickImage(500, 500, "png") + QByteArray(IWD::maxImageBytes, '\0'));
    QByteArray body = page(R"(<meta property="og:image" content="/ok.png">
                              <meta property="og:image" content="/huge.png">)");
    // The filler alone is as long as the page limit, so the last link is sure to lie beyond the
    // part that is scanned.
    body += QByteArray(IWD::maxPageBytes, ' ') + R"(<meta property="og:image" content="/tail.png">)";
    site.addFile("/", body);
    auto out = run(site.url("/"));
    EXPECT_EQ(paths(*out->result), Paths{"og:image /ok.png"});
    EXPECT_EQ(site.requestCount("/huge.png"), 1);
    EXPECT_EQ(site.requestCount("/tail.png"), 0);
}

// ---- hostile sites ---------------------------------------------------------------------

// The machine's own names that resolve to loopback: its host name and
// those /etc/hosts gives loopback addresses.
QStringList loopbackNames()
{
    QStringList candidates {QHostInfo::localHostName(), QStringLiteral("ip6-localhost")};
    QFile hosts("/etc/hosts");
    if (hosts.open(QIODevice::ReadOnly))
        for (const QByteArray& line : hosts.readAll().split('\n')) {
            const qsizetype comment = line.indexOf('#');
            const QList<QByteArray> fields = (comment < 0 ? line : line.left(comment)).simplified().split(' ');
            if (fields.size() > 1 && QHostAddress(QString::fromLatin1(fields[0])).isLoopback())
                for (const QByteArray& name : fields.mid(1))
                    candidates << QString::fromLatin1(name);
        }
    QStringList names;
    for (const QString& name : candidates) {
        const QList<QHostAddress> addresses = QHostInfo::fromName(name).addresses();
        // Every address of the name has to be loopback; one that also resolves elsewhere would not
        // prove anything. The emptiness check is needed because all_of is true for an empty list,
        // which is what a failed lookup gives.
        if (!addresses.isEmpty() && std::all_of(addresses.begin(), addresses.end(), [](const QHostAddress& a) {
                return a.isLoopback();
            }) && !names.contains(name))
            names << name;
    }
    return names;
}

TEST_F(WebIconDiscoveryTest, NamesThatResolveToLoopbackAreNotFetched)
{
    const QStringList names = loopbackNames();
    if (names.isEmpty())
        GTEST_SKIP() << "no name of this machine resolves to loopback";
    std::cout << "names resolving to loopback: " << str(names.join(", ")) << std::endl;
    // Larger than /own.png, so if any route reached it, it would stand first in the result.
    site.addFile("/canary.png", magickImage(500, 500, "png"));
    site.addFile("/own.png", magickImage(400, 400, "png"));
    QString head = R"(<meta property="twitter:image" content="/own.png"><link rel="manifest" href="/m.json">)";
    QJsonArray manifestIcons;
    // Each name is tried by four routes: an og:image, a touch icon link, a redirect from the
    // page's own host and a manifest entry. The query after canary.png says which route it was.
    for (int i = 0; i < names.size(); ++i) {
        const QString elsewhere = QStringLiteral("http://%1:%2").arg(names[i]).arg(site.port());
        site.addRedirect(QStringLiteral("/hop%1.png").arg(i), elsewhere + "/canary.png?redirect");
        head += QStringLiteral(R"(<meta property="og:image" content="%1/canary.png?og">
            <link rel="apple-touch-icon" href="%1/canary.png?link"><link rel="apple-touch-icon" href="/hop%2.png">)")
                    .arg(elsewhere)
                    .arg(i);
        manifestIcons.append(QJsonObject{{"src", elsewhere + "/canary.png?manifest"}});
    }
    site.addFile("/m.json", QJsonDocument(QJsonObject{{"icons", manifestIcons}}).toJson());
    site.addFile("/", page(head));
    auto out = run(site.url("/"));
    EXPECT_EQ(paths(*out->result), Paths{"twitter:image /own.png"}) << "the page's own host is still fetched";
    // The redirects themselves are on the own host and must have been asked for; otherwise the
    // missing canary would say nothing about redirect targets.
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(site.requestCount(QStringLiteral("/hop%1.png").arg(i)), 1);
    EXPECT_EQ(site.requestCount("/m.json"), 1);
    for (const auto& r : site.requests())
        EXPECT_TRUE(r.host.startsWith("127.0.0.1")) << str(r.host) << " " << str(r.path);

    // Typed by the user, such a name is the page's own host and is fetched.
    site.addFile("/mine/", page(R"(<meta property="og:image" content="/own.png">)"));
    // Here the name is the page's host, and the relative link resolves to that same host, so
    // neither request is refused.
    auto own = run(QStringLiteral("http://%1:%2/mine/").arg(names.first()).arg(site.port()));
    EXPECT_EQ(paths(*own->result), Paths{"og:image /own.png"});
}

TEST_F(WebIconDiscoveryTest, ASiteThatTricklesEndsAtTheSearchDeadline)
{
    site.addFile("/good.png", magickImage(400, 400, "png"));
    site.addStall("/drip.png", "trickle");
    site.addFile("/", page(R"(<meta property="og:image" content="/good.png">
                               <meta property="og:image" content="/drip.png">)"));
    site.addStall("/drip", "trickle");
    WebIconDiscoveryOptions options;
    options.searchTimeoutMs = 2500; // a byte every 0.5 s never trips the 3 s idle limit
    auto out = run(site.url("/"), options);
    // The deadline ends the search but keeps what was accepted before it, much as a cancel does.
    EXPECT_EQ(paths(*out->result), Paths{"og:image /good.png"});
    EXPECT_EQ(site.requestCount("/drip.png"), 1);
    // Now the page itself trickles, so there is nothing to scan and nothing to keep when time runs
    // out.
    auto page = run(site.url("/drip"), options);
    EXPECT_TRUE(page->result->isEmpty());
}

TEST_F(WebIconDiscoveryTest, ImageBombsAreDecodedAtIconSizeOrRefused)
{
    // 5600 x 5600 is 31,360,000 pixels, about 125 MB at 32 bits, and sixteen of them decoded in
    // full would take about 2 GB.
    const QByteArray bomb = test::solidPng(5600, 5600);
    ASSERT_GT(bomb.size(), 1000);
    site.addFile("/bomb.png", bomb);
    // The icon file repeats the picture in 64 frames, about 2 billion pixels together, although
    // each frame is no larger than the PNG that is accepted.
    site.addFile("/bomb.ico", test::icoOfPngs(bomb, 64));
    QString head;
    // The differing queries make sixteen separate links out of one file.
    for (int i = 0; i < 16; ++i)
        head += QStringLiteral(R"(<meta property="og:image" content="/bomb.png?%1">)").arg(i);
    head += R"(<link rel="apple-touch-icon" href="/bomb.ico">)";
    site.addFile("/", page(head));
    // Has to exist before the search starts, as the refusal is logged while it runs.
    test::LogCapture log;
    auto out = run(site.url("/"));
    ASSERT_EQ(out->reported.size(), 16);
    for (const IconCandidate& c : out->reported) {
        // Width and height keep the size of the source picture; only the image that is handed over
        // is reduced to the candidate side.
        EXPECT_EQ(c.width, 5600);
        EXPECT_EQ(c.height, 5600);
        EXPECT_EQ(c.image.size(), QSize(IWD::candidateSide, IWD::candidateSide));
        // A probe of the colour shows that the reduced image was really decoded and is not just a
        // blank of the right size.
        EXPECT_EQ(c.image.pixelColor(100, 100), QColor(0x20, 0x90, 0xff));
    }
    EXPECT_EQ(out->result->size(), IWD::maxCandidates);
    EXPECT_EQ(site.requestCount("/bomb.ico"), 1);
    EXPECT_TRUE(log.contains("Refused an image: its frames exceed the budget")) << "the 64-frame icon";
    EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0) << "decodes keep off the shared pool";
}

} // namespace
