// The steps of web icon discovery, without a network: the typed address,
// the page text, the link scan (against the patterns themselves and against
// Python's urljoin), the manifest, the fetch rule, the download list,
// acceptance and the size order.
#include "IconTestImages.h"
#include "support/IconWebSite.h"
#include "icons/WebIconDiscovery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrune;
using IWD = WebIconDiscovery;

namespace {

// Turns the text into UTF-8 bytes, so Google Test prints a readable value on failure and a const
// char* from a case table compares by content instead of by pointer.
std::string str(const QString& s)
{
    return s.toStdString();
}

TEST(WebIconAddress, NormalisesTheTypedText)
{
    struct Case {
        const char* typed;
        const char* normalised;
        const char* page; // "" = nothing to load
    } cases[] = {
        {"   \n\t", "", ""},
        {" example.com\n", "https://example.com", "https://example.com"},
        {"example.com/blog/post", "https://example.com/blog/post", "https://example.com/blog/post"},
        {"http://example.com", "http://example.com", "http://example.com"},
        {"https://example.com/a", "https://example.com/a", "https://example.com/a"},
        // The scheme tests are case-sensitive: a dotted text gets a second one.
        {"HTTPS://EXAMPLE.COM", "https://HTTPS://EXAMPLE.COM", "https://https//EXAMPLE.COM"},
        {"localhost", "localhost", ""},
        {"my site.com", "my site.com", ""},
        {"/Users/me/icon.png", "/Users/me/icon.png", ""},
        {"file:///etc/passwd", "file:///etc/passwd", ""},
        {"ftp://example.com/x.png", "https://ftp://example.com/x.png", "https://ftp//example.com/x.png"},
        {"http://exa mple.com", "http://exa mple.com", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(str(IWD::normalizedAddressText(QString::fromUtf8(c.typed))), c.normalised) << c.typed;
        const auto page = IWD::pageAddress(QString::fromUtf8(c.typed));
        EXPECT_EQ(page ? str(page->toString()) : "", c.page) << c.typed;
    }
}

// A body counts as page text when it decodes as UTF-8 without error and holds at least 101
// user-perceived characters. The flag rows show the unit: each flag is two code points and four
// UTF-16 units, yet counts once. The Shift-JIS rows have 300 bytes, so length can't be what
// refuses them; 0x82 can't start a UTF-8 character.
TEST(WebIconPageText, StrictUtf8OfMoreThan100Characters)
{
    // Two bytes in UTF-8, so 301 bytes of it are 150 whole characters and one lone lead byte:
    // enough characters to pass, with the break at the very end.
    const QByteArray e = QString("é").toUtf8();
    struct Case {
        const char* name;
        QByteArray body;
        // True when a size limit ended the body. It excuses an incomplete last character and
        // nothing else: the 0xff row is cut short too, but its bad byte stands before ten good
        // ones and still spoils the text.
        bool cutShort;
        bool scanned;
    } cases[] = {
        {"100 characters", QByteArray(100, 'a'), false, false},
        {"101 characters", QByteArray(101, 'a'), false, true},
        // 120 UTF-16 units, 60 user-perceived characters
        {"combining marks", QString("e\u0301").repeated(60).toUtf8(), false, false},
        {"101 flags of two code points each", QString("\U0001F1EF\U0001F1F5").repeated(101).toUtf8(), false, true},
        {"Shift-JIS", QByteArray("\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd").repeated(30), false, false},
        {"cut inside a character", e.repeated(200).left(301), true, true},
        {"the same, not cut by a limit", e.repeated(200).left(301), false, false},
        {"broken before the cut", QByteArray(200, 'a') + "\xff" + QByteArray(10, 'a'), true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IWD::pageText(c.body, c.cutShort).has_value(), c.scanned) << c.name;
}

using Found = QList<std::pair<QString, QString>>;

// Writes the pairs as "[label text] " for failure messages, where the bare list of QString pairs
// would be hard to read.
std::string show(const Found& found)
{
    std::string s;
    for (const auto& [label, text] : found)
        s += "[" + str(label) + " " + str(text) + "] ";
    return s;
}

// The rows record the reach and the limits of the link patterns, including links they pass over,
// such as a rel of "shortcut icon" or sizes placed after href. Two rules explain many of them: the
// gap between attributes can't cross a '>', though a quoted value may hold one, and the order of
// attributes decides which pattern matches, with "(逆順)" marking the rows where the link comes
// first.
TEST(IconLinkScan, FindsWhatEachRowDescribes)
{
    struct Case {
        const char* name;
        const char* page;
        // Order counts in the comparison: results are grouped by pattern in table order, then by
        // place in the page. That is why the touch icon standing first in its page is listed after
        // both og:image links.
        Found found;
    } cases[] = {
        {"og:image", R"(<meta property="og:image" content="/og.png">)", {{"og:image", "/og.png"}}},
        {"og:image reversed", R"(<meta content='/og.png' property='og:image' />)", {{"og:image(逆順)", "/og.png"}}},
        {"twitter:image by property", R"(<meta property="twitter:image" content="/t.png">)",
         {{"twitter:image", "/t.png"}}},
        {"twitter:image by name is not found", R"(<meta name="twitter:image" content="/t.png">)", {}},
        {"touch icon, both spellings",
         R"(<link rel="apple-touch-icon" href="/a.png"><link href="/b.png" rel="apple-touch-icon-precomposed">)",
         {{"apple-touch-icon", "/a.png"}, {"apple-touch-icon(逆順)", "/b.png"}}},
        {"shortcut icon is not found", R"(<link rel="shortcut icon" sizes="32x32" href="/s.png">)", {}},
        {"icon without sizes is not found", R"(<link rel="icon" href="/i.png">)", {}},
        {"sizes after href is not found", R"(<link rel="icon" href="/i.png" sizes="192x192">)", {}},
        {"icon with sizes", R"(<link rel="icon" type="image/png" sizes="192x192" href="/i192.png">)",
         {{"icon sizes", "/i192.png"}}},
        {"&amp; between query parameters", R"(<meta property="og:image" content="/i.png?w=1&amp;h=2&amp;x">)",
         {{"og:image", "/i.png?w=1&h=2&x"}}},
        {"only &amp; is decoded", R"(<meta property="og:image" content="/i.png?a=1&#38;b=2&AMP;c">)",
         {{"og:image", "/i.png?a=1&#38;b=2&AMP;c"}}},
        {"any case, line breaks, mixed quotes", "<META\nPROPERTY=\"OG:IMAGE'\n\tCONTENT='/Up.PNG\">",
         {{"og:image", "/Up.PNG"}}},
        {"rows in table order, matches in page order",
         R"(<link rel="apple-touch-icon" href="/t1.png"><meta property="og:image" content="/o1.png">)"
         R"(<meta property="og:image" content="/o2.png">)",
         {{"og:image", "/o1.png"}, {"og:image", "/o2.png"}, {"apple-touch-icon", "/t1.png"}}},
        {"a value may hold '>'", R"(<meta content="a>b.png" property="og:image">)", {{"og:image(逆順)", "a>b.png"}}},
        {"an unclosed tag reaches into the next",
         R"(<meta property="og:image" <meta content="/late.png">)", {{"og:image", "/late.png"}}},
        {"the last content of the tag wins",
         R"(<meta property="og:image" content="/first.png" content="/second.png">)", {{"og:image", "/second.png"}}},
        {"an empty value is no link", R"(<meta property="og:image" content="">)", {}},
    };
    for (const Case& c : cases) {
        const Found found = IWD::matchIconLinkPatterns(QString::fromUtf8(c.page));
        EXPECT_EQ(found, c.found) << c.name << ": " << show(found);
    }
}

// The scan against the patterns as a regular-expression engine reads them,
// over pages made of the pieces the patterns are made of.
TEST(IconLinkScan, AgreesWithThePatterns)
{
    // Pieces are joined at random, so broken tags are as welcome as whole ones. U+212A (Kelvin
    // sign) and U+017F (long s) fold to k and s in case-insensitive Unicode matching, so the scan
    // must accept them where the patterns do. The emoji takes two UTF-16 units, and the whole
    // attributes near the end make full matches likely enough to be worth comparing.
    const QStringList pieces = {
        "<meta", "<META ", "<link", "<LiNk ", "<lin\u212A", " ", "\n", ">", ">", "\"", "'", "=", "a",
        "property=", "Property=", "content=", "CONTENT=", "og:image", "OG:Image", "twitter:image", "rel=",
        "REL=", "href=", "sizes=", "\u017Fizes=", "apple-touch-icon", "-precomposed", "icon", "manifest",
        "x.png", "&amp;", "é", "b>c", "\"og:image\"", "'icon'", "\"/i.png\"", "sizes=\"16x16\"",
        "property=\"og:image\"", "content=\"/a.png\"", "href='/h.png'", "rel=\"manifest\"",
        "rel='apple-touch-icon-precomposed'", "property='twitter:image'", "\U0001F600"};
    // Kept in the order of iconLinkPatterns(), since the index into this list is used below to
    // look up the label of the same pattern.
    QList<QRegularExpression> rows;
    for (const IconLinkPattern& p : iconLinkPatterns())
        rows.append(QRegularExpression(p.pattern, QRegularExpression::CaseInsensitiveOption));
    const QRegularExpression manifest(manifestLinkPattern(), QRegularExpression::CaseInsensitiveOption);

    // The fixed seed gives the same pages on each run, so a disagreement can be reproduced.
    QRandomGenerator rng(29103);
    int matches = 0;
    for (int run = 0; run < 4000; ++run) {
        QString page;
        // bounded(45) yields 0 to 44, so a page has 1 to 45 pieces and is never empty.
        for (int i = 0, n = 1 + int(rng.bounded(45)); i < n; ++i)
            page += pieces[int(rng.bounded(pieces.size()))];
        // The reference result: for each pattern in turn, its matches from left to right without
        // overlap, with capture 1 as the link and "&amp;" as the only entity decoded. The loops
        // must stay in this order, because the lists are compared element by element.
        Found expected;
        for (qsizetype r = 0; r < rows.size(); ++r)
            for (auto it = rows[r].globalMatch(page); it.hasNext();)
                expected.append({iconLinkPatterns()[r].label, it.next().captured(1).replace("&amp;", "&")});
        const Found found = IWD::matchIconLinkPatterns(page);
        // Stops at the first page that differs and prints it with both results; later pages would
        // mostly repeat the same disagreement.
        ASSERT_EQ(found, expected) << "page: " << str(page) << "\nscan: " << show(found)
                                   << "\npatterns: " << show(expected);
        matches += int(found.size());

        // A page has at most one manifest link, so a single match() serves as reference: the
        // leftmost match, not a list. Presence is compared first, and the text only when there is
        // one.
        const auto m = manifest.match(page);
        const auto link = IWD::matchManifestLink(page);
        ASSERT_EQ(link.has_value(), m.hasMatch()) << str(page);
        if (link) {
            ASSERT_EQ(str(*link), str(m.captured(1).replace("&amp;", "&"))) << str(page);
        }
    }
    // Without this the test could pass on pages where both sides find nothing. Changing the pieces
    // or the seed may lower the count, and then the pages need more complete tags.
    EXPECT_GT(matches, 200); // the pages did reach the interesting paths
}

// After each content= comes the next "<meta" instead of a quote, so no value ever opens, and no
// '>' ends a tag. A matcher that ran from each of the 9000 starts to the end of some 306,000
// characters would do work growing with the square of the page. The result alone is asserted, not
// the time.
TEST(IconLinkScan, AHostilePageOfUnclosedTagsGivesNothing)
{
    const QString page = QString(R"(<meta property="og:image" content=)").repeated(9000);
    EXPECT_TRUE(IWD::matchIconLinkPatterns(page).isEmpty());
    EXPECT_FALSE(IWD::matchManifestLink(page));
}

// Relative links resolve as Python's urllib.parse.urljoin resolves them.
TEST(ExtractIconLinks, ResolvesAsUrljoinDoes)
{
    // The bases differ in what a relative link is joined to: a directory with its final slash, a
    // path with parameters and a query, a last segment to be replaced, and no path at all.
    const QStringList bases = {"https://www.example.com/en/", "http://a/b/c/d;p?q", "https://example.com/blog/post",
                               "https://example.com"};
    const QStringList refs = {"img/icon.png", "/icon.png", "../x.png", "../../../../g", "//cdn.example.com/a.png",
                              "?v=2", "#frag", "https://other.example/i.png", ".", "./a/./b/../c.png",
                              "g;x=1/../y", "a.png?x=1&amp;y=2", ".."};
    // All references go into one page, one tag each, so the links should come back in the order of
    // refs.
    QString page;
    for (const QString& ref : refs)
        page += QStringLiteral("<meta property=\"og:image\" content=\"%1\">\n").arg(ref);
    // Base outside, reference inside: the comparison loop below walks the answers in this same
    // order with one running index. The entity is decoded here because Python gets the link
    // itself, not its HTML spelling.
    QJsonArray pairs;
    for (const QString& base : bases)
        for (const QString& ref : refs)
            pairs.append(QJsonArray{base, QString(ref).replace("&amp;", "&")});

    // One process answers all 52 pairs (4 bases by 13 references). The test needs python3 on the
    // path and fails, not skips, without it.
    QProcess python;
    python.start("python3", {"-c", "import sys, json\nfrom urllib.parse import urljoin\n"
                                   "print(json.dumps([urljoin(b, r) for b, r in json.load(sys.stdin)]))"});
    ASSERT_TRUE(python.waitForStarted(10000));
    python.write(QJsonDocument(pairs).toJson());
    // json.load reads to the end of its input, so Python answers only once this channel is closed.
    // Without the call the wait below would run into its timeout.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(30000));
    const QJsonArray joined = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    // A script that fails prints no JSON, which parses to an empty array; this stops the test
    // before the answers are indexed.
    ASSERT_EQ(joined.size(), pairs.size());

    int i = 0;
    for (const QString& base : bases) {
        const auto links = IWD::extractIconLinks(page, QUrl(base)).links;
        // A link lost or merged here would shift the running index and set each later answer
        // against the wrong reference, so the count has to hold before the addresses are compared.
        ASSERT_EQ(links.size(), refs.size()) << str(base);
        for (const IconLink& link : links) {
            // Python's answer passes through QUrl as well, so both sides are written with the same
            // encoding and only real differences in the address count.
            const QString expected = QUrl(joined[i++].toString()).toString(QUrl::FullyEncoded);
            EXPECT_EQ(str(link.address.url().toString(QUrl::FullyEncoded)), str(expected))
                << str(base) << " + " << str(link.address.text);
        }
    }
}

// An address keeps the link's text as found, plus the base it needs. An absolute text stands alone
// and has an empty base, while "img/a.png" carries the page's URL.
TEST(ExtractIconLinks, KeepsEachLinksTextAndItsBase)
{
    const QUrl page("https://example.com/blog/post");
    const QString text = R"(
        <meta property="og:image" content="https://example.com/blog/img/a.png">
        <meta property="og:image" content="img/a.png">
        <meta property="og:image" content="http://exa mple.com/broken.png">
        <link rel="manifest" href="/app/site.webmanifest">
        <link rel="manifest" href="/second.webmanifest">)";
    const auto extracted = IWD::extractIconLinks(text, page);
    ASSERT_EQ(extracted.links.size(), 2); // the link that does not parse is left out
    EXPECT_EQ(extracted.links[0].address, (IconAddress{"https://example.com/blog/img/a.png", QUrl()}));
    EXPECT_EQ(extracted.links[1].address, (IconAddress{"img/a.png", page}));
    // Two texts for one file are two addresses.
    EXPECT_EQ(extracted.links[0].address.url(), extracted.links[1].address.url());
    // Equality looks at text and base, not at the resolved URL, although both resolve to
    // /blog/img/a.png.
    EXPECT_FALSE(extracted.links[0].address == extracted.links[1].address);
    // The first of the two manifest links is taken, resolved against the page.
    EXPECT_EQ(extracted.manifest, QUrl("https://example.com/app/site.webmanifest"));
}

// Sources resolve against the manifest's own address, not the page's: "icons/512.png" beside
// /app/site.webmanifest becomes /app/icons/512.png. Two kinds of bad entry differ: an object
// without a text src is skipped and the rest kept, but an entry that is no object empties the
// whole result.
TEST(WebManifest, ReadsTheSourcesOfAnArrayOfObjects)
{
    const QUrl manifest("https://example.com/app/site.webmanifest");
    struct Case {
        const char* name;
        const char* json;
        QStringList urls;
    } cases[] = {
        {"relative to the manifest",
         R"({"icons":[{"src":"icons/512.png","sizes":"512x512"},{"src":"/root.png"},{"src":"https://cdn.example/c.png"}]})",
         {"https://example.com/app/icons/512.png", "https://example.com/root.png", "https://cdn.example/c.png"}},
        {"an entry without a text src is passed over", R"({"icons":[{"src":7},{"sizes":"1x1"},{"src":"ok.png"}]})",
         {"https://example.com/app/ok.png"}},
        {"one entry that is not an object spoils all", R"({"icons":[{"src":"a.png"},"b.png"]})", {}},
        {"icons not an array", R"({"icons":{"src":"a.png"}})", {}},
        {"no icons", R"({"name":"x"})", {}},
        {"top level an array", R"([{"icons":[{"src":"a.png"}]}])", {}},
        {"not JSON", "icons: a.png", {}},
    };
    for (const Case& c : cases) {
        QStringList urls;
        for (const IconLink& link : IWD::manifestIconLinks(c.json, manifest)) {
            EXPECT_EQ(link.label, "Manifest");
            urls << link.address.url().toString();
        }
        EXPECT_EQ(urls, c.urls) << c.name;
    }
}

TEST(FetchRule, HttpAndHttpsToPublicHostsOrThePagesOwn)
{
    struct Case {
        const char* url;
        const char* ownHost;
        bool fetched;
    } cases[] = {
        {"https://cdn.example.com/a.png", "example.com", true},
        {"http://8.8.8.8/a.png", "example.com", true},
        {"http://172.32.0.1/a.png", "example.com", true},
        {"file:///etc/hosts", "example.com", false},
        {"data:image/png;base64,iVBORw0KGgo=", "example.com", false},
        {"qrc:/icons/logo.png", "example.com", false},
        {"ftp://example.com/a.png", "example.com", false},
        {"http://localhost/a.png", "example.com", false},
        {"http://LOCALHOST./a.png", "example.com", false},
        {"http://printer.localhost/a.png", "example.com", false},
        {"http://127.0.0.1/a.png", "example.com", false},
        {"http://127.1/a.png", "example.com", false},
        {"http://2130706433/a.png", "example.com", false},
        {"http://0.0.0.0/a.png", "example.com", false},
        {"http://10.0.0.1/a.png", "example.com", false},
        {"http://172.16.5.4/a.png", "example.com", false},
        {"http://192.168.1.1/a.png", "example.com", false},
        {"http://169.254.169.254/latest/meta-data", "example.com", false},
        {"http://[::1]/a.png", "example.com", false},
        {"http://[::]/a.png", "example.com", false},
        {"http://[::ffff:127.0.0.1]/a.png", "example.com", false},
        {"http://[fe80::1]/a.png", "example.com", false},
        {"http://[fd12:3456::1]/a.png", "example.com", false},
        {"http://[2001:db8::1]/a.png", "example.com", true},
        // The page's own host may be local; its links to other local hosts may not.
        {"http://192.168.1.1/logo.png", "192.168.1.1", true},
        {"http://127.0.0.1:8000/a.png", "127.0.0.1", true},
        {"http://[::ffff:127.0.0.1]/a.png", "127.0.0.1", true},
        {"http://localhost/a.png", "127.0.0.1", false},
        {"http://10.0.0.1/a.png", "127.0.0.1", false},
        {"http://169.254.1.1/a.png", "127.0.0.1", false},
        {"http://localhost/a.png", "localhost", true},
        {"http://127.0.0.1/a.png", "localhost", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IWD::isFetchable(QUrl(c.url), c.ownHost), c.fetched) << c.url << " from " << c.ownHost;
}

TEST(DownloadList, DistinctFetchableLinksThenTheRootFiles)
{
    const QUrl page("https://example.com/blog/post");
    // Runs the real extraction, so the list is built from addresses with the same text and base as
    // those of a loaded page.
    const auto links = [&](const QString& html) { return IWD::extractIconLinks(html, page).links; };
    const auto urls = [](const QList<IconLink>& list) {
        QStringList out;
        for (const IconLink& l : list)
            out << l.label + " " + l.address.url().toString();
        return out;
    };

    // One text named twice is one download under its first label; root
    // files at the root of the host whatever the page's path.
    EXPECT_EQ(urls(IWD::downloadList(links(R"(<meta property="og:image" content="img/i.png">
                                            <meta property="twitter:image" content="img/i.png">)"),
                                      page, page.host())),
              (QStringList{"og:image https://example.com/blog/img/i.png",
                           "ルート apple-touch-icon https://example.com/apple-touch-icon.png",
                           "favicon.ico https://example.com/favicon.ico"}));

    // A page's own link to the root favicon keeps the page's label; local
    // schemes and hosts are dropped before they are counted.
    EXPECT_EQ(urls(IWD::downloadList(links(R"(<link rel="icon" sizes="16x16" href="/favicon.ico">
                                            <meta property="og:image" content="file:///etc/a.png">
                                            <meta property="og:image" content="http://10.1.1.1/a.png">)"),
                                      page, page.host())),
              (QStringList{"icon sizes https://example.com/favicon.ico",
                           "ルート apple-touch-icon https://example.com/apple-touch-icon.png"}));

    QString many;
    // 500 different links, so the limit alone can shorten the list, not the removal of duplicates.
    for (int i = 0; i < 500; ++i)
        many += QStringLiteral("<meta property=\"og:image\" content=\"/i%1.png\">").arg(i);
    const QList<IconLink> capped = IWD::downloadList(links(many), page, page.host());
    // The limit covers the page's links; the two root files come on top. The last page link kept
    // is /i31.png, the 32nd counting from /i0.png, so the first links of the page win.
    ASSERT_EQ(capped.size(), IWD::maxLinks + 2);
    EXPECT_EQ(capped[IWD::maxLinks - 1].address.url().path(), "/i31.png");
    EXPECT_EQ(capped.last().label, "favicon.ico");
}

// The shorter side decides: 600 x 400 passes with 400, while 391 x 1000 fails by one pixel. The
// label "favicon.ico" lifts the size rule but not the need for a readable image, as the same 16 x
// 16 file fails under "icon sizes" and HTML fails even as "favicon.ico".
TEST(IconAcceptance, ShorterSideOf392OrTheRootFavicon)
{
    // At 512 x 512 it would meet the size rule, so its refusal can only come from the format.
    const QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512">
        <rect width="512" height="512" fill="red"/></svg>)";
    struct Case {
        const char* name;
        QByteArray body;
        const char* label;
        qint64 width; // 0 = dropped
        qint64 height;
    } cases[] = {
        {"392 x 392", test::magickImage(392, 392, "png"), "og:image", 392, 392},
        {"391 x 1000", test::magickImage(391, 1000, "png"), "og:image", 0, 0},
        {"1000 x 391", test::magickImage(1000, 391, "jpg"), "Manifest", 0, 0},
        {"600 x 400 JPEG", test::magickImage(600, 400, "jpg"), "apple-touch-icon", 600, 400},
        {"16 x 16 root favicon", test::magickImage(16, 16, "ico"), "favicon.ico", 16, 16},
        {"16 x 16 under another label", test::magickImage(16, 16, "ico"), "icon sizes", 0, 0},
        {"a GIF", test::magickImage(400, 500, "gif"), "og:image", 400, 500},
        {"SVG is never decoded from the web", svg, "og:image", 0, 0},
        {"not an image", QByteArray("<html>nothing</html>"), "favicon.ico", 0, 0},
    };
    const IconAddress address{"/x", QUrl("https://example.com/")};
    for (const Case& c : cases) {
        // An empty body would be dropped as well, and rows that expect a drop would then pass
        // without testing their image.
        ASSERT_FALSE(c.body.isEmpty()) << c.name;
        const auto candidate = IWD::acceptIconCandidate(c.body, address, c.label);
        ASSERT_EQ(candidate.has_value(), c.width != 0) << c.name;
        if (!candidate)
            continue;
        EXPECT_EQ(candidate->width, c.width) << c.name;
        EXPECT_EQ(candidate->height, c.height) << c.name;
        // The file's size is reported; the picture is decoded at most candidateSide a side.
        const QSize full(int(c.width), int(c.height));
        const int side = IWD::candidateSide;
        // Pictures within the limit keep their size and are never enlarged; larger ones shrink in
        // proportion. Were the side 300, 600 x 400 would come out as 300 x 200.
        EXPECT_EQ(candidate->image.size(),
                  full.width() > side || full.height() > side ? full.scaled(side, side, Qt::KeepAspectRatio) : full)
            << c.name;
        EXPECT_EQ(candidate->source, c.label) << c.name;
        EXPECT_EQ(candidate->url, address) << c.name;
    }
}

// When the typed address leads straight to an image, the size rule doesn't apply: 64 is far below
// 392. The candidate gets its own label, and its address is the page itself in absolute form.
TEST(IconAcceptance, APageThatIsAnImageIsTakenAtAnySize)
{
    const QUrl page("https://example.com/icon.png");
    const auto direct = IWD::directImageCandidate(test::magickImage(64, 64, "png"), page);
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->source, "直接画像");
    EXPECT_EQ(direct->url, IconAddress::absolute(page));
    EXPECT_EQ(direct->url.url(), page);
    EXPECT_EQ(direct->width, 64);
    EXPECT_EQ(direct->height, 64);
    // 200 plain letters are long enough to pass as page text, but they are no image and give no
    // candidate.
    EXPECT_FALSE(IWD::directImageCandidate(QByteArray(200, 'a'), page));
}

TEST(SortIconCandidates, LargerShorterSideFirstAndStable)
{
    struct Size {
        qint64 w, h;
        const char* id;
    };
    // Holds two ties on the shorter side: a and c with 400, b and e with 450. In each, the later
    // one has the larger area, so a sort that broke ties by area or by longer side would give
    // another order.
    const Size sizes[] = {{600, 400, "a"}, {450, 450, "b"}, {400, 900, "c"}, {1024, 1024, "d"},
                          {500, 450, "e"}, {392, 392, "f"}};
    QList<IconCandidate> list;
    // The id travels as the address text, which lets the order be read back after sorting.
    for (const Size& s : sizes)
        list.append({IconAddress{s.id, {}}, "og:image", QImage(), s.w, s.h});
    sortIconCandidatesBySize(list);
    QStringList order;
    for (const IconCandidate& c : list)
        order << c.url.text;
    EXPECT_EQ(order, (QStringList{"d", "b", "e", "a", "c", "f"}));
}

} // namespace
