// The TRIGGER block, ICON DESIGN and DEBOUNCE in a panel window on a private
// X server at the width the editor's column gives it, typed at, clicked and
// dropped on as a user would: the icon text dropping the image, Return
// ending the editing, a chip, an address typed key by key or pasted, and
// drops from another application (a GTK drag source, as file managers and
// browsers are).
#include "PanelViewSupport.h"

#include "actions/control/VirtualKeyCode.h"
#include "icons/IconTestImages.h"
#include "icons/ImageCache.h"
#include "panel/DebounceSection.h"
#include "panel/IconDesignSection.h"
#include "panel/TriggerTargetSection.h"
#include "platform/InputSynth.h"
#include "support/UnderXFixture.h"
#include "widgets/controls/TextField.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>

namespace kestrune::test {
namespace {

// Each test starts from a panel on button 7 whose draft has no label, sends it synthetic pointer
// and key input, and polls until the effect shows. Typing, drops and chip clicks are read back
// from the draft, focus and mode from the model, and Apply from the store. Input crosses the X
// server, so a result is awaited with a time limit before the plain checks that follow it. Drops
// come from a separate GTK process whose printed lines tell the test when to take the next step.
constexpr uint16_t keyX = 7, keyReturn = 36, keyV = 9;

QByteArray png(QColor color) { return encoded(solidImage(64, 64, color), "png"); }

// Types a text one key at a time on the US layout the X server has.
void typeText(const QString& text)
{
    // Maps a character that needs Shift to the one its key gives without it: '?' is posted as the
    // key of '/' with ModShift. Only these four get Shift; other characters are looked up as they
    // are, so a new address with another shifted character needs an entry here.
    static const QHash<QChar, QChar> shifted = {{':', ';'}, {'?', '/'}, {'&', '7'}, {'_', '-'}};
    for (const QChar c : text) {
        const bool shift = shifted.contains(c);
        const auto code = virtualKeyCode(QString(shift ? shifted[c] : c));
        // A failed assertion leaves only this helper, so the calling test goes on with the text
        // cut short and fails at its own wait.
        ASSERT_TRUE(code) << "no key for " << QString(c).toStdString();
        InputSynth::shared().postKey(*code, true, shift ? ModShift : 0);
        InputSynth::shared().postKey(*code, false, shift ? ModShift : 0);
    }
}

// Counts the drag events a widget is offered.
struct DragSpy : QObject {
    int moves = 0;
    // Returning false passes the event on, so the field still handles the drag while it is being
    // counted.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove)
            ++moves;
        return false;
    }
};

class PanelSectionsUnderX : public UnderXTest, protected PanelViewFixture {
protected:
    void SetUp() override
    {
        UnderXTest::SetUp();
        // A skip or fatal failure in the base leaves only the base's SetUp, so it has to be
        // checked again here before a window is made.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The parts must be registered before makePanel, which hands them to the panel's
        // constructor.
        registerPanelParts(parts);
        select(store.buttons()[7]);
        ButtonConfig blank = ConfigManager::freshButton(1, 7);
        // An empty label lets a drop name the button; the drop test relies on this and later sets
        // a label to see it kept.
        blank.label.clear();
        editor.setDraftConfig(blank);
        makePanel({352, 720}); // the editor's column width at its default window
        ASSERT_TRUE(showAt(*panel, {40, 40}));
    }
    // Changes a copy of the draft and hands it back whole through the editor, so the change comes
    // from outside the fields even while one has the focus.
    void edit(const std::function<void(ButtonConfig&)>& change)
    {
        ButtonConfig pad = draft();
        change(pad);
        editor.setDraftConfig(pad);
    }
    // A field that has just come back waits for its layout: click until it
    // takes the keyboard.
    void focusTargetField()
    {
        controls::TextField* field = triggerSection()->targetField();
        auto focused = [&] { return model.focusedField() == FocusableField::actionURL; };
        // At most five rounds, each waiting up to 2 s for the field to show and 2 s for the focus.
        // The first wait's result is ignored, because the loop condition and the assertion below
        // decide.
        for (int attempt = 0; attempt < 5 && !focused(); ++attempt) {
            waitFor([&] { return field->isVisible() && !field->visibleRegion().isEmpty(); }, 2000);
            clickAt(global(*field, QRectF(field->rect()).center()));
            waitFor(focused, 2000);
        }
        ASSERT_TRUE(focused());
    }

    TriggerTargetSection* triggerSection() const { return section<TriggerTargetSection>(PanelSlot::TriggerBlock); }
    // Gives null when the slot holds a widget of another type.
    template <typename T> T* section(PanelSlot slot) const { return qobject_cast<T*>(panel->slotWidget(slot)); }
    QPointF globalCentre(QWidget* w) const { return QPointF(w->mapToGlobal(w->rect().center())); }
    // A test with a local variable named key hides the inherited key(), so this wrapper keeps it
    // callable there.
    static void type(uint16_t key) { UnderXTest::key(key); }

    // Drags what the GTK window offers onto the target field and lets go.
    // The source's answer: "action COPY", "action NONE", ...
    QString dragOnto(QWidget* target, const QString& offer, bool textOnly)
    {
        QProcess gtk;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Keeps GTK from connecting to the accessibility bus, which the private server's session
        // need not have.
        env.insert("NO_AT_BRIDGE", "1");
        gtk.setProcessEnvironment(env);
        // Errors of the script land in the same text as its answers, so the failure messages below
        // can quote them.
        gtk.setProcessChannelMode(QProcess::MergedChannels);
        QStringList args {QStringLiteral(KESTRUNE_SOURCE_DIR "/tests/editor/gtk_drag_source.py"), "0", "0", offer};
        if (textOnly)
            args << "text";
        gtk.start("/usr/bin/python3", args);
        QByteArray said;
        // Output is gathered and the whole of it searched, so a word that has come once stays
        // heard, even if it arrived together with a later one.
        auto heard = [&](const char* line) {
            said += gtk.readAll();
            return said.contains(line);
        };
        EXPECT_TRUE(waitFor([&] { return heard("ready"); }, 15000)) << said.constData();
        const QPointF source(40, 40), to = globalCentre(target);
        press(source);
        // GTK begins a drag only after the pointer has moved past a threshold, so the pointer goes
        // 8 pixels further on both axes each time, from (48, 48) to (72, 72) at most.
        for (int step = 1; step <= 4 && !heard("begin"); ++step) {
            moveTo(source + QPointF(8 * step, 8 * step), true);
            waitFor([&] { return heard("begin"); }, 500);
        }
        EXPECT_TRUE(heard("begin")) << said.constData();
        DragSpy spy;
        // The target must be a TextField, as the cast is unchecked. The spy sits on the inner line
        // edit, the widget that is offered the drag events.
        QWidget* edit = static_cast<controls::TextField*>(target)->lineEdit();
        edit->installEventFilter(&spy);
        moveTo((source + to) / 2, true);
        // GTK sends a position only on motion: nudge until the field hears one.
        for (int step = 0; step < 20 && spy.moves == 0; ++step) {
            // The x position alternates between two neighbouring pixels, so every round is a real
            // motion.
            moveTo(to + QPointF(step % 2, 0), true);
            waitFor([&] { return spy.moves > 0; }, 500);
        }
        EXPECT_GT(spy.moves, 0) << offer.toStdString() << ": " << said.constData();
        moveTo(to + QPointF(2, 1), true);
        // A drop the field takes is let go once the source has its answer.
        if (!textOnly) {
            EXPECT_TRUE(waitFor([&] { return heard("status COPY"); }, 5000)) << said.constData();
        }
        // Lets go exactly where the last move ended, the position the source's status was awaited
        // for.
        release(to + QPointF(2, 1));
        edit->removeEventFilter(&spy);
        EXPECT_TRUE(waitFor([&] { return heard("action"); }, 10000)) << said.constData();
        said += gtk.readAll();
        gtk.kill();
        gtk.waitForFinished(5000);
        const qsizetype at = said.indexOf("action ");
        EXPECT_FALSE(said.contains("delete")) << "a moved file would be deleted by its source";
        // Cuts out the first answer line: "begin\naction COPY\nend" gives "action COPY". Without
        // an answer the result is an empty string, which matches no expected action.
        return at < 0 ? QString() : QString::fromUtf8(said.mid(at).split('\n').first()).trimmed();
    }
};

TEST_F(PanelSectionsUnderX, TypingInTheIconTextDropsTheImageAndReturnEndsTheEditing)
{
    const QString key = "uploads/icons/btn_7_base_1.png";
    // The icon path is relative to the data folder, so the file is written there under the same
    // key.
    writeFile(home.dataFolder() + "/" + key, png(Qt::red));
    edit([&](ButtonConfig& p) { p.iconPath = key; });
    auto* icons = section<IconDesignSection>(PanelSlot::IconDesign);
    ASSERT_TRUE(icons);
    ASSERT_TRUE(waitFor([&] { return icons->trashButton()->isVisible(); }, 3000));

    // A change that does not come from the focused field keeps the image.
    edit([](ButtonConfig& p) { p.emoji = "A"; });
    // The text changed from outside the field, so the image stays although the icon text is new.
    EXPECT_EQ(draft().iconPath, key);
    EXPECT_EQ(icons->iconTextField()->text(), "A");

    clickAt(globalCentre(icons->iconTextField()));
    ASSERT_TRUE(waitFor([&] { return model.focusedField() == FocusableField::emoji; }, 3000));
    // Asks for the image first, so that the empty lookup after typing shows it was dropped, not
    // merely never loaded.
    ASSERT_FALSE(ImageCache::shared().iconImage(key).isNull());
    type(keyX);
    ASSERT_TRUE(waitFor([&] { return draft().emoji == "Ax"; }, 3000));
    EXPECT_EQ(draft().iconPath, "");
    EXPECT_FALSE(ImageCache::shared().lookup(key));
    EXPECT_FALSE(icons->trashButton()->isVisible());
    EXPECT_TRUE(editor.isAnyFieldFocused()) << "copy and paste wait while the field is typed in";

    // Puts the image back while the field still has the focus; Return must then clear it although
    // the text has not changed.
    edit([&](ButtonConfig& p) { p.iconPath = key; });
    ASSERT_TRUE(waitFor([&] { return icons->trashButton()->isVisible(); }, 3000));
    type(keyReturn);
    ASSERT_TRUE(waitFor([&] { return draft().iconPath == ""; }, 3000));
    EXPECT_EQ(model.focusedField(), std::nullopt);
    EXPECT_FALSE(icons->iconTextField()->isFocused());
    EXPECT_FALSE(editor.isAnyFieldFocused());
    EXPECT_EQ(draft().emoji, "Ax");

    auto* debounce = section<DebounceSection>(PanelSlot::Debounce);
    clickAt(QPointF(debounce->mapToGlobal(debounce->chipRect(7).center().toPoint())));
    ASSERT_TRUE(waitFor([&] { return draft().debounceMs == 1000; }, 3000));
}

TEST_F(PanelSectionsUnderX, TheTargetFieldTakesFoldersAndLinksAndRefusesPlainText)
{
    auto* trigger = section<TriggerTargetSection>(PanelSlot::TriggerBlock);
    ASSERT_TRUE(trigger);
    QWidget* field = trigger->targetField();

    const QString folder = home.root() + "/Holiday Photos";
    ASSERT_TRUE(QDir().mkpath(folder));
    // The source offers an encoded file URL, with the space as %20, while the draft must hold the
    // plain path.
    EXPECT_EQ(dragOnto(field, QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded), false), "action COPY");
    ASSERT_TRUE(waitFor([&] { return draft().actionURL == folder; }, 3000)) << draft().actionURL.toStdString();
    EXPECT_EQ(draft().label, "Holiday Photos");
    EXPECT_EQ(draft().targetApp, "");
    EXPECT_EQ(trigger->targetField()->text(), folder);

    // With a label already set, the next drop may change the address but not the name.
    edit([](ButtonConfig& p) { p.label = "Mine"; });
    // A marker text: any message the drop raised would replace it.
    store.setStatusMessage("before");
    EXPECT_EQ(dragOnto(field, "https://example.com/news?id=7", false), "action COPY");
    ASSERT_TRUE(waitFor([&] { return draft().actionURL == "https://example.com/news?id=7"; }, 3000));
    EXPECT_EQ(draft().label, "Mine");
    EXPECT_EQ(model.selectedMode(), "TRIGGER");
    EXPECT_TRUE(webRequests.isEmpty()) << "a drop starts no search";
    EXPECT_EQ(store.statusMessage(), "before");

    const ButtonConfig before = draft();
    // Refused text never brings a COPY status, so textOnly makes the helper release without
    // waiting for one.
    EXPECT_EQ(dragOnto(field, "just some words", true), "action NONE");
    // There is no change to wait for, so late events get 100 ms to do harm before the draft is
    // compared as a whole.
    spin(100);
    EXPECT_EQ(draft(), before);
    EXPECT_EQ(trigger->targetField()->text(), before.actionURL) << "nothing inserted";
}

TEST_F(PanelSectionsUnderX, AnAddressTypedKeyByKeyStaysInTheFieldAndApplyStoresItWhole)
{
    TriggerTargetSection* trigger = triggerSection();
    // Holds ':', '?' and '&', so the typing also goes through the Shift map.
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
    // Waits on the store and not the draft, which held the address before Apply was clicked.
    ASSERT_TRUE(waitFor([&] { return store.buttons()[7].actionURL == address; }, 5000))
        << store.buttons()[7].actionURL.toStdString();
    // Storing finishes the address, and only now does the mode follow what it stands for.
    EXPECT_EQ(model.selectedMode(), "CONTROL");
    EXPECT_EQ(draft().actionURL, address);
}

TEST_F(PanelSectionsUnderX, ReturnEndsTheAddressAndAPasteSwitchesAtOnce)
{
    TriggerTargetSection* trigger = triggerSection();
    focusTargetField();
    typeText("sys://monitor/cpu");
    ASSERT_TRUE(waitFor([&] { return draft().actionURL == "sys://monitor/cpu"; }, 10000));
    EXPECT_EQ(model.selectedMode(), "TRIGGER");
    UnderXTest::key(keyReturn);
    ASSERT_TRUE(waitFor([&] { return model.selectedMode() == u"MONITOR"; }, 5000));
    EXPECT_EQ(draft().actionURL, "sys://monitor/cpu");

    // Going back to TRIGGER shows the block again, and it must be visible before its field can be
    // clicked.
    model.selectMode("TRIGGER");
    ASSERT_TRUE(waitFor([&] { return trigger->isVisible(); }, 5000));
    QGuiApplication::clipboard()->setText("sys://volume?type=dj");
    focusTargetField();
    InputSynth::shared().postKey(keyV, true, ModControl);
    InputSynth::shared().postKey(keyV, false, ModControl);
    ASSERT_TRUE(waitFor([&] { return model.selectedMode() == u"CONTROL"; }, 5000));
    // The draft holds the pasted address alone, with nothing left of the monitor address from
    // before.
    EXPECT_EQ(draft().actionURL, "sys://volume?type=dj");
}

} // namespace
} // namespace kestrune::test
