/*
 * Checks the parts that drawers share: where each kind is placed on the layer, its border and
 * spacing, and how its URLs are parsed and rebuilt. Placement runs in two steps, first from kind,
 * layer and trigger, then from the content height. The URL test works in both directions, so a
 * query built from items has to parse back to the same items.
 */
#include "pickers/DrawerFrame.h"
#include "pickers/DrawerUrl.h"

#include <gtest/gtest.h>

using namespace kestrune;

TEST(DrawerPlacement, EachDrawersRule)
{
    using K = DrawerKind;
    // The content field is the height the drawer would like, and drawer is the rectangle it gets.
    // An empty trigger means that there is none.
    struct Case {
        const char* what;
        K kind;
        QSizeF layer;
        QRectF trigger;
        double content;
        QRectF drawer;
    };
    // With a trigger the top is its bottom plus 5: 60 + 40 + 5 = 105. Without one, Control and
    // BrowserTab start at 28 % of the height, 0.28 * 600 = 168. A Monitor drawer leaves 14 below
    // itself, 700 - 105 - 14 = 581. In the short window that would give 300 - 245 - 14 = 41, so
    // the floor of 120 applies even though the drawer then runs past the layer's edge.
    const Case cases[] = {
        {"below its trigger", K::Monitor, {365, 700}, {16, 60, 200, 40}, 540, {0, 105, 365, 540}},
        {"taller content scrolls", K::Monitor, {365, 700}, {16, 60, 200, 40}, 756, {0, 105, 365, 581}},
        {"no trigger: 5 below the top", K::App, {365, 700}, {}, 200, {0, 5, 365, 200}},
        {"no trigger: 5 below the top", K::Monitor, {365, 700}, {}, 200, {0, 5, 365, 200}},
        {"no trigger: 28 % down", K::BrowserTab, {365, 700}, {}, 100, {0, 196, 365, 100}},
        {"no trigger: 28 % down", K::Control, {365, 600}, {}, 450, {0, 168, 365, 420}},
        {"a trigger above the layer", K::Control, {365, 600}, {0, -40, 100, 30}, 450, {0, 168, 365, 420}},
        {"short window: 120 at least", K::Control, {365, 300}, {0, 200, 100, 40}, 450, {0, 245, 365, 120}},
        {"short window: 120 at least", K::BrowserTab, {365, 300}, {0, 200, 100, 40}, 450, {0, 245, 365, 120}},
        {"short window: 120 at least", K::Monitor, {365, 300}, {0, 200, 100, 40}, 450, {0, 245, 365, 120}},
        {"short window: the App drawer has no floor", K::App, {365, 300}, {0, 200, 100, 40}, 450, {0, 245, 365, 49}},
        {"PAD jump: a band 2 in from each side", K::PadJump, {365, 700}, {100, 300, 50, 50}, 260, {2, 53, 361, 260}},
        {"icon: below when 280 fit", K::Icon, {365, 800}, {0, 300, 100, 40}, 500, {0, 345, 365, 500}},
        {"icon: otherwise up", K::Icon, {365, 700}, {0, 400, 100, 40}, 300, {0, 331, 365, 300}},
        {"icon: never nearer the top than 35", K::Icon, {365, 350}, {0, 300, 100, 40}, 300, {0, 35, 365, 300}},
    };
    for (const Case& c : cases) {
        const DrawerPlacement at = drawerPlacement(c.kind, c.layer, c.trigger);
        const QRectF r = at.rect(c.content);
        // The tolerance is for tops such as 28 % of the height, which floating point need not hit
        // exactly.
        EXPECT_NEAR(r.x(), c.drawer.x(), 1e-9) << c.what;
        EXPECT_NEAR(r.y(), c.drawer.y(), 1e-9) << c.what;
        EXPECT_NEAR(r.width(), c.drawer.width(), 1e-9) << c.what;
        EXPECT_NEAR(r.height(), c.drawer.height(), 1e-9) << c.what;
    }
}

TEST(DrawerChrome, EachDrawersBorderAndPadding)
{
    const QColor accent(255, 45, 85);
    const DrawerChrome monitor = DrawerChrome::of(DrawerKind::Monitor, accent);
    // Half of 255 is 127.5, which rounds to an alpha of 128. The fill's 217 is 0.85 * 255 in the
    // same way.
    EXPECT_EQ(monitor.border.rgba(), qRgba(255, 45, 85, 128));
    EXPECT_EQ(monitor.innerPadding, 8);
    EXPECT_EQ(monitor.columnSpacing, 0);
    EXPECT_EQ(DrawerChrome::of(DrawerKind::App, accent).columnSpacing, 6);
    const DrawerChrome pad = DrawerChrome::of(DrawerKind::PadJump, accent);
    EXPECT_EQ(pad.borderWidth, 2);
    EXPECT_EQ(pad.cornerRadius, 6);
    EXPECT_EQ(pad.innerPadding, 0);
    EXPECT_EQ(DrawerChrome::of(DrawerKind::Icon, accent).innerPadding, 0);
    EXPECT_EQ(DrawerChrome::fill().rgba(), qRgba(0, 0, 0, 217));
}

TEST(DrawerUrl, ParsesReadsAndRebuildsQueries)
{
    // The path keeps its leading slash while the first segment drops it. A name without an equals
    // sign has no value, so queryValue gives the same answer for it as for a missing name.
    const auto url = DrawerUrl::parse("sys://monitor/cpu_core/x?format=ring&name=A%26B&bare&interval=10#top");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "sys");
    EXPECT_EQ(url->host, "monitor");
    EXPECT_EQ(url->path, "/cpu_core/x");
    EXPECT_EQ(url->firstPathSegment(), "cpu_core");
    EXPECT_TRUE(url->isSys("monitor", "cpu_core"));
    EXPECT_FALSE(url->isSys("monitor", "cpu"));
    EXPECT_EQ(url->queryValue("name"), "A&B");
    EXPECT_EQ(url->queryValue("bare"), std::nullopt);
    EXPECT_EQ(url->queryValue("missing"), std::nullopt);

    EXPECT_FALSE(DrawerUrl::parse("https://example.org/memes")->isSys("monitor"));
    // With a single slash there is no authority part, so the host is absent and not empty.
    EXPECT_FALSE(DrawerUrl::parse("sys:/monitor/cpu")->host);
    EXPECT_EQ(DrawerUrl::parse("sys://monitor")->path, "");
    EXPECT_FALSE(DrawerUrl::parse("sys://volume")->query);
    EXPECT_EQ(DrawerUrl::parse("sys://shortcut?key=[&mods=cmd,shift")->queryValue("key"), "[");
    // In turn: an escape that is not hexadecimal, a percent sign without digits, a raw space, a
    // raw tab, and a scheme that starts with a digit.
    for (const char* bad : {"sys://monitor/cpu?format=%zz", "sys://monitor/cpu?format=50%", "sys://monitor/a b",
                            "sys://monitor/cpu?x=\t", "1x://monitor"})
        EXPECT_FALSE(DrawerUrl::parse(QString::fromUtf8(bad))) << bad;

    // A rebuilt query reads back to the same items, whatever they hold.
    const QList<UrlQueryItem> items = {{"name", "A&B=C #1+2%"}, {"bare", std::nullopt}, {"\u00e9", "\u00e9"},
                                       {"mods", "cmd,opt"}, {"dpi", "1.5"}};
    // The old query is replaced as a whole and the fragment stays at the end. Characters that
    // would split or alter an item are escaped, while a comma is left as it is.
    const QString rebuilt = withQueryItems("sys://monitor/disk?old=1#frag", items);
    EXPECT_EQ(rebuilt, "sys://monitor/disk?name=A%26B%3DC%20%231%2B2%25&bare&%C3%A9=%C3%A9&mods=cmd,opt&dpi=1.5#frag");
    EXPECT_EQ(DrawerUrl::parse(rebuilt)->query, items);
    EXPECT_EQ(withQueryItems("sys://dimmer", {{"target", "2"}}), "sys://dimmer?target=2");
}
