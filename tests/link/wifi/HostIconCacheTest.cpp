// The icon service (over Wi-Fi and over USB) and the host's cache of PAD
// assignments, on real files in a fresh data folder.
#include "IntakeFixture.h"

#include "core/DataFolder.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

using namespace kestrune;
using namespace kestrune::test;

TEST_F(IntakeTest, IconRequestsServeOnlyFilesInsideTheDataFolder)
{
    startSpied();
    const QString root = storageRootPath();
    // The length is given because these are raw bytes, 8 of header and 3000 of filler, so the log
    // line must report 3008 bytes. At that size an encoder that wraps its base64 would insert line
    // breaks, which gives the newline check below something to find.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(3000, '\x07');
    ASSERT_TRUE(writeFile(root + "/uploads/icons/btn_5.png", png));
    ASSERT_TRUE(writeFile(root + "/config.json", "{}"));
    // Outside the folder: a secret beside it, and links that lead there.
    const QString outside = home.root() + "/secret.txt";
    ASSERT_TRUE(writeFile(outside, "secret"));
    ASSERT_EQ(::symlink(outside.toLocal8Bit().constData(), (root + "/uploads/icons/escape.png").toLocal8Bit().constData()), 0);
    ASSERT_EQ(::symlink(home.root().toLocal8Bit().constData(), (root + "/uploads/out").toLocal8Bit().constData()), 0);
    // A link is judged by where it ends: this one stays inside the folder and is served, while the
    // two above lead out of it and are refused.
    ASSERT_EQ(::symlink((root + "/uploads/icons/btn_5.png").toLocal8Bit().constData(),
                        (root + "/uploads/inner.png").toLocal8Bit().constData()), 0);
    // Opening a FIFO for reading blocks until a writer appears, and there is none here, so a host
    // that opened it plainly would hang.
    ASSERT_EQ(::mkfifo((root + "/uploads/pipe").toLocal8Bit().constData(), 0600), 0);

    auto ipad = join("iPad");
    const struct {
        QString asked;
        bool served;
        // The expected values fit one leading slash being dropped and "../" being removed in a
        // single pass. So "....//secret.txt" becomes "../secret.txt", which is still refused, and
        // "uploads/icons/.." stays as it is because no slash follows the dots.
        QString logged; // the cleaned path in the log line
    } rows[] = {
        {"uploads/icons/btn_5.png", true, "uploads/icons/btn_5.png"},
        {"/uploads/icons/btn_5.png", true, "uploads/icons/btn_5.png"},
        {"uploads/inner.png", true, "uploads/inner.png"},
        {"config.json", true, "config.json"},
        {"//uploads/icons/btn_5.png", false, "/uploads/icons/btn_5.png"},
        {"uploads/icons/../icons/btn_5.png", false, "uploads/icons/icons/btn_5.png"},
        {"uploads/icons/..", false, "uploads/icons/.."},
        {"..", false, ".."},
        {"....//secret.txt", false, "../secret.txt"},
        {"uploads/out/secret.txt", false, "uploads/out/secret.txt"},
        {"uploads/icons/escape.png", false, "uploads/icons/escape.png"},
        {outside, false, outside.mid(1)},
        {"/etc/passwd", false, "etc/passwd"},
        {"uploads/icons", false, "uploads/icons"},
        {"uploads/pipe", false, "uploads/pipe"},
        {"", false, ""},
        {"uploads/icons/missing.png", false, "uploads/icons/missing.png"},
    };
    for (const auto& row : rows) {
        // Both the received messages and the log start empty for each row, so an answer or a line
        // from the row before cannot satisfy this one.
        ipad->remote.takeReceived();
        log.clear();
        ASSERT_TRUE(ipad->send({{"type", "icon_request"}, {"iconPath", row.asked}}));
        flush(*ipad);
        const auto answers = ipad->messagesOfType("icon_response");
        if (row.served) {
            ASSERT_EQ(answers.size(), 1) << row.asked.toStdString();
            EXPECT_EQ(answers[0].value("iconPath").toString(), row.asked);
            EXPECT_FALSE(answers[0].value("iconData").toString().contains(u'\n'));
            // Apart from config.json, the served rows all end at btn_5.png, inner.png through its
            // link.
            const QString file = row.asked == "config.json" ? root + "/config.json" : root + "/uploads/icons/btn_5.png";
            EXPECT_EQ(QByteArray::fromBase64(answers[0].value("iconData").toString().toLatin1()), readFile(file));
            EXPECT_TRUE(log.contains(QString("[MultipeerHostManager] Served icon_response via Wi-Fi to iPad for %1 (%2 bytes)")
                                         .arg(row.logged)
                                         .arg(readFile(file).size())))
                << row.asked.toStdString();
        } else {
            // A refusal sends nothing back to the remote. The log line is the same for a missing
            // file and for one outside the folder.
            EXPECT_TRUE(answers.isEmpty()) << row.asked.toStdString();
            EXPECT_TRUE(log.contains("[MultipeerHostManager] Icon not found on disk: " + row.logged)) << row.asked.toStdString();
        }
    }
}

TEST_F(IntakeTest, IconOverUsbAndWithoutSession)
{
    startSpied();
    ASSERT_TRUE(writeFile(storageRootPath() + "/uploads/icons/btn_1.png", "PNGDATA"));
    // Both names given: the cable wins.
    host->serveIconRequest("uploads/icons/btn_1.png", QString("Cable iPad"), PeerID::create("Cable iPad"));
    const auto sent = usbMessagesTo("Cable iPad");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value("type").toString(), "icon_response");
    EXPECT_EQ(sent[0].value("iconData").toString(), QString::fromLatin1(QByteArray("PNGDATA").toBase64()));
    EXPECT_TRUE(log.contains("[MultipeerHostManager] Served icon_response via USB to Cable iPad for uploads/icons/btn_1.png (7 bytes)"));

    // Between sleep and wake there is no session: no answer, no line.
    host->stopForSleep();
    // The USB half has already logged "Served icon_response", so without this the check below
    // would find that older line.
    log.clear();
    host->serveIconRequest("uploads/icons/btn_1.png", std::nullopt, PeerID::create("iPad"));
    EXPECT_FALSE(log.contains("Served icon_response"));
}

// ---- cache --------------------------------------------------------------------

TEST_F(IntakeTest, CacheHoldsExactlyThePadsOfTheFile)
{
    // The expected keys follow (page - 1) * 30 + index: page 2, index 3 gives btn_33, and page 0,
    // index 5 gives btn_-25, which is kept although it is negative. The first two pads share
    // btn_33 and the later one wins, so four pads make three entries.
    startSpied();
    ButtonConfig first = pad(2, 3, "a", "first");
    ButtonConfig second = pad(2, 3, "b", "second");
    ButtonConfig outside = pad(0, 5, "c");
    ButtonConfig macro = pad(1, 0, "sys://macro?id=win_capture");
    json::ordered_json doc {{"pads", json::ordered_json::array()}};
    for (const auto& p : {first, second, outside, macro})
        doc["pads"].push_back(p.toJson());
    // Index 3 is the macro pad. Its timing is emptied in the JSON itself, and the cache must hold
    // "250:0.0" in its place.
    doc["pads"][3]["feedbackTiming"] = "";
    writeConfigText(json::dump(doc));
    host->loadConfigCache();
    const auto& cache = host->cachedButtonConfigs();
    EXPECT_EQ(cache.size(), 3);
    EXPECT_EQ(cache.value("btn_33").label, "second");
    EXPECT_TRUE(cache.contains("btn_-25"));
    EXPECT_EQ(cache.value("btn_0").feedbackTiming, QString("250:0.0"));
    EXPECT_TRUE(log.contains("📦 Button config cache updated from disk: 3 entries"));
}

TEST_F(IntakeTest, CacheShapesAndFailures)
{
    startSpied();
    const struct {
        QByteArray file; // empty: no file
        // "buttons" counts only when "pads" is absent: with both present the single pad gives 1,
        // and a null "pads" fails instead of falling back. One bad entry, such as the 7 after a
        // good pad, fails the whole load, so the cache is replaced entirely or not at all.
        int entries;     // -1: the failure line, the cache unchanged
    } rows[] = {
        {R"({"buttons":[{"page":1,"index":0},{"page":1,"index":1}]})", 2},
        {R"({"pads":[]})", 0},
        {R"({"pads":[{"page":1,"index":0}],"buttons":[{"page":1,"index":1},{"page":1,"index":2}]})", 1},
        {R"({"pads":5})", -1},
        {R"({"pads":"x"})", -1},
        {R"({"pads":null,"buttons":[{"page":1,"index":0}]})", -1},
        {R"({"version":1})", -1},
        {R"([{"page":1,"index":0}])", -1},
        {R"({"pads":[{"page":1,"index":0,"debounceMs":"250"}]})", -1},
        {R"({"pads":[{"page":1,"index":0},7]})", -1},
        {"not json", -1},
        {"", -1},
        {"fifo", -1},      // a FIFO: must not block the start-up
        {"/dev/zero", -1}, // a symlink to it: must not read forever
    };
    writeConfig({pad(1, 0, "seed"), pad(1, 1, "seed")});
    host->loadConfigCache();
    for (const auto& row : rows) {
        // Plain auto takes a copy, so this still holds the old entries after the reload.
        const auto before = host->cachedButtonConfigs();
        // Each row needs a free path: the empty row relies on there being no file, and a text row
        // must not write into a FIFO or through a link left by another row.
        QFile::remove(storageRootPath() + "/config.json");
        const QString path = storageRootPath() + "/config.json";
        if (row.file == "fifo" || row.file == "/dev/zero")
            ASSERT_TRUE(placeIrregularFile(path, row.file));
        else if (!row.file.isEmpty())
            writeConfigText(row.file);
        log.clear();
        host->loadConfigCache();
        if (row.entries < 0) {
            EXPECT_TRUE(log.contains("⚠️ Failed to load config.json into memory cache.")) << row.file.toStdString();
            EXPECT_EQ(host->cachedButtonConfigs(), before) << row.file.toStdString();
        } else {
            EXPECT_EQ(host->cachedButtonConfigs().size(), row.entries) << row.file.toStdString();
            EXPECT_TRUE(log.contains(QString("📦 Button config cache updated from disk: %1 entries").arg(row.entries)));
        }
    }
}

TEST_F(IntakeTest, EveryStoreWriteReloadsTheCache)
{
    writeConfig({pad(1, 0, "https://old.example")});
    startSpied();
    auto ipad = join("iPad");
    // The store wrote a new file (cleared the PAD, in this case) and said so.
    writeConfig({pad(1, 0, "")});
    QObject emitter;
    // The slot is driven by a signal, as a store's write would drive it. The cache is read
    // straight after setObjectName(), so the slot has to run inside that call; a queued delivery
    // would come too late.
    QObject::connect(&emitter, &QObject::objectNameChanged, host.get(), &MultipeerHostManager::onConfigWritten);
    emitter.setObjectName("written");
    EXPECT_EQ(host->cachedButtonConfigs().value("btn_0").actionURL, "");
    // The press names only the button and a filler URL. What would run comes from the cache, so an
    // outdated entry would show up here as old.example.
    ASSERT_TRUE(ipad->send({{"type", "trigger"}, {"buttonId", "btn_0"}, {"targetUrl", "url"}}));
    flush(*ipad);
    EXPECT_FALSE(recorded().join(",").contains("old.example")) << "a cleared PAD never runs its old action";
    EXPECT_TRUE(ipad->messagesOfType("trigger_ack").isEmpty());
}
