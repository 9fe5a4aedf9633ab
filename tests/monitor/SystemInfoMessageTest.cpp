/*
 * Checks the JSON form of a system sample in both directions. Two builders supply a message with
 * only the required fields and one with everything set, and the tests alter copies of them.
 * Encoded bytes are read back by Python, so that the format is judged by a parser independent of
 * Qt, and by decode for the round trip. The rules under test are that unset fields are left out,
 * empty ones are kept, non-finite numbers stop the encoding, and decoding is strict about types
 * but tolerant of extra keys.
 */
#include "monitor/SystemInfoMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace kestrune;

namespace {

// The optional fields stay unset. The type is not set here either, yet it appears in the output,
// so it comes from the message's own default.
SystemInfoMessage minimal()
{
    SystemInfoMessage m;
    m.cpu = 12.5;
    m.mem = 40;
    m.volume = 42;
    m.wifi = -61;
    m.battery = 100;
    m.isCharging = true;
    return m;
}

// The disk name holds quotes and a non-ASCII letter to force escaping and UTF-8, and the sizes are
// too large for 32 bits.
SystemInfoMessage full()
{
    SystemInfoMessage m = minimal();
    m.cpuCores = QList<double> {10.0, 15.0};
    m.gpu = 37;
    m.disks = QList<DiskInfo> {{"My \"Data\" ü", 500107862016, 123456789012}};
    m.isMuted = false;
    m.displayBrightness = QMap<QString, double> {{"0", 100.0}, {"1", 42.5}};
    m.displayBlackout = QMap<QString, bool> {{"0", false}, {"1", true}};
    return m;
}

// What a strict reader on another machine sees: python3's json, refusing
// NaN and Infinity, prints the sorted keys and the values it read.
QString pythonView(const QByteArray& bytes)
{
    // On success the result is exactly two lines, the keys and then the object. On failure it is
    // an explanatory text, which the callers print when their check for two lines fails.
    QProcess p;
    p.start("python3", {"-c",
        "import json,sys\n"
        "def bad(c): raise ValueError(c)\n"
        "o=json.loads(sys.stdin.buffer.read(), parse_constant=bad)\n"
        "print(','.join(sorted(o)))\n"
        "print(json.dumps(o, sort_keys=True, allow_nan=False))\n"});
    if (!p.waitForStarted(5000))
        return "no python3";
    p.write(bytes);
    // The script reads its input to the end, so it would wait until the timeout if the channel
    // stayed open.
    p.closeWriteChannel();
    p.waitForFinished(10000);
    if (p.exitCode() != 0)
        return "error: " + QString::fromUtf8(p.readAllStandardError());
    // Trimming removes the newline after the last print, which would otherwise add a third, empty
    // line to the split.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(SystemInfoMessage, MinimalMessageHasOnlyTheRequiredKeys)
{
    const auto bytes = minimal().encode();
    ASSERT_TRUE(bytes);
    EXPECT_FALSE(bytes->contains('\n'));
    // An unset field must vanish together with its key and not turn into null.
    EXPECT_FALSE(bytes->contains("null"));
    const QStringList lines = pythonView(*bytes).split('\n');
    ASSERT_EQ(lines.size(), 2) << lines.join('|').toStdString();
    EXPECT_EQ(lines[0], "battery,cpu,isCharging,mem,type,volume,wifi");
    // Python keeps whole numbers and fractions apart, so this also pins how numbers are written.
    // mem is 40 in the builder but reads as 40.0, while battery, volume and wifi stay integers.
    EXPECT_EQ(lines[1], R"({"battery": 100, "cpu": 12.5, "isCharging": true, "mem": 40.0, "type": "sys_info", "volume": 42, "wifi": -61})");
}

TEST(SystemInfoMessage, FullMessageAsPythonReadsIt)
{
    const auto bytes = full().encode();
    ASSERT_TRUE(bytes);
    const QStringList lines = pythonView(*bytes).split('\n');
    ASSERT_EQ(lines.size(), 2) << lines.join('|').toStdString();
    EXPECT_EQ(lines[0], "battery,cpu,cpuCores,disks,displayBlackout,displayBrightness,gpu,isCharging,isMuted,mem,type,volume,wifi");
    EXPECT_TRUE(lines[1].contains(R"("disks": [{"free": 123456789012, "name": "My \"Data\" \u00fc", "total": 500107862016}])"))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(R"("displayBlackout": {"0": false, "1": true})"));
    EXPECT_TRUE(lines[1].contains(R"("displayBrightness": {"0": 100.0, "1": 42.5})"));
    EXPECT_TRUE(lines[1].contains(R"("cpuCores": [10.0, 15.0])"));
    EXPECT_TRUE(lines[1].contains(R"("gpu": 37.0)"));
}

// An empty list or map says that there is nothing, for example no disks, whereas an absent key
// says that the figure was not given. The encoder has to keep the two apart.
TEST(SystemInfoMessage, EmptyListsAndMapsAreWrittenNotOmitted)
{
    SystemInfoMessage m = minimal();
    m.cpuCores = QList<double> {};
    m.disks = QList<DiskInfo> {};
    m.displayBrightness = QMap<QString, double> {};
    m.displayBlackout = QMap<QString, bool> {};
    const auto doc = QJsonDocument::fromJson(*m.encode()).object();
    EXPECT_TRUE(doc.value("cpuCores").isArray() && doc.value("cpuCores").toArray().isEmpty());
    EXPECT_TRUE(doc.value("disks").isArray() && doc.value("disks").toArray().isEmpty());
    EXPECT_TRUE(doc.value("displayBrightness").isObject() && doc.value("displayBrightness").toObject().isEmpty());
    EXPECT_TRUE(doc.value("displayBlackout").isObject());
}

// JSON has no way to write NaN or infinity, so one such value makes encode return nothing at all
// instead of a partial message. Each message here is the full one with a single value replaced,
// placed in turn in a plain field, a list, a map and an optional.
TEST(SystemInfoMessage, NonFiniteFiguresRefuseToEncode)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    SystemInfoMessage a = full();
    a.cpu = nan;
    SystemInfoMessage b = full();
    b.cpuCores = QList<double> {1.0, inf};
    SystemInfoMessage c = full();
    c.displayBrightness = QMap<QString, double> {{"0", nan}};
    SystemInfoMessage d = full();
    d.gpu = -inf;
    for (const SystemInfoMessage& m : {a, b, c, d})
        EXPECT_FALSE(m.encode());
}

TEST(SystemInfoMessage, DecodeRoundTripAndItsRules)
{
    const SystemInfoMessage m = full();
    const auto back = SystemInfoMessage::decode(*m.encode());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, m);

    // Holds just the required fields, without braces, so that the cases can add to it. The volume
    // is written as 3.0 to show that a whole number in fractional form is accepted for an integer
    // field.
    const QByteArray base = R"("cpu":1,"mem":2.5,"volume":3.0,"wifi":-50,"battery":90,"isCharging":false)";
    struct Case {
        QByteArray json;
        bool ok;
    };
    // Null counts as absent and unknown keys are ignored. A missing required key, a wrong type or
    // an incomplete disk entry rejects the whole message. So does a fraction where a whole number
    // is needed, as with 0.5 free bytes or a volume of 3.5.
    const Case cases[] = {
        {"{\"type\":\"other\"," + base + "}", true},
        {"{" + base + "}", true},
        {"{" + base + ",\"gpu\":null,\"disks\":null,\"extra\":[1]}", true},
        {R"({"cpu":1,"volume":3,"wifi":-50,"battery":90,"isCharging":false})", false}, // no mem
        {"{" + base + ",\"gpu\":\"high\"}", false},
        {"{" + base + ",\"disks\":[{\"name\":\"a\",\"total\":1}]}", false},
        {"{" + base + ",\"disks\":[{\"name\":\"a\",\"total\":1,\"free\":0.5}]}", false},
        {"{" + QByteArray(base).replace("\"volume\":3.0", "\"volume\":3.5") + "}", false},
        {"[1]", false},
        {"{", false},
    };
    for (const Case& c : cases) {
        const auto got = SystemInfoMessage::decode(c.json);
        EXPECT_EQ(bool(got), c.ok) << c.json.toStdString();
        if (got) {
            // The type in the input has no say. It reads sys_info whether the JSON names another
            // one or none.
            EXPECT_EQ(got->type, "sys_info");
            EXPECT_FALSE(got->gpu);
            EXPECT_EQ(got->volume, 3);
        }
    }
}
