// The editor's pure decisions: the unsaved-changes test, the record side of
// a save, the console dump, the keys and the grid's geometry.
#include "editor/EditorRules.h"

#include <QSizeF>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace kestrune;

namespace {

ButtonConfig padAt(int index)
{
    ButtonConfig b;
    b.page = 1;
    b.index = index;
    b.label = "Mail";
    b.emoji = "✉️";
    return b;
}

} // namespace

TEST(EditorRules, WhatCountsAsAnUnsavedChange)
{
    struct Case {
        const char* what;
        std::function<void(ButtonConfig& initial, ButtonConfig& draft)> change;
        bool differs;
    };
    const Case cases[] = {
        {"nothing", [](auto&, auto&) {}, false},
        {"empty to bare monitor", [](auto&, auto& d) { d.actionURL = "sys://monitor"; }, false},
        {"empty to a monitor item", [](auto&, auto& d) { d.actionURL = "sys://monitor/cpu?format=bar"; }, true},
        {"own layout restore", [](auto&, auto& d) { d.actionURL = "sys://workspace/restore?id=btn_5"; }, false},
        {"layout restore from the wrong PAD", [](auto& i, auto& d) {
             i.index = d.index = 6;
             d.actionURL = "sys://workspace/restore?id=btn_5";
         }, true},
        {"trackpad to control stand-in", [](auto& i, auto& d) {
             i.actionURL = "sys://trackpad";
             d.actionURL = " sys://control\n";
         }, false},
        {"fill absent to clear", [](auto&, auto& d) { d.fillColor = "clear"; }, false},
        {"fill padded", [](auto& i, auto& d) {
             i.fillColor = "go-green";
             d.fillColor = " go-green ";
         }, false},
        {"fill changed", [](auto&, auto& d) { d.fillColor = "go-green"; }, true},
        {"label padded", [](auto&, auto& d) { d.label = " Mail\n"; }, false},
        {"label case", [](auto&, auto& d) { d.label = "mail"; }, true},
        {"debounce absent to 250", [](auto&, auto& d) { d.debounceMs = 250; }, false},
        {"debounce 0 to absent", [](auto& i, auto&) { i.debounceMs = 0; }, false},
        {"debounce absent to 300", [](auto&, auto& d) { d.debounceMs = 300; }, true},
        {"turbo count absent to 0", [](auto&, auto& d) { d.turboCount = 0; }, false},
        {"turbo interval set", [](auto&, auto& d) { d.turboIntervalMs = 80; }, true},
        {"style and colour class alone", [](auto&, auto& d) {
             d.style = "outline";
             d.colorClass = "go-green";
         }, false},
        {"time zone absent to Local", [](auto&, auto& d) { d.timezoneId = "Local"; }, false},
        {"time zone to Tokyo", [](auto&, auto& d) { d.timezoneId = "Asia/Tokyo"; }, true},
        {"icon path cleared", [](auto& i, auto& d) {
             i.iconPath = "uploads/icons/btn_5_base_1.png";
             d.iconPath = "";
         }, true},
    };
    for (const Case& c : cases) {
        ButtonConfig initial = padAt(5), draft = padAt(5);
        c.change(initial, draft);
        EXPECT_EQ(EditorRules::draftDiffers(draft, initial), c.differs) << c.what;
    }
}

TEST(EditorRules, SaveCleansTheRecordByItsAction)
{
    struct Case {
        QString url, emoji, fill, border;
        QString savedURL, targetApp, style, colorClass;
        bool keepsTiming;
    };
    const QString track = EditorRules::defaultTrackpadURL;
    const Case cases[] = {
        {"sys://trackpad", "", "", "", track, "", "none", "standby-gray", false},
        {"sys://trackpad?expand=2x2", "", "", "", "sys://trackpad?expand=2x2", "", "none", "standby-gray", false},
        {"sys://monitor/cpu", "", "go-green", "", "sys://monitor/cpu", "", "filled", "go-green", false},
        {"/Applications/Calculator.app/", "", "clear", "go-green", "/Applications/Calculator.app/", "Calculator.app",
         "outline", "go-green", true},
        {"file:///usr/share/applications/org.gnome.Calculator.desktop", "", "", "", "", "org.gnome.Calculator.desktop",
         "none", "standby-gray", true},
        {"/home/u/Report%20v2.pdf", "", "", "", "/home/u/Report%20v2.pdf", "", "none", "standby-gray", true},
        {"/x/My%zzApp.app", "", "", "", "/x/My%zzApp.app", "My%zzApp.app", "none", "standby-gray", true},
        {"https://example.com/a?utm_source=x&q=1", "  🎯 ", "", "", "https://example.com/a?q=1", "", "none",
         "standby-gray", true},
        {"", "", "", "", "", "", "none", "standby-gray", false},
    };
    for (const Case& c : cases) {
        ButtonConfig d = padAt(1);
        d.actionURL = c.url;
        d.emoji = c.emoji;
        d.iconPath = "uploads/icons/pic.png";
        d.fillColor = c.fill.isEmpty() ? std::nullopt : std::optional<QString>(c.fill);
        d.borderColor = c.border.isEmpty() ? std::nullopt : std::optional<QString>(c.border);
        d.debounceMs = 400;
        d.turboCount = 3;
        d.targetApp = "Old.app";
        const ButtonConfig s = EditorRules::normalizedForSave(d);
        const QString expectedURL = c.savedURL.isEmpty() ? c.url : c.savedURL;
        EXPECT_EQ(s.actionURL, expectedURL) << c.url.toStdString();
        EXPECT_EQ(s.targetApp.value_or("-"), c.targetApp) << c.url.toStdString();
        EXPECT_EQ(s.style.value_or("-"), c.style) << c.url.toStdString();
        EXPECT_EQ(s.colorClass, c.colorClass) << c.url.toStdString();
        EXPECT_EQ(s.debounceMs.has_value(), c.keepsTiming) << c.url.toStdString();
        EXPECT_EQ(s.turboCount.has_value(), c.keepsTiming) << c.url.toStdString();
        EXPECT_EQ(s.emoji, c.emoji.trimmed());
        // An emoji takes the place of the picture.
        EXPECT_EQ(s.iconPath.value_or("-"), c.emoji.trimmed().isEmpty() ? "uploads/icons/pic.png" : "");
    }
}

TEST(EditorRules, FaceLabelAndChange)
{
    ButtonConfig t = padAt(2);
    t.actionURL = "sys://trackpad?expand=3x3";
    for (const char* label : {"", "PAD 3", "PAD3"}) {
        t.label = label;
        EXPECT_EQ(EditorRules::faceLabel(t), "TRACK PAD") << label;
    }
    t.label = "Mouse";
    EXPECT_EQ(EditorRules::faceLabel(t), "Mouse");
    ButtonConfig other = padAt(2);
    other.label = "PAD 3";
    EXPECT_EQ(EditorRules::faceLabel(other), "PAD 3");

    ButtonConfig a = padAt(1), b = padAt(1);
    b.actionURL = "https://example.com";
    b.debounceMs = 900;
    EXPECT_FALSE(EditorRules::faceChanged(a, b)) << "the action is not drawn";
    b.iconColor = "white";
    EXPECT_TRUE(EditorRules::faceChanged(a, b)) << "absent differs from any value";
}

TEST(EditorRules, SelectionDumpAndPasswords)
{
    ButtonConfig p;
    p.page = 1;
    p.index = 4;
    p.label = "Mail";
    p.actionURL = "https://me:s3cret@mail.example/inbox?user=me&password=hunter2";
    p.targetApp = "Mail.app";
    p.colorClass = "go-green";
    const QStringList lines = EditorRules::selectionDump(p);
    ASSERT_EQ(lines.size(), 15);
    EXPECT_EQ(lines[0], QString(39, '='));
    EXPECT_EQ(lines[1], "🎯 PAD Selected: btn_4");
    EXPECT_EQ(lines[3], "  Action URL    : https://me:***@mail.example/inbox?user=me&password=***");
    EXPECT_EQ(lines[4], "  Target App    : Optional(\"Mail.app\")");
    EXPECT_EQ(lines[7], "  Icon Path     : nil");
    EXPECT_EQ(lines[12], "  Turbo         : count=0, ms=0");
    EXPECT_EQ(lines[13], "  Debounce      : 0");
    EXPECT_EQ(lines[14], lines[0]);
    for (const QString& line : lines.mid(2, 12))
        EXPECT_EQ(line.indexOf(':'), 16) << line.toStdString();
    p.targetApp.reset();
    EXPECT_EQ(EditorRules::selectionDump(p)[4], "  Target App    : nil");
    for (const char* plain : {"sys://macro?id=pass_through", "https://example.com/a@b", "mailto:me@example.com"})
        EXPECT_EQ(EditorRules::maskedActionURL(plain), plain);
}

TEST(EditorRules, Keys)
{
    using A = EditorRules::KeyAction;
    struct Case {
        bool escape, control;
        const char* letter;
        bool selection, focused, copy, inWindow;
        A action;
    };
    const Case cases[] = {
        {true, false, "", false, false, false, true, A::pass},    // nothing selected
        {true, false, "", true, true, false, true, A::revert},    // even while typing
        {true, false, "", true, false, false, false, A::pass},    // another window, a pop-up or a dialog
        {false, true, "c", true, false, false, true, A::copy},
        {false, true, "c", true, true, false, true, A::pass},     // the field's own copy
        {false, false, "c", true, false, false, true, A::pass},
        {false, true, "v", true, false, false, true, A::pass},    // nothing copied
        {false, true, "v", true, false, true, true, A::paste},    // Ctrl+V and Ctrl+Shift+V alike
        {false, true, "c", true, false, false, false, A::pass},
        {false, true, "x", true, false, true, true, A::pass},
    };
    for (const Case& c : cases) {
        const EditorRules::KeyContext k {c.selection, c.focused, c.copy, c.inWindow};
        EXPECT_EQ(EditorRules::decideKey(c.escape, c.control, c.letter, k), c.action)
            << c.escape << c.control << c.letter << c.selection << c.focused << c.copy << c.inWindow;
    }
}

TEST(EditorRules, GridGeometry)
{
    const auto big = EditorGridLayout::compute({1300, 800});
    EXPECT_DOUBLE_EQ(big.gridWidth, 925);
    EXPECT_DOUBLE_EQ(big.cell, 143.5);
    EXPECT_EQ(big.cellRect(0, 0), QRectF(12, 12, 143.5, 143.5));
    EXPECT_EQ(big.cellRect(4, 5).topLeft(), QPointF(12 + 151.5 * 5, 12 + 151.5 * 4));
    EXPECT_EQ(big.divider, QRectF(925, 0, 1, 800));
    EXPECT_EQ(big.column, QRectF(926, 0, 374, 800));
    EXPECT_EQ(big.panel, QRectF(930, 0, 365, 800));
    EXPECT_EQ(big.indexAt({12 + 151.5 * 2 + 1, 12 + 151.5 + 1}), 8);
    EXPECT_EQ(big.indexAt({12 + 143.5 + 4, 20}), -1) << "between cells";
    EXPECT_NEAR(EditorGridLayout::compute({900, 550}).cell, 461.0 / 6, 1e-9);
    EXPECT_DOUBLE_EQ(EditorGridLayout::compute({738, 800}).cell, 50);
    EXPECT_DOUBLE_EQ(EditorGridLayout::compute({1300, 305}).cell, 50);
    EXPECT_DOUBLE_EQ(EditorGridLayout::compute({300, 200}).cell, 50) << "no negative sides";
}
