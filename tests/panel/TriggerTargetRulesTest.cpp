// What the TRIGGER target editor writes for a typed, committed, dropped or
// chosen target, and which drops it takes.
#include "panel/TriggerTargetRules.h"

#include <QMimeData>
#include <gtest/gtest.h>

using namespace kestrune;

namespace {

// Prints an absent value as "(none)", so a failure message tells it apart from an empty string.
std::string str(const std::optional<QString>& s) { return s ? s->toStdString() : "(none)"; }

// Builds a PAD at a fixed position. The rules tell apart a targetApp that was never set (nullopt)
// and one set to empty, so the default here is nullopt.
ButtonConfig pad(const QString& url, std::optional<QString> targetApp = std::nullopt, const QString& label = {})
{
    ButtonConfig p;
    p.page = 1;
    p.index = 4;
    p.actionURL = url;
    p.targetApp = std::move(targetApp);
    p.label = label;
    return p;
}

TEST(TriggerTarget, ReturnDerivesTheApplicationAndTheSearch)
{
    // For targetApp, nullopt means still unset and "" means explicitly no application. For search,
    // nullopt means that no icon search is asked for.
    struct Case {
        QString typed;
        std::optional<QString> before;
        std::optional<QString> targetApp;
        std::optional<QString> search;
    };
    const Case cases[] = {
        {"  https://example.com/page  ", "Safari.app", "", "https://example.com/page"},
        {"/Applications/Safari.APP/", std::nullopt, "Safari.APP", "/Applications/Safari.APP/"},
        {"file:///Applications/Google%20Chrome.app", "", "Google Chrome.app",
         "file:///Applications/Google%20Chrome.app"},
        {"file:///Applications/Bad%ZZName.app", "", "Bad%ZZName.app", "file:///Applications/Bad%ZZName.app"},
        {"/usr/share/applications/org.gnome.Calculator.desktop", std::nullopt, "org.gnome.Calculator.desktop",
         "/usr/share/applications/org.gnome.Calculator.desktop"},
        {"Calculator.app", std::nullopt, "Calculator.app", "Calculator.app"},
        {"notes", "Notes.app", "", std::nullopt},
        {"sys://control", "Keep.app", "Keep.app", "sys://control"},
        {"sys://control", std::nullopt, std::nullopt, "sys://control"},
        // A web address whose host ends in ".app" is a web page.
        {"https://web.app", "Safari.app", "", "https://web.app"},
        {"http://example.app/", std::nullopt, "", "http://example.app/"},
        {"httpbin", "X.app", "", "httpbin"},
        {"", "Safari.app", "", std::nullopt},
        {"~/Documents/report.pdf", std::nullopt, "", "~/Documents/report.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const auto change = TriggerTargetRules::committed(pad(c.typed, c.before, "Label"));
        // The first row shows the split: the address keeps its surrounding spaces, while the
        // search text is trimmed.
        EXPECT_EQ(change.pad.actionURL, c.typed) << "the stored text is not trimmed";
        EXPECT_EQ(change.pad.targetApp, c.targetApp) << str(change.pad.targetApp);
        EXPECT_EQ(change.iconSearch, c.search) << str(change.iconSearch);
        EXPECT_EQ(change.pad.label, "Label");
    }
}

TEST(TriggerTarget, TypingClearsTheApplicationOfWebHostAndEmptyTexts)
{
    struct Case {
        QString typed;
        std::optional<QString> before;
        bool cleared;
    };
    const Case cases[] = {
        {"", "Safari.app", true},
        {"   ", std::nullopt, true},
        {"https://example.com", "Safari.app", true},
        {"http://x", std::nullopt, true},
        {"sys://trackpad?expand=3x3", "Finder.app", true},
        {"https://example.com", "", false}, // already empty: nothing to write
        {"HTTPS://example.com", "Safari.app", false},
        {"/Applications/Safari.app", "Other.app", false},
        {"notes", "Notes.app", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const auto out = TriggerTargetRules::afterTextChange(pad(c.typed, c.before));
        ASSERT_EQ(out.has_value(), c.cleared);
        if (out) {
            // Cleared means set to an empty string, not back to unset.
            EXPECT_EQ(out->targetApp, QString(""));
            EXPECT_EQ(out->actionURL, c.typed);
        }
    }
}

TEST(TriggerTarget, DropsWriteTheAddressTheApplicationAndAMissingLabel)
{
    struct Case {
        QUrl url;
        QString label;
        QString actionURL;
        QString targetApp;
        QString labelAfter;
    };
    // A missing label comes from the last path component minus its last extension: report.tar.gz
    // gives report.tar, and .bashrc stays whole because its only dot leads the name. For a web
    // address it is the host, or "Web" when there is none, as in http:/just-a-path. A label
    // already present is kept.
    const Case cases[] = {
        {QUrl::fromLocalFile("/home/u/My Folder/"), "", "/home/u/My Folder", "", "My Folder"},
        {QUrl::fromLocalFile("/home/u/report.tar.gz"), "", "/home/u/report.tar.gz", "", "report.tar"},
        {QUrl::fromLocalFile("/home/u/.bashrc"), "", "/home/u/.bashrc", "", ".bashrc"},
        {QUrl::fromLocalFile("/Applications/Safari.app"), "", "/Applications/Safari.app", "Safari.app", "Safari"},
        {QUrl::fromLocalFile("/usr/share/applications/firefox-esr.desktop"), "Web", "/usr/share/applications/firefox-esr.desktop",
         "firefox-esr.desktop", "Web"},
        {QUrl("https://example.com/a b?q=1"), "Mine", "https://example.com/a%20b?q=1", "", "Mine"},
        {QUrl("https://example.com/x"), "", "https://example.com/x", "", "example.com"},
        {QUrl("http:/just-a-path"), "", "http:/just-a-path", "", "Web"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        // The PAD starts with an old address and application, so a drop that names no application
        // must actively empty targetApp rather than leave Old.app behind.
        const ButtonConfig out = TriggerTargetRules::dropped(pad("old", "Old.app", c.label), c.url);
        EXPECT_EQ(out.actionURL, c.actionURL);
        EXPECT_EQ(out.targetApp, c.targetApp);
        EXPECT_EQ(out.label, c.labelAfter);
    }
}

TEST(TriggerTarget, AChosenFileOrFolderBecomesAFileAddressAndItsPathIsSearched)
{
    // The last argument says the choice is a folder. An application bundle is one, so its address
    // gains a trailing slash even though the given path has none; the searched path stays without
    // it.
    auto c = TriggerTargetRules::chosen(pad("", std::nullopt), "/Applications/Safari.app", true);
    EXPECT_EQ(c.pad.actionURL, "file:///Applications/Safari.app/");
    EXPECT_EQ(c.pad.targetApp, "Safari.app");
    EXPECT_EQ(c.pad.label, "Safari");
    EXPECT_EQ(c.iconSearch, "/Applications/Safari.app");

    // Here the given path already ends in a slash: the address keeps a single one, and the search
    // drops it. The previous Safari.app must go, since this folder is no application.
    c = TriggerTargetRules::chosen(pad("", "Safari.app", "Mine"), "/home/u/Two Words/", true);
    EXPECT_EQ(c.pad.actionURL, "file:///home/u/Two%20Words/");
    EXPECT_EQ(c.pad.targetApp, "");
    EXPECT_EQ(c.pad.label, "Mine");
    EXPECT_EQ(c.iconSearch, "/home/u/Two Words");

    // In an address "#" would start a fragment and "%" an escape, so they are written as %23 and
    // %25. The label and the search use the real file name.
    c = TriggerTargetRules::chosen(pad("", std::nullopt), "/home/u/a#b%.txt", false);
    EXPECT_EQ(c.pad.actionURL, "file:///home/u/a%23b%25.txt");
    EXPECT_EQ(c.pad.label, "a#b%");
    EXPECT_EQ(c.iconSearch, "/home/u/a#b%.txt");
}

TEST(TriggerTarget, ADropOffersItsFirstURLAMozillaURLOrTextThatIsAnAddress)
{
    QMimeData urls;
    urls.setUrls({QUrl::fromLocalFile("/tmp/first"), QUrl("https://second.example")});
    EXPECT_EQ(TriggerTargetRules::dropURL(urls), QUrl::fromLocalFile("/tmp/first"));

    QMimeData moz;
    const QString mozText = "https://moz.example/page\nThe Title";
    // This format carries UTF-16 text, hence two bytes per QString unit. The size is passed
    // explicitly because ASCII letters in UTF-16 contain zero bytes, which would end a C string
    // early. The address is the first line and the page title the second.
    moz.setData("text/x-moz-url", QByteArray(reinterpret_cast<const char*>(mozText.utf16()), mozText.size() * 2));
    moz.setText("ignored");
    EXPECT_EQ(TriggerTargetRules::dropURL(moz), QUrl("https://moz.example/page"));

    // Text counts only if all of it is one address, apart from surrounding spaces. A plain path
    // has no scheme, "note: buy milk" merely looks as if it had one, and two addresses on separate
    // lines are refused rather than cut to the first.
    const struct {
        const char* text;
        std::optional<QUrl> url;
    } texts[] = {
        {"  https://example.com/x  ", QUrl("https://example.com/x")},
        {"file:///home/u/notes.txt", QUrl("file:///home/u/notes.txt")},
        {"just some words", std::nullopt},
        {"/home/u/notes.txt", std::nullopt},
        {"note: buy milk", std::nullopt},
        {"https://a.example\nhttps://b.example", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& t : texts) {
        QMimeData text;
        text.setText(t.text);
        EXPECT_EQ(TriggerTargetRules::dropURL(text), t.url) << t.text;
    }
    // Data with neither addresses nor text offers nothing to drop.
    QMimeData image;
    image.setData("image/png", "\x89PNG");
    EXPECT_EQ(TriggerTargetRules::dropURL(image), std::nullopt);
}

} // namespace
