// Randomised hostile input for the PAD and message readers: mutated real records
// must give a whole record or an error, never a throw, a crash or a hang.
#include "model/ButtonConfig.h"
#include "model/MultipeerMessage.h"

#include <gtest/gtest.h>
#include <random>

using namespace kestrune;

namespace {

// Starting texts for the mutations, all well-formed JSON. The last is a bare list of PADs, which
// only the PAD check can read as it stands. The one before it gathers repeated keys, escapes and
// numbers at the ends of the 64-bit ranges, mainly to test the JSON reader and writer.
const char* const kSeeds[] = {
    R"({"type":"trigger","buttonId":"btn_35","targetUrl":"sys://macro?id=win_capture","debounceMs":250,"sentAt":1700000000.5})",
    R"({"type":"sync","updatedAt":"2024-05-01T10:00:00Z","buttons":[{"page":1,"index":0,"label":"Mail","emoji":"✉️","colorClass":"#FF3B30","debounceMs":900,"iconPath":"uploads/icons/btn_0.png","style":"outline","fillColor":"clear","borderColor":"#FF3B30","iconColor":"#FFFFFF","actionURL":"/Applications/Mail.app","targetApp":"Mail.app","turboCount":3,"turboIntervalMs":30,"presetFillId":"a","presetBorderId":"b","presetIconId":"c","timezoneId":"Europe/Berlin","feedbackTiming":"90:33.333333333333336"},{"page":2,"index":5,"url":"https://example.com/?utm_source=x"}]})",
    R"({"type":"auth_status","buttonId":null,"targetUrl":null,"debounceMs":null,"updatedAt":null,"buttons":null,"isAllowed":true})",
    R"({"type":"display_brightness","targetDisplay":2,"brightnessValue":200,"dx":-3.25,"dy":1e2,"controlCC":7,"controlValue":0.5})",
    R"({"type":"sync_request","cachedIcons":["uploads/icons/btn_0.png","uploads/icons/btn_1_base_17.png"],"workspaceName":"rehearsal","clickButton":"left"})",
    R"({"type":"icon_response","iconPath":"uploads/icons/btn_3.png","iconData":"iVBORw0KGgoAAAANSUhEUg==","timing":"200:0.0"})",
    R"({"type":"t","type":"dup","label":"a\"b\\c\/\b\f\n\r\t\u00e9\ud83d\ude00 ü","n":[-0,0,-0.0,1E2,-12.5e-3,18446744073709551615,-9223372036854775808,{},[],[[]],true,false,null]})",
    R"([{"page":3,"index":7},{"page":10,"index":29,"targetUrl":"","actionURL":"x","scrollAccelRatio":2.5,"label":5}])",
};

// Fragments picked to land on edges: 255 and 256 around the targetDisplay limit, integers one past
// the 64-bit ranges, floats that overflow, single brackets and quotes that upset the structure,
// and incomplete UTF-8. They are inserted as C strings, so a raw NUL cannot be added here.
const char* const kTokens[] = {
    "null", "true", "false", "0", "-1", "255", "256", "3.0", "2.5", "1e999", "-1e999", "1e308",
    "18446744073709551616", "9223372036854775808", "-9223372036854775809", "\"\"", "\"x\"", "[]", "{}",
    "[", "]", "{", "}", ",", ":", "\"", "\\", "\\u0000", "\\ud800", "\xff", "\xc3\x28", "\xf0\x9f\x98",
    "\"page\"", "\"index\"", "\"type\"", "\"buttons\"", "\"url\"", "\"targetUrl\"",
};

// Works on its own copy of the text but advances the caller's generator, so each result depends on
// all the calls before it. To replay one failing input, the loop has to run from the start with
// the same seed.
QByteArray mutate(QByteArray s, std::mt19937& rng)
{
    // Returns 0 to n - 1. n must be at least 1, because n - 1 would wrap round for 0; that is why
    // callers guard against empty text or add 1. The standard does not fix the algorithm of the
    // distribution, so another standard library may produce other inputs from the same seed.
    auto pick = [&](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
    const int rounds = 1 + int(pick(4));
    for (int r = 0; r < rounds; ++r) {
        // Earlier rounds can leave the text empty, for example by cutting at position 0, so an
        // empty text gets position 0 without a draw.
        const qsizetype pos = s.isEmpty() ? 0 : qsizetype(pick(size_t(s.size())));
        switch (pick(6)) {
        case 0: // flip a byte
            if (!s.isEmpty())
                s[pos] = char(pick(256));
            break;
        case 1: // drop a slice
            // Takes 0 to 15 bytes; a count that runs past the end just removes the rest.
            s.remove(pos, qsizetype(pick(16)));
            break;
        case 2: // insert a JSON-ish token
            s.insert(pos, kTokens[pick(std::size(kTokens))]);
            break;
        case 3: { // duplicate a slice elsewhere
            const QByteArray slice = s.mid(pos, qsizetype(pick(64)));
            // The extra 1 makes the position behind the last byte possible, so a slice can also be
            // appended.
            s.insert(qsizetype(pick(size_t(s.size()) + 1)), slice);
            break;
        }
        case 4: // cut the tail
            s.truncate(pos);
            break;
        default: { // replace a value after a colon with a token
            const qsizetype colon = s.indexOf(':', pos);
            if (colon >= 0) {
                qsizetype end = colon + 1;
                // Stops at the first separator without tracking nesting. With the token 0,
                // "a":[1,2] becomes "a":0,2], so a list is often only half replaced and the text
                // broken.
                while (end < s.size() && s[end] != ',' && s[end] != '}' && s[end] != ']')
                    ++end;
                s.replace(colon + 1, end - colon - 1, kTokens[pick(std::size(kTokens))]);
            }
            break;
        }
        }
    }
    return s;
}

// Whatever reads must survive a write and a second read unchanged.
void checkMessage(const QByteArray& bytes, int& readable)
{
    // Declared outside the assertion so that the value is still there after it. A failed ASSERT
    // leaves only this function, which is why the loops that call it ask HasFatalFailure.
    std::optional<MultipeerMessage> m;
    ASSERT_NO_THROW(m = MultipeerMessage::decode(bytes));
    if (!m)
        return;
    ++readable;
    // The records are compared rather than the bytes: unknown keys, spacing and key order of the
    // input need not come back.
    const QByteArray again = m->encode();
    const auto back = MultipeerMessage::decode(again);
    ASSERT_TRUE(back) << again.constData();
    ASSERT_EQ(*back, *m) << bytes.constData();
}

void checkPads(const QByteArray& bytes, int& readable)
{
    const auto doc = json::parse(bytes);
    if (!doc)
        return;
    // Holds pointers into doc to avoid copying its elements, so doc must stay alive and unchanged
    // until the loop below ends.
    std::vector<const json::ordered_json*> items;
    if (doc->is_array())
        for (const auto& e : *doc)
            items.push_back(&e);
    else
        items.push_back(&*doc);
    // An object is tried as a PAD itself and then through its buttons. Presence is tested first
    // because operator[] on a const nlohmann object requires the key to exist.
    if (doc->is_object() && doc->contains("buttons") && (*doc)["buttons"].is_array())
        for (const auto& e : (*doc)["buttons"])
            items.push_back(&e);
    for (const auto* item : items) {
        std::optional<ButtonConfig> pad;
        // The items can be of any JSON kind, such as a number or null from a mutated list; these
        // must give an empty result, not an exception.
        ASSERT_NO_THROW(pad = ButtonConfig::fromJson(*item));
        if (!pad)
            continue;
        ++readable;
        const auto back = ButtonConfig::fromJsonBytes(pad->toJsonBytes());
        ASSERT_TRUE(back);
        ASSERT_EQ(*back, *pad) << bytes.constData();
        (void)pad->id();
    }
}

// The byte-level reader and writer must agree with nlohmann's on every input.
void checkAgainstReference(const QByteArray& bytes)
{
    // Inputs for this check must stay within json::maxNestingDepth, since the two readers are only
    // expected to agree up to there.
    const auto ours = json::parse(bytes);
    // The last argument turns exceptions off, so text the library refuses comes back as a
    // discarded value that can be compared with our empty optional.
    const auto reference = json::ordered_json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    ASSERT_EQ(ours.has_value(), !reference.is_discarded()) << bytes.toStdString();
    if (!ours)
        return;
    // Three comparisons separate the causes: the first shows a difference in what was read, the
    // next two a difference in our own writer, compact and then indented by two spaces.
    ASSERT_EQ(ours->dump(), reference.dump()) << bytes.toStdString();
    ASSERT_EQ(json::dump(*ours).toStdString(), reference.dump());
    ASSERT_EQ(json::dump(*ours, true).toStdString(), reference.dump(2));
}

} // namespace

TEST(ReaderFuzz, JsonTextMatchesReferenceImplementation)
{
    std::mt19937 rng(7);
    // The index cycles through the eight seeds, so each is mutated 2500 times.
    for (int i = 0; i < 20000; ++i) {
        checkAgainstReference(mutate(kSeeds[size_t(i) % std::size(kSeeds)], rng));
        if (HasFatalFailure())
            return;
    }
    // No verdicts are written down here, as the library decides for each text. The list covers
    // byte order marks, malformed numbers, stray commas, lone surrogates, invalid UTF-8, control
    // characters and a repeated key.
    for (const char* text : {"", " ", "\xef\xbb\xbf{}", "\xef\xbb{}", "01", "-", "1.", ".5", "1e", "[1,]", "{\"a\":1,}",
                             "\"\\ud800\"", "\"\\udc00\"", "\"\\ud800\\u0041\"", "\"\xed\xa0\x80\"", "\"\xc0\xaf\"",
                             "\"\xf4\x90\x80\x80\"", "\"\x7f\"", "\"\x01\"", "nul", "true false", "[1 2]", "1e999",
                             "{\"a\":1,\"b\":2,\"a\":3}", "\t\r\n[ ]\n"})
        checkAgainstReference(QByteArray(text));
    // A large object with repeated keys goes through the hashed path.
    QByteArray big = "{";
    // The keys repeat after 150, so the last 50 members overwrite k0 to k49; k0, for example, is
    // first 0 and later 150. Value and position of such keys must match the library's.
    for (int i = 0; i < 200; ++i)
        big += "\"k" + QByteArray::number(i % 150) + "\":" + QByteArray::number(i) + ",";
    // The loop leaves a trailing comma, so one more member is needed to keep the object valid.
    big += "\"end\":0}";
    checkAgainstReference(big);
}

TEST(ReaderFuzz, MutatedRecordsNeverThrowAndRoundTrip)
{
    std::mt19937 rng(20240501);
    // One input adds at most one message but can add several PADs, as each readable list element
    // counts.
    int messages = 0, pads = 0;
    for (int i = 0; i < 20000; ++i) {
        const QByteArray seed = kSeeds[size_t(i) % std::size(kSeeds)];
        const QByteArray bytes = mutate(seed, rng);
        checkMessage(bytes, messages);
        checkPads(bytes, pads);
        if (HasFatalFailure())
            return;
    }
    // The mutations must leave enough records readable to exercise the writers too.
    EXPECT_GT(messages, 500);
    EXPECT_GT(pads, 500);
}

TEST(ReaderFuzz, HostileShapes)
{
    const QByteArray deep = QByteArray(200000, '[') + QByteArray(200000, ']');
    // Places the nesting in the label of a PAD that has its page and index, so the depth has to be
    // noticed below the message level.
    const QByteArray deepInButtons =
        "{\"type\":\"sync\",\"buttons\":[{\"page\":1,\"index\":0,\"label\":" + QByteArray(100000, '[')
        + QByteArray(100000, ']') + "}]}";
    const QByteArray longString = "{\"type\":\"" + QByteArray(4 << 20, 'a') + "\"}";
    // Only the last element lacks its page, so the reader has gone through thousands of others
    // before it meets the bad one.
    const QByteArray manyPads = [] {
        QByteArray s = "{\"type\":\"sync\",\"buttons\":[";
        for (int i = 0; i < 20000; ++i)
            s += "{\"page\":1,\"index\":" + QByteArray::number(i) + "},";
        s += "{\"index\":0}]}";
        return s;
    }();
    // The explicit length keeps the three NUL bytes, which would otherwise end the text at once.
    const QByteArray hostile[] = {
        deep, "{\"type\":" + deep + "}", QByteArray("\0\0\0", 3), "{\"type\":\"a\\u0000b\"}",
        "{\"type\":\"\\ud800\"}", "{\"type\":\"t\",\"dx\":1e999}", "{\"type\":\"t\",\"debounceMs\":-1e999}",
        "{\"type\":\"t\",\"type\":3}", longString, manyPads,
    };
    // Results are ignored here, only exceptions count. Running out of stack cannot be caught and
    // would end the whole test program.
    for (const auto& bytes : hostile) {
        EXPECT_NO_THROW({
            (void)MultipeerMessage::decode(bytes);
            (void)ButtonConfig::fromJsonBytes(bytes);
        });
    }
    // Nesting that copies and writers could not follow without running out
    // of stack is refused by the reader, wherever it sits.
    QString why;
    EXPECT_FALSE(MultipeerMessage::decode(deepInButtons, &why));
    EXPECT_TRUE(why.contains("nested deeper than 256 levels")) << why.toStdString();
    // The object counts as a level of its own. With a limit of 256, 256 nested lists pass alone,
    // but inside an object only 255 do.
    auto nested = [](int levels) { return QByteArray(levels, '[') + QByteArray(levels, ']'); };
    EXPECT_TRUE(json::parse(nested(json::maxNestingDepth)));
    EXPECT_FALSE(json::parse(nested(json::maxNestingDepth + 1)));
    EXPECT_TRUE(json::parse("{\"a\":" + nested(json::maxNestingDepth - 1) + "}"));
    EXPECT_FALSE(json::parse("{\"a\":" + nested(json::maxNestingDepth) + "}"));
    // One bad PAD among thousands spoils the message, without a partial record.
    EXPECT_FALSE(MultipeerMessage::decode(manyPads));
    // An out-of-range float is no number: the message is refused.
    EXPECT_FALSE(MultipeerMessage::decode("{\"type\":\"t\",\"dx\":1e999}"));
    const auto nul = MultipeerMessage::decode("{\"type\":\"a\\u0000b\"}");
    ASSERT_TRUE(nul);
    // The escaped NUL stays in the middle of the text; a conversion through a C string would cut
    // the size to 1.
    EXPECT_EQ(nul->type.size(), 3);
}
