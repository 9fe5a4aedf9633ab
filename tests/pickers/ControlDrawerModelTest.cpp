/*
 * Checks the control drawer's model without its widgets: how it reads a button's action URL into a
 * category, a marked row and settings, and when it writes a new URL back. `Drawer` joins the model
 * to a test draft whose event list records writes and applies in order, and the draft's
 * announcements return to the model as draftChanged. Opening must leave that list empty, and the
 * rewrite and choice tests compare it with the expected write and apply, so an extra write fails
 * as clearly as a wrong one. The last test covers heights and the display menu.
 */
#include "DraftFixture.h"
#include "pickers/ControlDrawerModel.h"
#include "pickers/DrawerFrame.h"

#include <gtest/gtest.h>
#include <memory>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// The lambdas hold this, so a Drawer has to stay where it was built. The model is declared last
// and so destroyed first, while the panel and the screen count still exist.
struct Drawer {
    PanelDraft panel;
    int screens = 2;
    std::unique_ptr<ControlDrawerModel> model;

    explicit Drawer(const ButtonConfig& pad)
    {
        // The record is in place before the model exists or appears, so the drawer opens on the
        // given draft. announce is set afterwards because it dereferences the model.
        panel.record = pad;
        model = std::make_unique<ControlDrawerModel>(panel.hooks(), [this] { return screens; });
        panel.announce = [this] { model->draftChanged(); };
        model->appeared();
    }
    // The marked rows of every category: a row is marked for the draft, whichever category is shown.
    QStringList marked() const
    {
        // Only the first line of each name is kept: "DISPLAY\nDIMMER" with "DJ Mixer" gives
        // "DISPLAY/DJ Mixer". Both SCREENSHOT categories shorten to the same word, so there the
        // option name has to tell them apart.
        QStringList names;
        for (const ControlDrawerCategory& c : model->categories())
            for (const ControlDrawerOption& o : c.options)
                if (model->isOptionSelected(o.url))
                    names << c.name.section(u'\n', 0, 0) + "/" + o.name.section(u'\n', 0, 0);
        return names;
    }
};

} // namespace

TEST(ControlDrawerOpening, ReadsTheDraftBackWithoutWritingIt)
{
    struct Case {
        QString url;
        QString category;
        QString displayTitle;
        QStringList scroll; // axis, direction, dpi title
        QStringList marked;
    };
    // What the scroll settings show when the draft is not a scroll URL. A scroll draft replaces
    // them, and one without a dpi still reads 1.0x.
    const QStringList defaults = {"x", "cw_plus", "1.0x"};
    // A target of +3 reads as 3, while an empty, non-numeric or too large one (300 exceeds the 255
    // a display id can hold) reads as ALL. A dimmer or scroll URL without a type marks Rotary
    // Encoder. Both dir and direction are accepted. custom=true selects the custom category
    // wherever it stands in the query. A URL that fits no category opens on the dimmer with
    // nothing marked.
    const Case cases[] = {
        {"sys://dimmer?target=3&type=rotary_dj", "DISPLAY\nDIMMER", "Display 3", defaults, {"DISPLAY/DJ Mixer"}},
        {"sys://dimmer?target=+3", "DISPLAY\nDIMMER", "Display 3", defaults, {"DISPLAY/Rotary Encoder"}},
        {"sys://dimmer?target=7&type=rotary2", "DISPLAY\nDIMMER", "Display 7", defaults, {"DISPLAY/Illuminated Encoder"}},
        {"sys://dimmer?target=-0&type=rotary", "DISPLAY\nDIMMER", "ALL", defaults, {"DISPLAY/Rotary Encoder"}},
        {"sys://dimmer?target=&type=rotary", "DISPLAY\nDIMMER", "ALL", defaults, {"DISPLAY/Rotary Encoder"}},
        {"sys://dimmer?target=abc&type=rotary", "DISPLAY\nDIMMER", "ALL", defaults, {"DISPLAY/Rotary Encoder"}},
        {"sys://dimmer?target=300&type=rotary", "DISPLAY\nDIMMER", "ALL", defaults, {"DISPLAY/Rotary Encoder"}},
        {"sys://scroll?axis=y&direction=ccw_plus&dpi=2.0", "SCROLL\n(X / Y)", "ALL", {"y", "ccw_plus", "2.0x"},
         {"SCROLL/Rotary Encoder"}},
        {"sys://scroll?axis=x%26type%3Drotary_dj&dir=cw_plus&type=rotary_dj", "SCROLL\n(X / Y)", "ALL",
         {"x&type=rotary_dj", "cw_plus", "1.0x"}, {"SCROLL/DJ Mixer"}},
        {"sys://volume?action=toggle_mute", "SYSTEM\nVOL", "ALL", defaults, {"SYSTEM/Rotary Encoder"}},
        {"sys://macro?id=win_capture", "SCREENSHOT\n(SAVE)", "ALL", defaults, {"SCREENSHOT/Save Window"}},
        // The exact option first: a longer id is not the shorter one's.
        {"sys://macro?id=win_capture_clip", "SCREENSHOT\n(CLIP)", "ALL", defaults, {"SCREENSHOT/Copy Window"}},
        {"sys://shortcut?key=v&mods=ctrl,shift", "CLIPBOARD\n& EDIT", "ALL", defaults, {"CLIPBOARD/Paste Plain"}},
        {"sys://shortcut?key=tab&mods=ctrl,shift", "BROWSER", "ALL", defaults, {"BROWSER/Tab Left"}},
        // A known option with more items after it.
        {"sys://shortcut?key=c&mods=ctrl&repeat=2", "CLIPBOARD\n& EDIT", "ALL", defaults, {}},
        {"sys://shortcut?key=c&mods=ctrlx", "DISPLAY\nDIMMER", "ALL", defaults, {}},
        {"sys://macro?custom=true&script=a", "CUSTOM\nSHORTCUT", "ALL", defaults, {}},
        {"sys://shortcut?custom=true&key=a", "CUSTOM\nSHORTCUT", "ALL", defaults, {}},
        {"sys://shortcut?key=a&custom=true", "CUSTOM\nSHORTCUT", "ALL", defaults, {}},
        {"sys://control", "DISPLAY\nDIMMER", "ALL", defaults, {}},
        {"https://example.org", "DISPLAY\nDIMMER", "ALL", defaults, {}},
        {"sys://knob/scroll?axis=y", "DISPLAY\nDIMMER", "ALL", defaults, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        Drawer d(PanelDraft::pad(c.url));
        EXPECT_EQ(d.model->selectedCategoryName(), c.category);
        EXPECT_EQ(d.model->displayMenuTitle(), c.displayTitle);
        EXPECT_EQ(QStringList({d.model->scrollAxis(), d.model->scrollDirection(), d.model->dpiMenuTitle()}), c.scroll);
        EXPECT_EQ(d.marked(), c.marked);
        EXPECT_EQ(d.panel.events, QStringList());
    }
}

TEST(ControlDrawerRewrites, DisplayAndScrollBarsRewriteADraftOfTheirKind)
{
    // The change runs on a freshly opened drawer, and after is the one URL it should write. The
    // label stays "Old" where nothing is written.
    struct Case {
        QString url;
        std::function<void(ControlDrawerModel&)> change;
        QString after; // empty: left alone
        QString label;
    };
    // Each helper returns a setter for the table. The argument is captured by value, since the
    // setter runs after the helper has returned.
    const auto display = [](uint8_t id) { return [id](ControlDrawerModel& m) { m.setSelectedDisplayId(id); }; };
    const auto dpi = [](const char* v) { return [v](ControlDrawerModel& m) { m.setScrollDPI(v); }; };
    // A dimmer rewrite drops the old target items and appends a new one, so target=1&target=2 ends
    // as a single target=3 after the type. A scroll rewrite builds the query anew in the order
    // axis, dir, dpi, type: delta=3 is lost, direction becomes dir, and a missing type becomes
    // rotary. A draft of another kind is left alone.
    const Case cases[] = {
        {"sys://dimmer?target=0&type=rotary", display(2), "sys://dimmer?type=rotary&target=2", "D02dim"},
        {"sys://dimmer?type=rotary2&target=4", display(0), "sys://dimmer?type=rotary2&target=0", "D00dim"},
        {"sys://dimmer?target=1&target=2&type=rotary", display(3), "sys://dimmer?type=rotary&target=3", "D03dim"},
        {"sys://shortcut?key=c&mods=ctrl", display(2), "", "Old"},
        // Unreadable: neither the URL nor its label changes.
        {"sys://dimmer?target=1&type=%zz", display(2), "", "Old"},
        {"sys://scroll?axis=x&dir=cw_plus&dpi=1.0&type=rotary2&delta=3", dpi("2.0"),
         "sys://scroll?axis=x&dir=cw_plus&dpi=2.0&type=rotary2", "X Scroll"},
        {"sys://scroll?axis=y&direction=ccw_plus", dpi("0.5"), "sys://scroll?axis=y&dir=ccw_plus&dpi=0.5&type=rotary",
         "Y Scroll"},
        {"sys://scroll?axis=&dir=cw_plus&dpi=1.0&type=rotary", [](ControlDrawerModel& m) { m.setScrollDirection("ccw_plus"); },
         "sys://scroll?axis=&dir=ccw_plus&dpi=1.0&type=rotary", " Scroll"},
        {"sys://scroll?axis=x%26type%3Drotary_dj&dir=cw_plus&type=rotary_dj", dpi("3.0"),
         "sys://scroll?axis=x%26type%3Drotary_dj&dir=cw_plus&dpi=3.0&type=rotary_dj", "X&TYPE=ROTARY_DJ Scroll"},
        {"sys://scroll?axis=x&dpi=%zz", dpi("3.0"), "", "Old"},
        {"sys://knob/scroll?axis=y", dpi("3.0"), "", "Old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        Drawer d(PanelDraft::pad(c.url));
        c.change(*d.model);
        if (c.after.isEmpty()) {
            EXPECT_EQ(d.panel.events, QStringList());
            // The record is compared too, so a change made without a recorded event would also
            // show.
            EXPECT_EQ(d.panel.record.actionURL, c.url);
        } else {
            EXPECT_EQ(d.panel.events, QStringList({"write " + c.after, "apply"}));
        }
        EXPECT_EQ(d.panel.record.label, c.label);
        EXPECT_EQ(d.panel.record.emoji, "\u2B50"); // a rewrite keeps the emoji
    }
}

TEST(ControlDrawerChoice, WritesTheRowWithTheBarsSettings)
{
    // The draft is a shortcut, so the display choice has no URL to rewrite. The model keeps the
    // choice and puts it in the dimmer rows instead, which gives target=2 in option 4, the DJ
    // Mixer.
    Drawer d(PanelDraft::pad("sys://shortcut?key=c&mods=ctrl"));
    d.model->setSelectedDisplayId(2);
    EXPECT_EQ(d.panel.events, QStringList());
    EXPECT_EQ(d.model->categories()[0].options[4].url, "sys://dimmer?target=2&type=rotary_dj");

    d.model->setSelectedCategoryName("DISPLAY\nDIMMER");
    d.model->chooseOption(d.model->selectedCategory()->options[4]);
    EXPECT_EQ(d.panel.events, QStringList({"write sys://dimmer?target=2&type=rotary_dj", "apply"}));
    EXPECT_EQ(d.panel.record.label, "D02dim");
    // Choosing a row takes over that row's own emoji, empty here, unlike a rewrite from the bars,
    // which keeps the draft's.
    EXPECT_EQ(d.panel.record.emoji, "");
    EXPECT_EQ(d.model->selectedCategoryName(), "DISPLAY\nDIMMER");
    EXPECT_EQ(d.marked(), QStringList({"DISPLAY/DJ Mixer"}));

    // A shortcut row from the dimmer's category: the read-back follows it.
    d.panel.events.clear();
    const ControlDrawerOption copy = d.model->categories()[3].options[1];
    d.model->chooseOption(copy);
    EXPECT_EQ(d.panel.record.actionURL, "sys://shortcut?key=c&mods=ctrl");
    EXPECT_EQ(d.panel.record.label, "Copy");
    EXPECT_EQ(d.model->selectedCategoryName(), "CLIPBOARD\n& EDIT");
    // The draft's announcement brings the model back through draftChanged; a count of one shows
    // that this read-back does not write again.
    EXPECT_EQ(d.panel.writes(), 1);
}

TEST(ControlDrawerState, HeightsAndTheDisplayMenu)
{
    Drawer d(PanelDraft::pad(""));
    struct Height {
        QString category;
        double height;
    };
    // Naming Height in the first entry fixes the list's element type, so the others can be plain
    // braces. The unknown name gets 406, the same height as SYSTEM VOL and BROWSER.
    for (const Height& h : {Height {"DISPLAY\nDIMMER", 450}, {"SCROLL\n(X / Y)", 450}, {"CLIPBOARD\n& EDIT", 444},
                            {"SYSTEM\n& DEV", 444}, {"SYSTEM\nVOL", 406}, {"BROWSER", 406},
                            {"CUSTOM\nSHORTCUT", 380}, {"no such", 406}}) {
        d.model->setSelectedCategoryName(h.category);
        EXPECT_EQ(d.model->contentHeight(), h.height) << h.category.toStdString();
    }
    d.model->setSelectedCategoryName("DISPLAY\nDIMMER");
    // The model asks for 450 and the placement decides what fits. In a layer 600 high with no
    // trigger the drawer starts at 168 and may reach down to 588, which leaves 420.
    const DrawerPlacement at = drawerPlacement(DrawerKind::Control, {365, 600}, {});
    EXPECT_EQ(at.rect(d.model->contentHeight()), QRectF(0, 168, 365, 420));

    using Items = QList<std::pair<QString, uint8_t>>;
    // The model asks for the count through its lambda, so a new value shows without building
    // another model. Each screen adds one entry whose id equals its number, and 0 is kept for ALL.
    d.screens = 3;
    EXPECT_EQ(d.model->displayMenuItems(), Items({{"ALL (All Displays)", 0}, {"Display 1 (Main)", 1},
                                                  {"Display 2 (Ext 1)", 2}, {"Display 3 (Ext 2)", 3}}));
    // With no screens reported, the menu still offers Display 1 beside ALL.
    d.screens = 0;
    EXPECT_EQ(d.model->displayMenuItems(), Items({{"ALL (All Displays)", 0}, {"Display 1 (Main)", 1}}));
}
