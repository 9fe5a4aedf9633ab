// The custom macro's text in its action URL: written as Python's
// urllib.parse.quote writes it with the same safe set, read back whole, read
// by the CONTROL processor's query reader as written, and measured for the
// shortest debounce.
#include "model/UrlQuery.h"
#include "panel/MacroScriptText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>

#include <limits>

using namespace kestrune;

namespace {

// Converts to std::string so that a failed comparison prints readable text.
std::string str(const QString& s) { return s.toStdString(); }

TEST(MacroScriptText, EncodesAsUrllibQuoteAndReadsBackWhole)
{
    // The samples cover what an address could damage: separators such as "&", "=", "#" and "?", a
    // bare "%", line feeds and tabs, outer blanks, a literal "+", and characters of two, three and
    // four UTF-8 bytes.
    const QStringList scripts = {
        "Shift + Cmd + T\n500\nSpace",
        "  Cmd + C \n\n Cmd + V  ",
        "a=b&c=d",
        "Ctrl + =\n% 100%\n#hash?q",
        "Space (d16/3000)\nCmd + Space (500)",
        "tab\there\r\nthere",
        "ü + ☃ + 😀",
        "!$'()*+,/:;=?@-._~ \"<>[]\\^`{|}",
    };
    // JSON carries the scripts to Python and back in one run, so line feeds, quotes and non-ASCII
    // characters inside a script cannot be confused with the limits between scripts.
    QJsonArray in;
    for (const QString& s : scripts)
        in.append(s);
    QProcess python;
    python.start("python3", {"-c", "import sys, json\nfrom urllib.parse import quote\n"
                                   "print(json.dumps([quote(s, safe=\"!$'()*+,/:;=?@\") for s in json.load(sys.stdin)]))"});
    ASSERT_TRUE(python.waitForStarted(10000));
    python.write(QJsonDocument(in).toJson());
    // json.load() reads until its input ends, so without closing the channel Python would keep
    // waiting and the test would run into its timeout.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(30000));
    const QJsonArray quoted = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    // This also catches a Python run that failed: its output would parse to an empty array. The
    // loop below indexes both lists with the same i and relies on equal sizes.
    ASSERT_EQ(quoted.size(), scripts.size());

    for (qsizetype i = 0; i < scripts.size(); ++i) {
        const QString& script = scripts[i];
        SCOPED_TRACE(str(script));
        EXPECT_EQ(str(encodeMacroScript(script)), str(quoted[i].toString()));
        const QString url = customMacroActionURL(script);
        EXPECT_TRUE(url.startsWith("sys://macro?custom=true&script="));
        EXPECT_EQ(customScriptOf(url), script);
        // The CONTROL processor's reading of the same address.
        const auto items = urlQueryItems(url);
        ASSERT_TRUE(items);
        EXPECT_EQ(firstQueryValue(*items, "script"), script);
        EXPECT_EQ(firstQueryValue(*items, "custom"), "true");
    }
}

TEST(MacroScriptText, ReadsOnlyTheCustomScriptsThatParse)
{
    struct Case {
        const char* url;
        // No value means the address holds no readable custom script, which is different from a
        // script that is present but empty, as in "script=".
        std::optional<QString> script;
    };
    // A "+" stays a plus and is not read as a blank, and the first of two script items wins. One
    // broken escape spoils the whole query, even in another item, as "other=%4" shows. Bytes that
    // are not UTF-8 are refused, and custom=true placed after the script is not recognised.
    const Case cases[] = {
        {"sys://shortcut?custom=true&script=Tab", "Tab"},
        {"sys://macro?custom=true&script=a+b%0Ac", "a+b\nc"},
        {"sys://macro?custom=true&script=first&script=second", "first"},
        {"sys://macro?custom=true&script=x#frag", "x"},
        {"sys://macro?custom=true&script=", ""},
        {"sys://macro?custom=true&script", std::nullopt},
        {"sys://macro?custom=true", std::nullopt},
        {"sys://macro?custom=true&script=%zz", std::nullopt},
        {"sys://macro?custom=true&other=%4&script=ok", std::nullopt},
        {"sys://macro?custom=true&script=%FF%FE", std::nullopt},
        {"sys://shortcut?key=c&mods=cmd", std::nullopt},
        {"sys://macro?id=win_capture", std::nullopt},
        {"sys://macro?script=x&custom=true", std::nullopt},
        {"/Applications/Safari.app", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(customScriptOf(c.url), c.script) << c.url;
}

TEST(MinimumDebounce, CountsWaitsAndTwentyForEveryKeyLine)
{
    const int64_t max = std::numeric_limits<int64_t>::max();
    const QString huge = QString::number(max);
    struct Case {
        const char* name;
        QString url;
        int64_t ms;
    };
    // The result is the sum of the waits plus 20 for each key line: "Cmd + C", "500", "Cmd + V"
    // gives 20 + 500 + 20 = 540. Times in a suffix are not counted, so the two lines with "(500)"
    // and "(d16/3000)" give 40. A sum beyond the 64-bit range stays at the maximum instead of
    // wrapping to a negative number.
    const Case cases[] = {
        {"two keys and a wait", customMacroActionURL("Cmd + C\n500\nCmd + V"), 540},
        {"three key lines", customMacroActionURL("A\nB\nC"), 60},
        {"hold and turbo suffixes are key lines", customMacroActionURL("Cmd + Space (500)\nSpace (d16/3000)"), 40},
        {"blank lines and blanks around", customMacroActionURL("\n  250  \n\t\nTab\n\n"), 270},
        {"a signed wait", customMacroActionURL("+100\nA"), 120},
        {"a negative wait counts nothing", customMacroActionURL("-5000\nA"), 20},
        {"a custom shortcut", "sys://shortcut?custom=true&script=Tab%0A30", 50},
        {"waits that overflow", customMacroActionURL(huge + "\n" + huge + "\nA"), max},
        {"a wait past 64 bits is a key line", customMacroActionURL("99999999999999999999"), 20},
        {"a key line past the largest wait", customMacroActionURL(huge + "\nA"), max},
        {"an application path", "/Applications/Safari.app", 0},
        {"the bare control item", "sys://control", 0},
        {"a plain shortcut", "sys://shortcut?key=c&mods=cmd", 0},
        {"a script that does not decode", "sys://macro?custom=true&script=500%", 0},
        {"no script item", "sys://macro?custom=true", 0},
        {"", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(minimumDebounceMs(c.url), c.ms) << c.name;
}

} // namespace
