/*
 * Pins the JSON form of MultipeerMessage in both directions: which keys are written and in what
 * order, which bytes are accepted, and what the decoded fields hold. One test compares exact
 * bytes, others compare ordered key lists or whole records, so key order counts as part of the
 * format. Decoding gives an optional, which the tests assert before they read any field. The tests
 * share no state and can run in any order.
 */
#include "model/MultipeerMessage.h"

#include "JsonKeys.h"

#include <gtest/gtest.h>

using namespace kestrune;
using nlohmann::ordered_json;
using test::keys;

TEST(MultipeerMessage, EncodesAlwaysWrittenKeysAsNullAndTheRestOnlyWhenPresent)
{
    // Only buttonId and timing are set. The four unset keys of the fixed group still appear as
    // null, while unset ones outside it, such as dx, leave no trace. The raw literals join into
    // one string, so compact spacing is pinned too.
    MultipeerMessage ack = MultipeerMessage::ofType("trigger_ack");
    ack.buttonId = "btn_5";
    ack.timing = "200:0.0";
    EXPECT_EQ(ack.encode(),
              R"({"type":"trigger_ack","buttonId":"btn_5","targetUrl":null,"debounceMs":null,"updatedAt":null,)"
              R"("buttons":null,"timing":"200:0.0"})");

    // Here isAllowed follows buttons directly: the optional keys between them in the full order
    // are skipped, not written as null.
    MultipeerMessage auth = MultipeerMessage::ofType("auth_status");
    auth.isAllowed = true;
    EXPECT_EQ(keys(auth.toJson()), (std::vector<std::string>{"type", "buttonId", "targetUrl", "debounceMs",
                                                              "updatedAt", "buttons", "isAllowed"}));

    // Every key in the list below gets a value here. A newly added field needs a line here and a
    // place in that list, or the round trip will not cover it.
    MultipeerMessage all = MultipeerMessage::ofType("x");
    all.buttonId = "b";
    all.targetUrl = "u";
    all.debounceMs = 5;
    all.updatedAt = "2024-01-01T00:00:00Z";
    // The optional is dereferenced unchecked, which holds because page and index are both given; a
    // PAD with page alone is refused in DecodeIsStrict.
    all.buttons = std::vector<ButtonConfig>{*ButtonConfig::fromJsonBytes(R"({"page":1,"index":3})")};
    all.dx = 0.1;
    all.dy = -2.5;
    all.clickButton = "left";
    all.controlCC = 7;
    all.controlValue = 0.25;
    all.workspaceName = "rehearsal";
    all.sentAt = 1700000000.123;
    all.cachedIcons = QStringList{"uploads/icons/btn_0.png", "ü"};
    all.isAllowed = false;
    all.timing = "250:20.0";
    all.iconPath = "uploads/icons/btn_3.png";
    all.iconData = "iVBORw0KGgo=";
    // 255 is the top of the accepted range (256 is refused below). The 0 on the next line and the
    // false above show that presence, not truth, decides whether a key is written.
    all.targetDisplay = 255;
    all.brightnessValue = 0;
    const ordered_json j = all.toJson();
    EXPECT_EQ(keys(j), (std::vector<std::string>{"type", "buttonId", "targetUrl", "debounceMs", "updatedAt",
                                                  "buttons", "dx", "dy", "clickButton", "controlCC", "controlValue",
                                                  "workspaceName", "sentAt", "cachedIcons", "isAllowed", "timing",
                                                  "iconPath", "iconData", "targetDisplay", "brightnessValue"}));
    const auto back = MultipeerMessage::decode(all.encode());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, all);
}

TEST(MultipeerMessage, DecodeIsStrict)
{
    // Integer fields take a float with a whole value, so 128.0 and 2.0 pass while 2.5 and 1.5
    // fail. Unknown keys are ignored and null counts as absent, except for type, which must be a
    // string. One bad element in a list refuses the whole message.
    struct Case {
        const char* bytes;
        bool readable;
    } cases[] = {
        {R"({"type":"ping"})", true},
        {R"({"type":"trigger","buttonId":null,"displayName":"iPad","extra":{"deep":[1]}})", true},
        {R"({"type":"display_brightness","targetDisplay":255,"brightnessValue":128.0})", true},
        {R"({"type":"x","dx":3,"sentAt":1e3,"controlCC":2.0,"isAllowed":false})", true},
        {R"({"type":"sync","buttons":[{"page":1,"index":0},{"page":1,"index":1}]})", true},
        {R"({"type":"sync","buttons":[]})", true},
        {R"({"buttonId":"btn_1"})", false},
        {R"({"type":null})", false},
        {R"({"type":3})", false},
        {R"({"type":"t","buttonId":5})", false},
        {R"({"type":"t","debounceMs":"250"})", false},
        {R"({"type":"t","debounceMs":2.5})", false},
        {R"({"type":"t","targetDisplay":256})", false},
        {R"({"type":"t","targetDisplay":-1})", false},
        {R"({"type":"t","brightnessValue":1.5})", false},
        {R"({"type":"t","isAllowed":1})", false},
        {R"({"type":"t","dx":"1"})", false},
        {R"({"type":"t","cachedIcons":["a",null]})", false},
        {R"({"type":"t","cachedIcons":"a"})", false},
        {R"({"type":"sync","buttons":[{"page":1}]})", false},
        {R"({"type":"sync","buttons":{"page":1,"index":0}})", false},
        {R"({"type":"sync","buttons":[{"page":1,"index":0,"debounceMs":"x"}]})", false},
        {R"(["type","ping"])", false},
        {R"({"type":"ping"} trailing)", false},
        {"", false},
        {"\xff\xfe{", false},
        {"{\"type\":\"\xc3\x28\"}", false},
    };
    for (const auto& k : cases) {
        QString error;
        const auto m = MultipeerMessage::decode(QByteArray(k.bytes), &error);
        EXPECT_EQ(m.has_value(), k.readable) << k.bytes << " " << error.toStdString();
        if (!k.readable) {
            // A refusal has to come with a reason, so a new early return in the decoder must fill
            // the error text as well.
            EXPECT_FALSE(error.isEmpty()) << k.bytes;
        }
    }
}

TEST(MultipeerMessage, DecodedFields)
{
    const auto only = MultipeerMessage::decode(R"({"type":"ping"})");
    ASSERT_TRUE(only);
    EXPECT_EQ(*only, MultipeerMessage::ofType("ping"));

    const auto sync = MultipeerMessage::decode(
        R"({"type":"sync","updatedAt":"2024","buttons":[{"page":2,"index":5,"url":"https://x"}],"targetDisplay":4})");
    ASSERT_TRUE(sync);
    ASSERT_TRUE(sync->buttons);
    ASSERT_EQ(sync->buttons->size(), 1u);
    // Index 5 on page 2 gives 35: ids run on across pages, with the second page starting at 30.
    EXPECT_EQ((*sync->buttons)[0].id(), "btn_35");
    EXPECT_EQ((*sync->buttons)[0].label, "");
    // The PAD carries only the key url, and its value must arrive in actionURL.
    EXPECT_EQ((*sync->buttons)[0].actionURL, "https://x");
    EXPECT_EQ(sync->updatedAt, "2024");
    EXPECT_EQ(sync->targetDisplay, 4);
    EXPECT_FALSE(sync->buttonId);
}
