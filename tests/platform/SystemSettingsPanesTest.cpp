// The System Settings addresses as this desktop honours them, and the login
// item as an XDG autostart entry in a temporary XDG_CONFIG_HOME.
#include "support/TempHome.h"

#include "platform/AppCatalog.h"
#include "platform/LoginItem.h"
#include "platform/SystemSettingsPanes.h"
#include "platform/UrlOpener.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <gtest/gtest.h>
#include <mutex>

#include "support/Wait.h"

using namespace kestrune;

namespace {

// Stands in for the desktop's URL opener: each call is recorded and gets the same fixed answer, so
// a test chooses between success and refusal without starting a real program. The mutex guards the
// list for calls from another thread.
class RecordingOpener final : public UrlOpener {
public:
    explicit RecordingOpener(bool answer)
        : answer_(answer)
    {
    }
    bool open(const QUrl& url) override
    {
        std::lock_guard lock(m_);
        opened_ << url;
        return answer_;
    }
    QList<QUrl> opened()
    {
        // Returns a copy made under the lock, so the caller can go through it while further calls
        // are recorded.
        std::lock_guard lock(m_);
        return opened_;
    }

private:
    bool answer_;
    std::mutex m_;
    QList<QUrl> opened_;
};

// Puts an opener in place for the life of the object; returns it for looking.
struct OpenerScope {
    RecordingOpener* opener;
    explicit OpenerScope(bool answer)
    {
        auto o = std::make_unique<RecordingOpener>(answer);
        // The plain pointer has to be taken before the move, since the unique_ptr is empty
        // afterwards. Ownership passes to UrlOpener, so this pointer is only for looking and must
        // not be deleted or used once the scope has ended.
        opener = o.get();
        UrlOpener::setShared(std::move(o));
    }
    ~OpenerScope() { UrlOpener::setShared(nullptr); }
};

// An environment variable set for the life of the object.
struct EnvScope {
    QByteArray name, old;
    // Tells an unset variable from one set to an empty value; qgetenv gives an empty array for
    // both. Both members are filled in the initialiser list, before the constructor body
    // overwrites the variable.
    bool had;
    EnvScope(const char* n, const QByteArray& value)
        : name(n)
        , old(qgetenv(n))
        , had(qEnvironmentVariableIsSet(n))
    {
        qputenv(n, value);
    }
    ~EnvScope()
    {
        if (had)
            qputenv(name.constData(), old);
        else
            qunsetenv(name.constData());
    }
};

// A stand-in settings program that writes its arguments, a line each, next to itself.
void placeProgram(const QString& folder, const QString& name)
{
    const QString path = folder + "/" + name;
    // The shell opens the .args file for the redirection before the loop writes to it, so a reader
    // can briefly find it empty. The script uses shell built-ins only and names its interpreter by
    // full path, so it also runs when PATH holds nothing but the test's own folder.
    test::writeFile(path, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$0.args\"\n");
    // The execute bit is added to the permissions the file already has; without it the script
    // could not be started as a program.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

} // namespace

TEST(SettingsPanes, AddressesNameTheirPanes)
{
    // Three outcomes are kept apart: a known pane, "other" for an address with the settings scheme
    // but no pane known here (even with nothing after the colon), and nullopt for text without
    // that scheme. The mixed-case and space-padded rows show that letter case and surrounding
    // blanks do not matter.
    const QList<std::pair<QString, std::optional<SettingsPane>>> cases = {
        {accessibilityPaneAddress, SettingsPane::accessibility},
        {automationPaneAddress, SettingsPane::automation},
        {screenRecordingPaneAddress, SettingsPane::screenRecording},
        {loginItemsPaneAddress, SettingsPane::loginItems},
        {keyboardShortcutsPaneAddress, SettingsPane::keyboardShortcuts},
        {"x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_LocalNetwork",
         SettingsPane::localNetwork},
        {"x-apple.systempreferences:com.apple.preference.security?Privacy_LocalNetwork", SettingsPane::localNetwork},
        {"X-Apple.SystemPreferences:com.apple.preference.security?privacy_accessibility", SettingsPane::accessibility},
        {"  x-apple.systempreferences:com.apple.preference.keyboard  ", SettingsPane::keyboardShortcuts},
        {"x-apple.systempreferences:com.apple.preference.displays", SettingsPane::other},
        {"x-apple.systempreferences:", SettingsPane::other},
        {"https://example.org/?Privacy_Accessibility", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [address, pane] : cases)
        EXPECT_EQ(settingsPaneFor(address), pane) << address.toStdString();
}

// The desktop name only changes the order of the candidates, not which ones there are: with no
// name the list has eight programs, and for KDE it still has eight, with the two KDE ones moved to
// the front. "ubuntu:GNOME" shows that the value is a colon-separated list, in which a later part
// can match too.
TEST(SettingsPanes, KeyboardProgramsOfTheRunningDesktopComeFirst)
{
    const auto names = [](const QList<SettingsProgram>& list) {
        QStringList out;
        for (const SettingsProgram& p : list)
            out << p.program;
        return out;
    };
    const QStringList plain = names(keyboardSettingsPrograms({}));
    EXPECT_EQ(plain.first(), "gnome-control-center");
    EXPECT_EQ(plain.size(), 8);
    EXPECT_EQ(names(keyboardSettingsPrograms("XFCE")).first(), "xfce4-keyboard-settings");
    EXPECT_EQ(names(keyboardSettingsPrograms("ubuntu:GNOME")).first(), "gnome-control-center");
    const QStringList kde = names(keyboardSettingsPrograms("KDE"));
    EXPECT_EQ(kde.mid(0, 2), (QStringList {"systemsettings", "systemsettings5"}));
    EXPECT_EQ(kde.size(), 8) << "every program once";
    // Compares the whole entry, so the argument that leads to the keyboard page is checked along
    // with the program name.
    EXPECT_EQ(keyboardSettingsPrograms("X-Cinnamon").first(),
              (SettingsProgram {"cinnamon-settings", {"keyboard"}}));
}

TEST(SettingsPanes, PrivacyPanesExplainAndNeverReachTheUrlHandler)
{
    // The opener would answer yes, so a pane that reached it would not go unnoticed: its address
    // would be in the recorded list, which has to be empty after the loop.
    OpenerScope opener(true);
    auto panes = makeLinuxSystemSettingsPanes();
    // The last two addresses are an unknown pane and one that is no settings address at all. They
    // too have to give a titled notice rather than fail silently or be passed on as a URL.
    for (const char* address : {accessibilityPaneAddress, automationPaneAddress, screenRecordingPaneAddress,
                                "x-apple.systempreferences:com.apple.preference.security?Privacy_LocalNetwork",
                                "x-apple.systempreferences:com.apple.preference.displays", "https://example.org/"}) {
        const PaneOpening o = panes->open(address);
        EXPECT_FALSE(o.opened) << address;
        EXPECT_TRUE(o.hasNotice()) << address;
        EXPECT_FALSE(o.noticeTitle.isEmpty()) << address;
    }
    EXPECT_TRUE(opener.opener->opened().isEmpty());
    EXPECT_EQ(panes->open(accessibilityPaneAddress).noticeTitle, "Accessibility");
    EXPECT_TRUE(panes->open(automationPaneAddress).notice.contains("kestrune_script_interpreter_path"));
    EXPECT_TRUE(panes->open(screenRecordingPaneAddress).notice.contains("PulseAudio"));
}

TEST(SettingsPanes, LoginItemsOpenTheAutostartFolder)
{
    test::TempHome home;
    {
        // The inner block ends this opener's scope before the refusing one is installed, so the
        // two never overlap.
        OpenerScope opener(true);
        const PaneOpening o = openSystemSettingsLoginItems();
        EXPECT_TRUE(o.opened);
        EXPECT_FALSE(o.hasNotice());
        // An ASSERT, because the next check reads element 0, which is out of range in an empty
        // list.
        ASSERT_EQ(opener.opener->opened().size(), 1);
        EXPECT_EQ(opener.opener->opened()[0], QUrl::fromLocalFile(home.configHome() + "/autostart"));
        EXPECT_TRUE(QFileInfo(home.configHome() + "/autostart").isDir()) << "made so there is something to show";
    }
    // The same call with an opener that says no: the refusal has to come back as "not opened" with
    // a titled notice, so the user still learns something.
    OpenerScope refusing(false);
    const PaneOpening o = openSystemSettingsLoginItems();
    EXPECT_FALSE(o.opened);
    EXPECT_EQ(o.noticeTitle, "Login Items");
}

TEST(SettingsPanes, KeyboardShortcutsStartTheDesktopsProgramWithAnArgumentList)
{
    test::TempHome home;
    const QString bin = home.root() + "/bin";
    QDir().mkpath(bin);
    // PATH is replaced, not extended, so settings programs installed on the test machine cannot be
    // found and the first attempt has nothing to start.
    EnvScope path("PATH", bin.toUtf8());
    EnvScope desktop("XDG_CURRENT_DESKTOP", "X-Cinnamon");
    auto panes = makeLinuxSystemSettingsPanes();

    PaneOpening o = panes->open(keyboardShortcutsPaneAddress);
    EXPECT_FALSE(o.opened) << "nothing on PATH";
    EXPECT_EQ(o.noticeTitle, "Keyboard Shortcuts");

    // Both programs are now present, so the choice depends on XDG_CURRENT_DESKTOP alone. The same
    // panes object is used again, which shows that programs are looked up at each opening and not
    // once when it is made.
    placeProgram(bin, "gnome-control-center");
    placeProgram(bin, "cinnamon-settings");
    o = panes->open(keyboardShortcutsPaneAddress);
    EXPECT_TRUE(o.opened);
    EXPECT_FALSE(o.hasNotice());
    // Waits in two steps, first for the file and then for its text, since the script creates the
    // file before it has written the argument. The single line "keyboard" shows that exactly one
    // argument was passed.
    ASSERT_TRUE(test::waitFor([&] { return QFile::exists(bin + "/cinnamon-settings.args"); }, 5000));
    ASSERT_TRUE(test::waitFor([&] { return test::readFile(bin + "/cinnamon-settings.args") == "keyboard\n"; }, 5000));
    EXPECT_FALSE(QFile::exists(bin + "/gnome-control-center.args")) << "the running desktop's own program";
}

// A round trip: the path is written as an Exec line, parsed back and split into arguments, and has
// to come out as one argument equal to the original. The third path holds the characters that are
// special inside a quoted Exec value, and a percent sign, which would otherwise start a field
// code; the second and fourth hold spaces.
TEST(LoginItemEntry, TheExecLineGivesBackThePathExactly)
{
    test::TempHome home;
    for (const QString& program : {QString("/usr/bin/kestrune"), QString("/opt/My Apps/kestrune"),
                                  QString("/tmp/a\"b$c`d\\e%f/kestrune"), QString("/tmp/ünï cödé/kestrune")}) {
        const QString file = home.root() + "/entry.desktop";
        ASSERT_TRUE(test::writeFile(file, autostartEntryText(program).toUtf8()));
        const auto entry = desktop_entry::parseFile(file, "entry.desktop");
        ASSERT_TRUE(entry) << program.toStdString();
        EXPECT_EQ(entry->name, "KESTRUNE");
        EXPECT_EQ(desktop_entry::execArguments(*entry, {}), QStringList {program}) << program.toStdString();
    }
    // Empty text is the refusal. Written as it stands, this path would put a second Exec line into
    // the entry.
    EXPECT_TRUE(autostartEntryText("/tmp/a\nExec=/bin/evil").isEmpty()) << "a line break would add a key";
    EXPECT_TRUE(autostartEntryText({}).isEmpty());
}

TEST(LoginItemEntry, OnlyAnEntryTheSessionWouldStartCountsAsEnabled)
{
    test::TempHome home;
    auto item = makeXdgAutostartLoginItem();
    EXPECT_EQ(item->status(), LoginItemStatus::notRegistered);
    QString error;
    ASSERT_TRUE(item->registerMainApp(&error)) << error.toStdString();
    EXPECT_EQ(item->status(), LoginItemStatus::enabled);
    EXPECT_EQ(LoginItemService::entryPath(), home.configHome() + "/autostart/kestrune.desktop");

    // The entry as registration wrote it is the base for the edits below. Appending "Hidden=true"
    // relies on this text ending with a line break, and the replacement works on a copy so that
    // the base stays unchanged for the last row.
    const QByteArray written = test::readFile(LoginItemService::entryPath());
    // A file being there is not enough. The entry must parse, be neither hidden nor switched off,
    // and name a program that exists; a bare "sh" counts, as it is found on PATH. The last row
    // puts the first text back and has to read as enabled again.
    const QList<std::pair<QByteArray, LoginItemStatus>> edits = {
        {written + "Hidden=true\n", LoginItemStatus::notRegistered},
        {QByteArray(written).replace("X-GNOME-Autostart-enabled=true", "X-GNOME-Autostart-enabled=false"),
         LoginItemStatus::notRegistered},
        {autostartEntryText(home.root() + "/gone/kestrune").toUtf8(), LoginItemStatus::notRegistered},
        {"[Desktop Entry]\nType=Application\nName=KESTRUNE\nExec=sh\n", LoginItemStatus::enabled},
        {"not a desktop file", LoginItemStatus::notRegistered},
        {written, LoginItemStatus::enabled},
    };
    for (const auto& [text, status] : edits) {
        // One item object serves all rows, so its status has to be read from the file each time
        // and cannot be a remembered value.
        ASSERT_TRUE(test::writeFile(LoginItemService::entryPath(), text));
        EXPECT_EQ(item->status(), status) << text.constData();
    }
}

TEST(LoginItemEntry, RegisteringWritesAValidEntryAndUnregisteringKeepsTheUsersOthers)
{
    test::TempHome home;
    const QString folder = home.configHome() + "/autostart";
    // Two entries of the user's own lie in the folder beforehand. One has a name that begins like
    // the application's, so removal by a name pattern would be caught.
    ASSERT_TRUE(test::writeFile(folder + "/kestrune-helper.desktop", "[Desktop Entry]\nType=Application\nName=Kestrune "
                                                                      "Helper\nExec=true\n"));
    ASSERT_TRUE(test::writeFile(folder + "/notes.desktop", "[Desktop Entry]\nType=Application\nName=Notes\nExec=true\n"));
    auto item = makeXdgAutostartLoginItem();
    QString error;
    ASSERT_TRUE(item->registerMainApp(&error));

    QProcess validate;
    validate.start("desktop-file-validate", {LoginItemService::entryPath()});
    // A program that cannot be started is taken as not installed, and the test is skipped rather
    // than failed.
    if (!validate.waitForStarted(5000))
        GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) is not installed";
    ASSERT_TRUE(validate.waitForFinished(10000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().constData()
                                      << validate.readAllStandardError().constData();
    // Reading the output empties it, but the message of the exit code check is evaluated only when
    // that check fails, so after a success the output is still here to look at.
    EXPECT_TRUE(validate.readAllStandardOutput().trimmed().isEmpty()) << "not even a hint";
    ASSERT_TRUE(item->registerMainApp(&error)) << "registering again rewrites the entry";

    ASSERT_TRUE(item->unregisterMainApp(&error));
    EXPECT_FALSE(QFile::exists(LoginItemService::entryPath()));
    EXPECT_TRUE(QFile::exists(folder + "/kestrune-helper.desktop")) << "its name holds the word, yet it is the user's";
    EXPECT_TRUE(QFile::exists(folder + "/notes.desktop"));
    EXPECT_TRUE(item->unregisterMainApp(&error)) << "nothing left to remove is no failure";
}

TEST(LoginItemEntry, AFolderThatCannotBeWrittenIsReported)
{
    test::TempHome home;
    // A plain file takes the folder's name, so the folder can't be created. Unlike removed write
    // permission, this also stops a test run as root.
    ASSERT_TRUE(test::writeFile(home.configHome() + "/autostart", "a file where the folder belongs"));
    auto item = makeXdgAutostartLoginItem();
    QString error;
    EXPECT_FALSE(item->registerMainApp(&error));
    EXPECT_TRUE(error.contains("autostart")) << error.toStdString();
    EXPECT_EQ(item->status(), LoginItemStatus::notRegistered);
}
