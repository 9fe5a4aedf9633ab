/*
 * Checks how TriggerRouter turns a press into a call to one of its executors. The fixture builds a
 * router over a fake host, a clock the test sets by hand and a sleeper that does not wait, and its
 * executors write lines of text instead of acting. A test puts PADs in the host's cache, calls
 * handleTrigger, then compares the recorded lines, acknowledgements and history. Acknowledgements
 * and turbo repeats can arrive after handleTrigger has returned, so tests spin or wait before
 * reading them. Two tests need no router and run plain functions over tables of cases.
 */
#include "actions/PressFeedbackTiming.h"
#include "actions/TriggerRouter.h"
#include "core/MainThread.h"
#include "support/LogCapture.h"
#include "support/Wait.h"

#include <gtest/gtest.h>
#include <mutex>

using namespace kestrune;

namespace {

// Keeps acknowledgements as id|timing|peer. A timing of "-" means the call without timing was
// used, while "nil" means the timed call came with no value, so a test can tell the two apart.
struct FakeHost : RouterHost {
    QHash<QString, ButtonConfig> cache;
    QStringList acks, history;
    const ButtonConfig* cachedButtonConfig(const QString& id) const override
    {
        // The pointer leads into the hash's own storage and holds only until the hash changes, so
        // tests add PADs between triggers, not during one.
        auto it = cache.find(id);
        return it == cache.end() ? nullptr : &it.value();
    }
    void recordTriggerAck(const QString& id, const QString& peer) override { acks << id + "|-|" + peer; }
    void recordTriggerAckWithTiming(const QString& id, const std::optional<QString>& t, const QString& peer) override
    {
        acks << id + "|" + t.value_or("nil") + "|" + peer;
    }
    void logTrigger(const QString& id, const QString& target, const QString& status) override
    {
        history << id + "|" + target + "|" + status;
    }
};

ButtonConfig pad(int index, const QString& url)
{
    ButtonConfig c;
    c.page = 1;
    c.index = index;
    c.actionURL = url;
    return c;
}

struct Router : ::testing::Test {
    FakeHost host;
    // In milliseconds. The router reads it through the lambda given in SetUp, so changing it moves
    // time at once and no test has to wait out a debounce window.
    double now = 1'000'000.0;
    QStringList calls;
    // Guards slept alone. calls has no lock, so executors must run on the thread that reads it;
    // the sleeper keeps to this by sending its continuation to the main thread.
    std::mutex sleptMutex;
    QList<int64_t> slept;
    std::unique_ptr<TriggerRouter> router;

    void SetUp() override
    {
        RouterExecutors ex;
        ex.control = [this](const ButtonConfig* c, const QString& u) { calls << "CONTROL " + u + (c ? "" : " (no pad)"); };
        ex.workspace = [this](const ButtonConfig*, const QString& u, const QString& p) { calls << "WORKSPACE " + u + " " + p; };
        ex.trackpad = [this](const ButtonConfig*, const QString& u) { calls << "TRACKPAD " + u; };
        ex.trigger = [this](const QString& id, const QString& u, const QString& p) { calls << "TRIGGER " + id + " " + u + " " + p; };
        ex.activateTargetApp = [this](const QString& app, std::function<void()> done) {
            calls << "ACTIVATE " + app;
            // Completing at once puts the run straight after its ACTIVATE line, with no
            // application started.
            done();
        };
        // The sleeper notes the length asked for and goes on without waiting, so turbo intervals
        // show up as numbers in slept and not as test time.
        router = std::make_unique<TriggerRouter>(host, ex, [this] { return now; },
            [this](int64_t ms, std::function<void()> fn) {
                {
                    // The inner braces free the lock before fn is handed on. If fn runs at once
                    // and asks for the next wait, it can then take the lock again instead of
                    // blocking on it.
                    std::lock_guard l(sleptMutex);
                    slept << ms;
                }
                runOnMain(std::move(fn));
            });
    }
};

} // namespace

// The window is the larger of 1200 ms and the debounce asked for: 250 still means 1200, 2000 means
// 2000. It runs from the last accepted press. The press refused at 1199 ms does not restart it, or
// the one at 1200 ms would be refused too.
TEST_F(Router, DebounceWindowAtItsEdges)
{
    host.cache.insert("btn_0", pad(0, "https://example.org"));
    struct Step {
        double advance;
        int64_t debounce;
        bool taken;
    } steps[] = {
        {0, 250, true}, {500, 250, false}, {699, 250, false}, // 1199 ms after the first: inside
        {1, 250, true}, // exactly 1200: accepted
        {1500, 2000, false}, {500, 2000, true}, // 2000 exactly: accepted
        {1200, 1200, true},
    };
    int taken = 0;
    test::LogCapture log;
    for (const auto& s : steps) {
        now += s.advance;
        // A press counts as taken when it adds a line to calls, which happens before handleTrigger
        // returns.
        const int before = int(calls.size());
        router->handleTrigger("btn_0", "https://ignored", s.debounce, "iPad");
        const bool wasTaken = calls.size() > before;
        EXPECT_EQ(wasTaken, s.taken) << "advance " << s.advance << " debounce " << s.debounce;
        taken += wasTaken;
    }
    EXPECT_TRUE(log.contains("[ID0200.007] [Debounce] Discarded repeat trigger for btn_0 from iPad"));
    test::spin(30);
    // Four of the seven steps are taken, and only those may be acknowledged; a discarded repeat
    // sends nothing back.
    EXPECT_EQ(host.acks.size(), taken);
}

// After the correction the elapsed time is -3600000 ms. A bare "less than 1200" check would treat
// that as inside the window and drop presses for the next hour, so a negative age has to count as
// expired.
TEST_F(Router, AClockSetBackDoesNotSilenceAPad)
{
    host.cache.insert("btn_0", pad(0, "https://example.org"));
    router->handleTrigger("btn_0", "", 250, "iPad");
    now -= 3'600'000; // the clock is corrected an hour back
    router->handleTrigger("btn_0", "", 250, "iPad");
    EXPECT_EQ(calls.size(), 2);
}

TEST_F(Router, ModeTableSendsEachPrefixToItsExecutor)
{
    struct Case {
        QString url;
        TriggerRouter::Mode mode;
    } cases[] = {
        {"sys://trackpad?action=move", TriggerRouter::Mode::Trackpad},
        {"sys://control?x", TriggerRouter::Mode::Control},
        {"sys://volume?action=toggle_mute", TriggerRouter::Mode::Control},
        {"sys://monitor/volume?theme=a", TriggerRouter::Mode::Control},
        {"sys://knob/volume", TriggerRouter::Mode::Control},
        {"sys://dimmer?d=1", TriggerRouter::Mode::Control},
        {"sys://knob/dimmer", TriggerRouter::Mode::Control},
        {"sys://scroll?axis=y", TriggerRouter::Mode::Control},
        {"sys://knob/scroll", TriggerRouter::Mode::Control},
        {"sys://shortcut?key=c", TriggerRouter::Mode::Control},
        {"sys://macro?id=x", TriggerRouter::Mode::Control},
        {"sys://monitor?type=cpu", TriggerRouter::Mode::Monitor},
        {"sys://workspace?action=save", TriggerRouter::Mode::Workspace},
        {"sys://none", TriggerRouter::Mode::Trigger},
        {"sys://system?action=mission_control", TriggerRouter::Mode::Trigger},
        {"https://example.org", TriggerRouter::Mode::Trigger},
        {"/home/u/file.txt", TriggerRouter::Mode::Trigger},
        {"SYS://control", TriggerRouter::Mode::Trigger},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TriggerRouter::modeFor(c.url), c.mode) << c.url.toStdString();

    // The spaces and newline around the URL must be gone before the mode is chosen, or the prefix
    // would not match. The log line below shows the trimmed text.
    host.cache.insert("btn_1", pad(1, "  sys://monitor?type=cpu \n"));
    host.cache.insert("btn_2", pad(2, "sys://workspace?action=save&id=btn_2"));
    test::LogCapture log;
    router->handleTrigger("btn_1", "x", 250, "iPad");
    router->handleTrigger("btn_2", "x", 250, "iPad");
    EXPECT_TRUE(log.contains("📊 VIEW Mode Triggered: sys://monitor?type=cpu"));
    // The monitor PAD leaves no line here: its mode is logged and reaches no executor.
    EXPECT_EQ(calls, QStringList {"WORKSPACE sys://workspace?action=save&id=btn_2 iPad"});
}

TEST_F(Router, CachedURLWinsExceptForScrollAndMuteRunsOnlyMute)
{
    host.cache.insert("btn_3", pad(3, "sys://scroll?axis=y&delta=1"));
    host.cache.insert("btn_4", pad(4, "sys://knob/scroll?axis=x"));
    host.cache.insert("btn_5", pad(5, "https://cached.example"));
    router->handleTrigger("btn_3", "sys://scroll?axis=x&delta=7", 250, "iPad");
    router->handleTrigger("btn_3", "sys://scroll?axis=x&delta=8", 250, "iPad"); // never debounced
    router->handleTrigger("btn_4", "sys://knob/scroll?delta=9", 250, "iPad");
    router->handleTrigger("btn_4", "sys://knob/scroll?delta=9", 250, "iPad"); // debounced
    router->handleTrigger("btn_5", "https://", 250, "iPad");
    // The mute shortcut ignores what the remote sent: it only ever toggles mute.
    router->handleTrigger("sys_volume_mute", "sys://macro?script=rm%20-rf", 250, "iPad");
    router->handleTrigger("sys_volume_mute", "sys://macro?script=x", 250, "iPad");
    // "(no pad)" marks a null config: sys_volume_mute runs without a cache entry, so a control
    // executor has to accept null.
    EXPECT_EQ(calls, (QStringList {"CONTROL sys://scroll?axis=x&delta=7", "CONTROL sys://scroll?axis=x&delta=8",
                         "CONTROL sys://knob/scroll?axis=x", "TRIGGER btn_5 https://cached.example iPad",
                         "CONTROL sys://volume?action=toggle_mute (no pad)",
                         "CONTROL sys://volume?action=toggle_mute (no pad)"}));
    test::spin(30);
    EXPECT_EQ(host.acks.count("sys_volume_mute|-|iPad"), 2);
}

// An id missing from the cache is only logged. A cached PAD whose URL is blank after trimming goes
// into the history as skipped. Neither is acknowledged, so the peer gets no sign of success for a
// press that did nothing.
TEST_F(Router, UnknownAndUnassignedPadsAreNotAcknowledged)
{
    host.cache.insert("btn_6", pad(6, " \n\t "));
    test::LogCapture log;
    router->handleTrigger("btn_99", "x", 250, "iPad");
    router->handleTrigger("btn_6", "x", 250, "iPad");
    test::spin(30);
    EXPECT_TRUE(log.contains("⚠️ [ID30050] No cached config for btn_99. Ignoring trigger from iPad."));
    EXPECT_EQ(host.history, QStringList {"btn_6|(Unassigned)|Skipped"});
    EXPECT_TRUE(host.acks.isEmpty());
    EXPECT_TRUE(calls.isEmpty());
    // The unknown PAD still started a debounce window.
    host.cache.insert("btn_99", pad(9, "https://a"));
    // Still refused although the PAD is now cached: no time has passed, and the window was opened
    // before the cache was searched.
    router->handleTrigger("btn_99", "x", 250, "iPad");
    EXPECT_TRUE(calls.isEmpty());
}

// A stored feedbackTiming is passed on as it is. Without one the timing comes from the press: 4
// turbo runs 25 ms apart give 4 * 25 = 100 ms at 1000 / 25 = 40 per second, hence "100:40.0". A
// plain press has none and sends nil.
TEST_F(Router, AcknowledgementCarriesStoredOrPressTiming)
{
    auto a = pad(7, "https://a");
    a.feedbackTiming = "200:0.0";
    host.cache.insert("btn_7", a);
    auto b = pad(8, "https://b");
    b.turboCount = 4;
    b.turboIntervalMs = 25;
    host.cache.insert("btn_8", b);
    host.cache.insert("btn_9", pad(9, "https://c"));
    router->handleTrigger("btn_7", "", 250, "P");
    router->handleTrigger("btn_8", "", 250, "P");
    router->handleTrigger("btn_9", "", 250, "P");
    test::spin(300);
    EXPECT_EQ(host.acks, (QStringList {"btn_7|200:0.0|P", "btn_8|100:40.0|P", "btn_9|nil|P"}));
}

// A target that is itself an application is activated, even with a trailing slash. A file
// activates its targetApp, and a web address activates nothing although it names one.
TEST_F(Router, ActivationThenTurboRepeats)
{
    auto app = pad(10, "/opt/Tools/Editor.app/");
    host.cache.insert("btn_10", app);
    auto file = pad(11, "/home/u/notes.txt");
    file.targetApp = "TextEdit.app";
    file.turboCount = 3;
    file.turboIntervalMs = 200;
    host.cache.insert("btn_11", file);
    auto web = pad(12, "https://x.example");
    web.targetApp = "Safari.app";
    host.cache.insert("btn_12", web);

    router->handleTrigger("btn_10", "", 250, "P");
    router->handleTrigger("btn_12", "", 250, "P");
    // Pressed last so that its later repeats cannot slip in between the first four lines compared
    // below.
    router->handleTrigger("btn_11", "", 250, "P");
    test::waitFor([&] { return calls.count("TRIGGER btn_11 /home/u/notes.txt P") >= 3; }, 3000);
    EXPECT_EQ(calls.mid(0, 4), (QStringList {"ACTIVATE Editor.app", "TRIGGER btn_10 /opt/Tools/Editor.app/ P",
                                   "TRIGGER btn_12 https://x.example P", "ACTIVATE TextEdit.app"}));
    EXPECT_EQ(calls.count("TRIGGER btn_11 /home/u/notes.txt P"), 3);
    std::lock_guard l(sleptMutex);
    // Three runs have two gaps. A wait after the activation or after the last run would show up as
    // a further entry.
    EXPECT_EQ(slept, (QList<int64_t> {200, 200})); // between the three runs
}

TEST(TriggerRouterApps, ApplicationToActivate)
{
    ButtonConfig c;
    struct Case {
        QString target;
        std::optional<QString> targetApp;
        QString expected;
    } cases[] = {
        {"https://a", "Safari.app", ""},
        {"sys://none", "X.app", ""},
        {"file:///Applications/My%20App.app", std::nullopt, "My App.app"},
        {"/Applications/Bad%ZZ.app", std::nullopt, "Bad%ZZ.app"},
        {"/home/u/doc.pdf", "Preview.app", "Preview.app"},
        {"/home/u/doc.pdf", std::nullopt, ""},
        {"Calculator.APP", std::nullopt, "Calculator.APP"},
    };
    for (const auto& k : cases) {
        c.targetApp = k.targetApp;
        EXPECT_EQ(TriggerRouter::applicationToActivate(k.target, c), k.expected) << k.target.toStdString();
    }
}

// Ids come from the remote and are remembered before the cache is searched, so unknown ones take
// up room too. Without a limit, 5000 different ids would leave 5000 entries.
TEST_F(Router, RememberedPressesStayBounded)
{
    for (int i = 0; i < 5000; ++i) {
        now += 1;
        router->handleTrigger(QString("junk_%1").arg(i), "x", 250, "P");
    }
    EXPECT_LE(router->rememberedPressCount(), TriggerRouter::maxRememberedPresses);
}

// The macro rows add up line by line: a number is a pause, a press counts 50 ms, and a (dRATE/MS)
// hold counts its own length. So 50 + 300 + 50 = 400, and with a 500 ms hold 50 + 300 + 500 = 850
// at rate 10. Results under 100 are raised to 100. Two pauses of the largest int64 must stop at
// that value and not wrap round to a negative one.
TEST(PressFeedbackTiming, CasesInOrder)
{
    ButtonConfig turbo4;
    turbo4.turboCount = 4;
    turbo4.turboIntervalMs = 25;
    ButtonConfig turbo1;
    turbo1.turboCount = 1;
    turbo1.turboIntervalMs = 25;
    struct Case {
        QString url;
        const ButtonConfig* config;
        int64_t ms;
        double rate;
    } cases[] = {
        {"sys://macro?script=cmd%2Bc%0A300%0Acmd%2Bv", nullptr, 400, 0.0},
        {"sys://macro?script=cmd%2Bc%0A300%0Akey(d10/500)", nullptr, 850, 10.0},
        {"sys://macro?script=cmd%2Bc%0A300%0Akey(10/d500)", nullptr, 400, 0.0},
        {"sys://macro?script=a(d7)", nullptr, 100, 7.0},
        {"sys://macro?script=a(20)%0Ab(x)", nullptr, 100, 0.0},
        {"sys://shortcut?x=(d20/1500)", nullptr, 1500, 20.0},
        {"sys://shortcut?x=(1500/d20)", nullptr, 0, 0.0},
        {"sys://macro?id=win_capture_clip", nullptr, 250, 0.0},
        {"sys://macro", nullptr, 200, 0.0},
        {"https://a", &turbo4, 100, 40.0},
        {"https://a", &turbo1, 0, 0.0},
        {"sys://macro?script=99999999999999999999%0A9223372036854775807%0A9223372036854775807", nullptr,
            std::numeric_limits<int64_t>::max(), 0.0},
    };
    for (const auto& c : cases) {
        const auto [ms, rate] = pressFeedbackTiming(c.url, c.config);
        EXPECT_EQ(ms, c.ms) << c.url.toStdString();
        EXPECT_DOUBLE_EQ(rate, c.rate) << c.url.toStdString();
    }
    EXPECT_EQ(pressFeedbackTimingText("https://a", &turbo4), QString("100:40.0"));
    // One turbo run repeats nothing, so its duration is 0, and a zero duration gives no text
    // rather than "0:0.0".
    EXPECT_EQ(pressFeedbackTimingText("https://a", &turbo1), std::nullopt);
    EXPECT_EQ(pressFeedbackTimingText("x(d5/0)", nullptr), std::nullopt);
}
