// The TRIGGER target field at the width the editor's column gives the panel,
// typed at key by key on a private X server: the mode waits for the address
// to be finished, a paste switches at once, and what was typed is what Apply
// stores.
#include "PanelViewSupport.h"

#include "actions/control/VirtualKeyCode.h"
#include "panel/TriggerTargetSection.h"
#include "platform/InputSynth.h"
#include "support/UnderXFixture.h"
#include "widgets/controls/TextField.h"

#include <QClipboard>
#include <QGuiApplication>

namespace kestrune::test {
namespace {

constexpr uint16_t keyReturn = 36, keyV = 9;

// Types a text one key at a time on the US layout the X server has.
void typeText(const QString& text)
{
    static const QHash<QChar, QChar> shifted = {{':', ';'}, {'?', '/'}, {'&', '7'}, {'_', '-'}};
    for (const QChar c : text) {
        const bool shift = shifted.contains(c);
        const auto code = virtualKeyCode(QString(shift ? shifted[c] : c));
        ASSERT_TRUE(code) << "no key for " << QString(c).toStdString();
        InputSynth::shared().postKey(*code, true, shift ? ModShift : 0);
        InputSynth::shared().postKey(*code, false, shift ? ModShift : 0);
    }
}

class PanelTypingUnderX : public UnderXTest, protected PanelViewFixture {
protected:
    void SetUp() override
    {
        UnderXTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        registerPanelParts(parts);
        select(store.buttons()[7]);
        ButtonConfig blank = ConfigManager::freshButton(1, 7);
        editor.setDraftConfig(blank);
        makePanel({352, 720}); // the editor's column width at its default window
        ASSERT_TRUE(showAt(*panel, {40, 40}));
        trigger = qobject_cast<TriggerTargetSection*>(panel->slotWidget(PanelSlot::TriggerBlock));
        ASSERT_TRUE(trigger);
    }
    // A field that has just come back waits for its layout: click until it
    // takes the keyboard.
    void focusTargetField()
    {
        controls::TextField* field = trigger->targetField();
        auto focused = [&] { return model.focusedField() == FocusableField::actionURL; };
        for (int attempt = 0; attempt < 5 && !focused(); ++attempt) {
            waitFor([&] { return field->isVisible() && !field->visibleRegion().isEmpty(); }, 2000);
            clickAt(global(*field, QRectF(field->rect()).center()));
            waitFor(focused, 2000);
        }
        ASSERT_TRUE(focused());
    }

    TriggerTargetSection* trigger = nullptr;
};

TEST_F(PanelTypingUnderX, AnAddressTypedKeyByKeyStaysInTheFieldAndApplyStoresItWhole)
{
    const QString address = "sys://shortcut?key=up&mods=ctrl";
    focusTargetField();
    typeText(address);
    ASSERT_TRUE(waitFor([&] { return trigger->targetField()->text() == address; }, 10000))
        << "the field holds " << trigger->targetField()->text().toStdString();
    EXPECT_EQ(model.selectedMode(), "TRIGGER") << "the field stays while the address is typed";
    EXPECT_TRUE(trigger->targetField()->isVisible());
    EXPECT_TRUE(trigger->targetField()->isFocused());
    EXPECT_EQ(draft().actionURL, address);
    saveScreenshot(panel->grab().toImage(), "panel_typed_address.png");

    auto* apply = panel->footerButton(ButtonAssignPanel::FooterButton::Apply);
    clickAt(global(*apply, QRectF(apply->rect()).center()));
    ASSERT_TRUE(waitFor([&] { return store.buttons()[7].actionURL == address; }, 5000))
        << store.buttons()[7].actionURL.toStdString();
    EXPECT_EQ(model.selectedMode(), "CONTROL");
    EXPECT_EQ(draft().actionURL, address);
}

TEST_F(PanelTypingUnderX, ReturnEndsTheAddressAndAPasteSwitchesAtOnce)
{
    focusTargetField();
    typeText("sys://monitor/cpu");
    ASSERT_TRUE(waitFor([&] { return draft().actionURL == "sys://monitor/cpu"; }, 10000));
    EXPECT_EQ(model.selectedMode(), "TRIGGER");
    UnderXTest::key(keyReturn);
    ASSERT_TRUE(waitFor([&] { return model.selectedMode() == u"MONITOR"; }, 5000));
    EXPECT_EQ(draft().actionURL, "sys://monitor/cpu");

    model.selectMode("TRIGGER");
    ASSERT_TRUE(waitFor([&] { return trigger->isVisible(); }, 5000));
    QGuiApplication::clipboard()->setText("sys://volume?type=dj");
    focusTargetField();
    InputSynth::shared().postKey(keyV, true, ModControl);
    InputSynth::shared().postKey(keyV, false, ModControl);
    ASSERT_TRUE(waitFor([&] { return model.selectedMode() == u"CONTROL"; }, 5000));
    EXPECT_EQ(draft().actionURL, "sys://volume?type=dj");
}

} // namespace
} // namespace kestrune::test
