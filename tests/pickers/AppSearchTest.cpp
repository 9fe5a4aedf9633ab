// The application search: the kana transforms against ICU's own command
// line tool, the filter's four tests, and the letter jump's walk.
#include "pickers/AppSearch.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace kestrune;

namespace {

QString uconv(const QString& transform, const QString& text)
{
    QProcess p;
    p.start(QStringLiteral("uconv"), {QStringLiteral("-x"), transform});
    p.write(text.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

AppDrawerItem app(const QString& name, const QString& path = {})
{
    return {name, path.isEmpty() ? "/usr/share/applications/" + name + ".desktop" : path, std::nullopt};
}

// In the editor's order: by name, case aside.
QList<AppDrawerItem> apps()
{
    return {app("7-Zip"),   app("Files", "/opt/gnome/apps/org.gnome.Nautilus.desktop"),
            app("Safari"),  app("Slack"),
            app("Spotify"), app("Terminal"),
            app("さくらんぼ"), app("サクラエディタ"),
            app("すずめ")};
}

QStringList names(const QList<AppDrawerItem>& items)
{
    QStringList out;
    for (const AppDrawerItem& i : items)
        out << i.name;
    return out;
}

} // namespace

TEST(AppSearch, TransformsAgreeWithIcu)
{
    if (QProcess::execute(QStringLiteral("uconv"), {QStringLiteral("--version")}) != 0)
        GTEST_SKIP() << "uconv (icu-devtools) is not installed";
    for (const QString& text : {QStringLiteral("s"), QStringLiteral("S"), QStringLiteral("sakura"),
                                QStringLiteral("Safari 2"), QStringLiteral("さくら")}) {
        EXPECT_EQ(latinToHiragana(text), uconv("Latin-Hiragana", text)) << text.toStdString();
        EXPECT_EQ(hiraganaToKatakana(text), uconv("Hiragana-Katakana", text)) << text.toStdString();
    }
    EXPECT_EQ(latinToHiragana("s"), QStringLiteral("す"));
    EXPECT_EQ(latinToHiragana("sakura"), QStringLiteral("さくら"));
}

TEST(AppSearch, FilterByNamePathKanaAndRomaji)
{
    const AppSearch search(apps());
    struct Case {
        QString filter;
        QStringList listed;
    };
    const QStringList all = names(apps());
    const Case cases[] = {
        {"", all},
        {"  \n ", all},
        {"s", all},   // one letter is a jump, not a filter
        {"sss", all},
        {"す", all},
        {"sa", {"Safari", "さくらんぼ"}},   // and romaji: さ
        {" SA ", {"Safari", "さくらんぼ"}},
        {"sS", {}},   // two different letters filter: no name holds "ss"
        {"nautilus", {"Files"}},       // the entry's path
        {"/opt/gnome", {"Files"}},     // a folder lists what lies under it
        {"sakura", {"さくらんぼ"}},     // romaji through Latin-Hiragana
        {"さくら", {"さくらんぼ", "サクラエディタ"}}, // hiragana finds katakana
        {"サクラ", {"さくらんぼ", "サクラエディタ"}},
        {"7", {"7-Zip"}},              // a digit is no jump: it filters
        {"77", {}},
        {"zq", {}},
        {"zz", all}, // z repeated: a jump too
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(search.filteredItems(c.filter)), c.listed) << c.filter.toStdString();
}

TEST(AppSearch, LetterJumpWalksTheMatchesAndWraps)
{
    const AppSearch search(apps());
    // One user typing: each text with the jump values it leaves behind.
    struct Step {
        QString text;
        QString target; // empty: no jump, the values stay
    };
    const Step steps[] = {
        {"s", "Safari"},
        {"ss", "Slack"},
        {"sss", "Spotify"},
        {"ss", "すずめ"},       // one deleted: still s, so the next match
        {"sss", "Safari"},      // wraps after the last
        {"S", "Safari"},        // another character starts again
        {"sS", ""},             // two characters: a filter
        {"sa", ""},
        {"q", ""},              // no name begins with q
        {"S", "Slack"},         // the values were kept: S again moves on
        {"7", "7-Zip"},         // a digit jumps too
        {"さ", "さくらんぼ"},    // kana: the name or its katakana begins with it
        {"さ", "サクラエディタ"},
        {"", ""},
    };
    QString letter;
    int index = 0;
    for (const Step& s : steps) {
        const auto jump = search.jump(s.text, letter, index);
        if (s.target.isEmpty()) {
            EXPECT_FALSE(jump) << s.text.toStdString();
            continue;
        }
        ASSERT_TRUE(jump) << s.text.toStdString();
        EXPECT_EQ(jump->path, "/usr/share/applications/" + s.target + ".desktop") << s.text.toStdString();
        letter = jump->letter;
        index = jump->index;
    }
}

TEST(AppSearch, AStoredIndexBeyondANewListStartsOver)
{
    const AppSearch search({app("Safari"), app("Slack")});
    const auto jump = search.jump("s", "s", 7);
    ASSERT_TRUE(jump);
    EXPECT_EQ(jump->index, 0);
}
