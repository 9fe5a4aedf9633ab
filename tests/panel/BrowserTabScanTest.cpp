// The browser tab scan: through a stand-in script interpreter (records, a
// time-out, a failure), its states and generations against a source the
// test answers, and once against a real Firefox on a private X server.
#include "actions/script/SafeAppleScriptRunner.h"
#include "core/Settings.h"
#include "panel/BrowserTabScanModel.h"
#include "panel/ScriptBrowserTabSource.h"
#include "support/FakeAppCatalog.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "support/XServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// With no entryId given, a match can come from the name alone.
RunningApp app(const QString& name, const QString& entryId = {})
{
    RunningApp a;
    a.name = name;
    a.entryId = entryId;
    return a;
}

// A stand-in interpreter: it keeps the script it was handed and answers as
// the file "mode" beside it says.
class ScriptScan : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The script text is expected as the second argument. A mode of "records" prints the
        // prepared file, "fail" writes to standard error and exits with 1, and "sleep" lasts 8 s,
        // longer than the 5 s limit the time-out case expects.
        writeFile(interpreter, R"sh(#!/bin/sh
here="$(dirname "$0")"
printf '%s' "$2" > "$here/script.txt"
case "$(cat "$here/mode")" in
  records) cat "$here/records" ;;
  sleep) sleep 8 ;;
  fail) echo "execution error: Not authorised to send Apple events to Safari. (-1743)" >&2; exit 1 ;;
esac
)sh");
        // Adds the owner's execute bit to the permissions the file already has, so that it can be
        // started as a program.
        QFile::setPermissions(interpreter, QFile::permissions(interpreter) | QFileDevice::ExeOwner);
        Settings::shared().setValue(SafeAppleScriptRunner::interpreterSettingKey, interpreter);
        // Ownership moves to AppCatalog, and the raw pointer is kept so that tests can still
        // change the list of running applications.
        auto c = std::make_unique<FakeAppCatalog>();
        catalog = c.get();
        AppCatalog::setShared(std::move(c));
    }
    // The catalog pointer must not be used after this, since the shared slot gives up the fake it
    // pointed to.
    void TearDown() override { AppCatalog::setShared(nullptr); }

    // Must be called before the scan, as the interpreter reads both files when it runs. With no
    // records given it succeeds and prints nothing, which the model reports as "No active tabs
    // found".
    void answer(const QByteArray& mode, const QByteArray& records = {})
    {
        writeFile(home.root() + "/mode", mode);
        writeFile(home.root() + "/records", records);
    }
    QString scriptSent() const { return QString::fromUtf8(readFile(home.root() + "/script.txt")); }
    // The file appears when the interpreter runs and stays afterwards, so a test that scans
    // repeatedly has to remove it to learn about the latest scan.
    bool scanned() const { return QFile::exists(home.root() + "/script.txt"); }
    // A failed ASSERT here leaves this helper but not the calling test, which goes on to its own
    // checks.
    void scanAndWait(int timeoutMs = 5000)
    {
        model.scanBrowserTabs();
        ASSERT_TRUE(waitFor([&] { return !model.isScanningTabs(); }, timeoutMs));
    }

    // The order of these members matters: interpreter is built from home.root(), and the model's
    // callback appends to status, so both home and status must be constructed earlier and
    // destroyed later than their users.
    TempHome home;
    QString interpreter = home.root() + "/fake-osascript";
    FakeAppCatalog* catalog = nullptr;
    QStringList status;
    BrowserTabScanModel model {[this](const QString& s) { status << s; }};
};

TEST_F(ScriptScan, KeepsOnlyPagesAndReadsRecordsFromTheRight)
{
    catalog->setRunning({app("Google Chrome", "google-chrome.desktop"), app("Terminal")});
    answer("records",
        "Inbox||https://mail.example/inbox||Chrome\n"
        // A title holding "||" names neither the address nor the browser.
        "x||sys://macro?custom=true&script=Cmd%20%2B%20Q||https://evil.example/||Chrome\n"
        "x||sys://macro?custom=true&script=Cmd%20%2B%20Q||Chrome\n"
        "  ||  https://blank.example/  ||Chrome\n"
        "Fav||favorites://||Chrome\n"
        "Blank||about:blank||Chrome\n"
        "Script||javascript:alert(1)||Chrome\n"
        "Local||file:///home/u/a.html||Chrome\n"
        "Again||https://mail.example/inbox||Chrome\n"
        "a||b\n"
        "\n");
    // Called directly instead of through scanAndWait so that the state during the scan can be
    // checked: flag set, list empty, no error.
    model.scanBrowserTabs();
    EXPECT_TRUE(model.isScanningTabs());
    EXPECT_TRUE(model.browserTabs().isEmpty());
    EXPECT_FALSE(model.tabScanErrorMessage());
    ASSERT_TRUE(waitFor([&] { return !model.isScanningTabs(); }, 5000));

    // The first argument stands for Safari and the second for Chrome; with just Chrome running,
    // Safari must not be mentioned, as a tell block could address an application the user has not
    // opened.
    EXPECT_EQ(scriptSent(), ScriptBrowserTabSource::script(false, true));
    EXPECT_FALSE(scriptSent().contains("Safari"));
    // The address is expected both first and last in an item. Blanks around an address are
    // trimmed, a blank title becomes "Untitled Tab", and two tabs on the same address both stay,
    // here "Inbox" and "Again".
    const QList<BrowserTabItem> expected = {
        {"https://mail.example/inbox", "Chrome", "Inbox", "https://mail.example/inbox"},
        {"https://evil.example/", "Chrome", "x||sys://macro?custom=true&script=Cmd%20%2B%20Q", "https://evil.example/"},
        {"https://blank.example/", "Chrome", "Untitled Tab", "https://blank.example/"},
        {"file:///home/u/a.html", "Chrome", "Local", "file:///home/u/a.html"},
        {"https://mail.example/inbox", "Chrome", "Again", "https://mail.example/inbox"},
    };
    EXPECT_EQ(model.browserTabs(), expected);
    EXPECT_FALSE(model.tabScanErrorMessage());
    EXPECT_TRUE(status.isEmpty());
}

TEST_F(ScriptScan, TheScriptAsksEachRunningBrowser)
{
    // The nested try blocks let one unreadable tab or window be skipped without losing the others.
    // The line break after "||Safari" falls inside the AppleScript string, so it ends the record
    // in the output.
    const QString safariBlock = "try\n"
                                "    tell application \"Safari\"\n"
                                "        repeat with w in windows\n"
                                "            try\n"
                                "                repeat with t in tabs of w\n"
                                "                    try\n"
                                "                        set tabURL to URL of t\n"
                                "                        set tabName to name of t\n"
                                "                        if tabURL is not missing value and tabURL is not \"\" then\n"
                                "                            set out to out & tabName & \"||\" & tabURL & \"||Safari\n"
                                "\"\n"
                                "                        end if\n"
                                "                    end try\n"
                                "                end repeat\n"
                                "            end try\n"
                                "        end repeat\n"
                                "    end tell\n"
                                "end try\n";
    EXPECT_EQ(ScriptBrowserTabSource::script(true, false), "set out to \"\"\n" + safariBlock + "\nreturn out\n");
    // Chrome's block is derived from Safari's to show that they differ in the application name,
    // the title property, the variable name and the label. The quotes in the first pattern limit
    // it to the tell line, leaving the label to the last replacement.
    QString chromeBlock = safariBlock;
    chromeBlock.replace("\"Safari\"", "\"Google Chrome\"")
        .replace("set tabName to name of t", "set tabTitle to title of t")
        .replace("out & tabName &", "out & tabTitle &")
        .replace("||Safari", "||Chrome");
    EXPECT_EQ(ScriptBrowserTabSource::script(true, true),
        "set out to \"\"\n" + safariBlock + chromeBlock + "\nreturn out\n");

    // Which running applications count as the two browsers.
    struct Case {
        // Either the name or the entry id is enough: "CHROME" matches by name whatever its case,
        // while "Web" and "Browser" match by id alone. Beta and preview builds match neither way,
        // although their names contain a browser's name.
        RunningApp running;
        bool safari, chrome;
    } cases[] = {
        {app("Safari"), true, false},
        {app("Web", "com.apple.Safari.desktop"), true, false},
        {app("CHROME", "x.desktop"), false, true},
        {app("Browser", "com.google.Chrome.desktop"), false, true},
        {app("Google Chrome Beta", "google-chrome-beta.desktop"), false, false},
        {app("Safari Technology Preview", "com.apple.SafariTechnologyPreview.desktop"), false, false},
    };
    answer("records");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.running.name.toStdString());
        // A script left by the previous case would make scanned() true and scriptSent() return old
        // text.
        QFile::remove(home.root() + "/script.txt");
        // The extra application with an empty name and id must not count as a browser.
        catalog->setRunning({c.running, app("")});
        scanAndWait();
        // With no browser to ask, the interpreter is not even started, and the message differs
        // from that of a scan that ran and found no tabs.
        if (!c.safari && !c.chrome) {
            EXPECT_FALSE(scanned());
            EXPECT_EQ(model.tabScanErrorMessage(), "Browser is not running (Safari / Chrome)");
        } else {
            EXPECT_EQ(scriptSent(), ScriptBrowserTabSource::script(c.safari, c.chrome));
            EXPECT_EQ(model.tabScanErrorMessage(), "No active tabs found");
        }
    }
}

TEST_F(ScriptScan, AFailureOrATimeOutTakesTheErrorPath)
{
    catalog->setRunning({app("Safari")});
    // The error is the part that varies inside the longer message: the interpreter's standard
    // error for "fail", the runner's own report for "sleep".
    struct Case {
        QByteArray mode;
        QString error;
    } cases[] = {
        {"fail", "execution error: Not authorised to send Apple events to Safari. (-1743)"},
        {"sleep", "osascript timed out after 5.0s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode.constData());
        answer(c.mode);
        // Messages pile up across scans, so without this the second case would find two entries
        // where one is expected.
        status.clear();
        LogCapture log;
        // The time-out alone takes 5 s, so the helper's default wait of 5000 ms could give up just
        // before the model does.
        scanAndWait(15000);
        EXPECT_TRUE(model.browserTabs().isEmpty());
        EXPECT_EQ(model.tabScanErrorMessage(),
            "❌ Permission or Browser Error: " + c.error
                + "\n Please allow browser automation for KestruneMac in System Settings > Privacy & Security > "
                  "Automation.");
        EXPECT_EQ(status, QStringList {"❌ Browser automation permission error"});
        EXPECT_TRUE(log.lines().contains("[scanBrowserTabs Error] " + c.error));
    }
}

// A source whose answers the test gives, in any order.
class HeldSource final : public BrowserTabSource {
public:
    // When false, scan refuses at once and drops the completion, which is how a source says that
    // no browser is running.
    bool running = true;
    // Completions stay here in scan order and are not removed when called, so pending[n] belongs
    // to the scan accepted as number n, counting from zero.
    QList<Completion> pending;
    QStringList browserNames() const override { return {"Held"}; }
    // Returning true promises that done will be called later; the model stays in its scanning
    // state until then.
    bool scan(double, Completion done) override
    {
        if (!running)
            return false;
        pending << std::move(done);
        return true;
    }
};

TEST(BrowserTabScanStates, TheButtonTogglesAndANewerScanWins)
{
    // Declared before the model, which is handed its address, so that the source is destroyed
    // last.
    HeldSource source;
    BrowserTabScanModel model;
    model.setSource(&source);
    bool showTabList = false, showAppDrawer = true;

    // Both flags are changed through references: opening the tab list closes the app drawer and
    // starts a scan.
    model.getBrowserTabPressed(showTabList, showAppDrawer);
    EXPECT_TRUE(showTabList);
    EXPECT_FALSE(showAppDrawer);
    ASSERT_EQ(source.pending.size(), 1);
    model.getBrowserTabPressed(showTabList, showAppDrawer); // closes; no scan
    EXPECT_FALSE(showTabList);
    EXPECT_EQ(source.pending.size(), 1);

    // Opens the list again while the first scan is still unanswered, so two completions are now
    // outstanding.
    model.getBrowserTabPressed(showTabList, showAppDrawer);
    ASSERT_EQ(source.pending.size(), 2);
    // The newer scan is answered first, and the older answer that follows must not replace its
    // result.
    source.pending[1]({{"New", "https://new.example/", "Held"}}, std::nullopt);
    ASSERT_TRUE(waitFor([&] { return !model.isScanningTabs(); }, 3000));
    source.pending[0]({{"Old", "https://old.example/", "Held"}}, std::nullopt);
    // Gives a wrongly accepted answer time to reach the model; checking at once could pass too
    // early.
    spin(50);
    const QList<BrowserTabItem> latest = {{"https://new.example/", "Held", "New", "https://new.example/"}};
    EXPECT_EQ(model.browserTabs(), latest);

    // A scan that finds no browser also outdates the one still out.
    model.scanBrowserTabs();
    // The scan just started remains out as pending[2], and the next one will be refused.
    source.running = false;
    model.scanBrowserTabs();
    EXPECT_FALSE(model.isScanningTabs());
    EXPECT_EQ(model.tabScanErrorMessage(), "Browser is not running (Held)");
    // The refused scan added no completion, so index 2 is still the earlier one. Its late answer
    // must neither fill the list nor clear the error.
    source.pending[2]({{"Late", "https://late.example/", "Held"}}, std::nullopt);
    spin(50);
    EXPECT_TRUE(model.browserTabs().isEmpty());
    EXPECT_EQ(model.tabScanErrorMessage(), "Browser is not running (Held)");
}

// Firefox ESR, as Debian ships it, on two local pages; its session file is
// written every half second here instead of every 15 s.
TEST(BrowserTabScanFirefox, FindsTheTabsOfARunningFirefox)
{
    const QString firefox = QStandardPaths::findExecutable("firefox-esr");
    if (firefox.isEmpty())
        GTEST_SKIP() << "firefox-esr is not installed";
    XServer server;
    KESTRUNE_REQUIRE_X(server);
    TempHome home; // no script interpreter: the Firefox source reads
    QTemporaryDir dir;
    const QString profile = dir.path() + "/profile";
    // The directory has to exist before user.js is written into it, and Firefox reads that file at
    // start-up, so both steps come before the launch.
    QDir().mkpath(profile);
    // Background services of the browser only reach a closed port on this machine.
    writeFile(profile + "/user.js", R"(user_pref("browser.sessionstore.interval", 500);
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("browser.startup.page", 0);
user_pref("network.proxy.type", 1);
user_pref("network.proxy.http", "127.0.0.1");
user_pref("network.proxy.http_port", 9);
user_pref("network.proxy.ssl", "127.0.0.1");
user_pref("network.proxy.ssl_port", 9);
user_pref("network.proxy.socks", "127.0.0.1");
user_pref("network.proxy.socks_port", 9);
user_pref("network.proxy.socks_remote_dns", true);
user_pref("network.proxy.no_proxies_on", "");
user_pref("network.dns.disablePrefetch", true);
user_pref("network.trr.mode", 5);
user_pref("network.captive-portal-service.enabled", false);
user_pref("network.connectivity-service.enabled", false);
user_pref("app.update.enabled", false);
user_pref("app.normandy.enabled", false);
user_pref("extensions.update.enabled", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("datareporting.healthreport.uploadEnabled", false);
user_pref("toolkit.telemetry.enabled", false);
user_pref("browser.safebrowsing.malware.enabled", false);
user_pref("browser.safebrowsing.phishing.enabled", false);
user_pref("browser.safebrowsing.downloads.enabled", false);
)");
    // A title holding the record separator must come through whole from this source too.
    writeFile(dir.path() + "/a.html", "<html><head><title>Alpha || Beta</title></head><body>a</body></html>");
    writeFile(dir.path() + "/b.html", "<html><head><title>Bravo</title></head><body>b</body></html>");
    // Built by QUrl so that the same text serves for the command line and for comparison with the
    // addresses the scan reports.
    const QString a = QUrl::fromLocalFile(dir.path() + "/a.html").toString();
    const QString b = QUrl::fromLocalFile(dir.path() + "/b.html").toString();

    QProcess browser;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", server.display());
    env.insert("HOME", dir.path());
    // Without this a browser started from a Wayland session could open there instead of on the
    // private X server.
    env.remove("WAYLAND_DISPLAY");
    browser.setProcessEnvironment(env);
    browser.setStandardOutputFile(QProcess::nullDevice());
    browser.setStandardErrorFile(QProcess::nullDevice());
    // The options -no-remote and -profile keep the pages from being handed to a Firefox that is
    // already running under another profile.
    browser.start(firefox, {"-no-remote", "-profile", profile, a, b});
    ASSERT_TRUE(browser.waitForStarted(10000));
    // Runs on later exits from the test, including a failed ASSERT, and before the QProcess and
    // the temporary directory are destroyed. It asks the browser to quit and kills it if 10 s are
    // not enough.
    auto stopBrowser = qScopeGuard([&] {
        browser.terminate();
        if (!browser.waitForFinished(10000)) {
            browser.kill();
            browser.waitForFinished(5000);
        }
    });

    BrowserTabScanModel model;
    // Looks at the model's current list, so it answers for the latest scan, not for an earlier
    // one.
    auto has = [&](const QString& url) {
        return std::any_of(model.browserTabs().begin(), model.browserTabs().end(),
            [&](const BrowserTabItem& t) { return t.url == url; });
    };
    // Up to a minute for a loaded machine to start the browser.
    const bool found = waitFor(
        [&] {
            // Starts a new scan on each round because the session file may not exist yet or may
            // not list both pages. A round that misses one of them pauses 300 ms before the next.
            model.scanBrowserTabs();
            waitFor([&] { return !model.isScanningTabs(); }, 5000);
            if (has(a) && has(b))
                return true;
            spin(300);
            return false;
        },
        60000);
    ASSERT_TRUE(found) << (model.tabScanErrorMessage() ? model.tabScanErrorMessage()->toStdString() : "");
    // The expected browser name is the catalog's name for the desktop entry, or plain "Firefox"
    // where no such entry resolves.
    const auto entry = AppCatalog::shared().resolve("firefox-esr.desktop");
    const QString name = entry ? entry->name : QString("Firefox");
    // Tabs the browser may have opened by itself are left out, while the order is kept: a was
    // first on the command line and must come first here.
    QList<BrowserTabItem> ours;
    for (const auto& t : model.browserTabs())
        if (t.url == a || t.url == b)
            ours << t;
    EXPECT_EQ(ours, (QList<BrowserTabItem> {{a, name, "Alpha || Beta", a}, {b, name, "Bravo", b}}));
}

} // namespace
