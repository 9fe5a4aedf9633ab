#include "support/DesktopFixture.h"
#include "support/TempHome.h"

#include "platform/AppCatalog.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

using namespace kestrune;

namespace {

struct ExecCase {
    const char* exec;
    QStringList files;
    std::optional<QStringList> expected;
};

TEST(DesktopExec, ArgumentsFollowTheQuotingAndFieldCodeRules)
{
    AppEntry e;
    e.name = "Recorder";
    e.icon = "rec-icon";
    e.path = "/apps/rec.desktop";
    const QList<ExecCase> cases = {
        {"prog", {"/a b"}, QStringList{"prog"}}, // no field code: nothing is added
        {"prog %f", {"/a b", "/c"}, QStringList{"prog", "/a b"}},
        {"prog %f", {}, QStringList{"prog"}},
        {"prog %F", {"/a b", "/c"}, QStringList{"prog", "/a b", "/c"}},
        {"prog %F", {"file:///x%20y"}, QStringList{"prog", "/x y"}},
        {"prog %U", {"file:///x%20y", "https://e.com/?q=1"}, QStringList{"prog", "file:///x%20y", "https://e.com/?q=1"}},
        {"prog %u", {"https://e.com/a;b"}, QStringList{"prog", "https://e.com/a;b"}},
        {"prog --url=%u", {"https://e.com"}, QStringList{"prog", "--url=https://e.com"}},
        {"prog %i %c %k", {}, QStringList{"prog", "--icon", "rec-icon", "Recorder", "/apps/rec.desktop"}},
        {"prog 100%% %d %D %n %N %v %m", {}, QStringList{"prog", "100%"}},
        {"\"/opt/my app/prog\" \"two words\" 'single $x' %U", {"u"},
            QStringList{"/opt/my app/prog", "two words", "single $x", "u"}},
        {"prog \"a \\\"quoted\\\" \\$HOME \\\\ \\`x\\`\"", {}, QStringList{"prog", "a \"quoted\" $HOME \\ `x`"}},
        {"prog a\\ b   c\td", {}, QStringList{"prog", "a b", "c", "d"}},
        {"prog ; rm -rf / | cat > x", {}, QStringList{"prog", ";", "rm", "-rf", "/", "|", "cat", ">", "x"}},
        {"prog \"unterminated", {}, std::nullopt},
        {"prog 'unterminated", {}, std::nullopt},
        {"   ", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        e.exec = c.exec;
        EXPECT_EQ(desktop_entry::execArguments(e, c.files), c.expected) << c.exec;
    }
}

TEST(DesktopExec, ValuesAndListsUnescape)
{
    EXPECT_EQ(desktop_entry::unescapeValue(R"(a\sb\nc\td\\e\"f)"), QString("a b\nc\td\\e\\\"f"));
    EXPECT_EQ(desktop_entry::splitList(R"(text/plain;a\;b;;inode/directory;)"),
        (QStringList{"text/plain", "a;b", "inode/directory"}));
    EXPECT_EQ(desktop_entry::execTakes("prog %F"), desktop_entry::ExecTakes::Many);
    EXPECT_EQ(desktop_entry::execTakes("prog %%u %u"), desktop_entry::ExecTakes::One);
    EXPECT_EQ(desktop_entry::execTakes("prog %%u"), desktop_entry::ExecTakes::Nothing);
}

class XdgCatalogTest : public ::testing::Test {
protected:
    test::TempHome home;
    test::DesktopFixture xdg;
    std::unique_ptr<AppCatalog> catalog = makeLinuxAppCatalog();
};

TEST_F(XdgCatalogTest, EntriesFollowPrecedenceAndVisibilityKeys)
{
    xdg.writeEntry(xdg.systemApps(), "editor.desktop", "Type=Application\nName=System Editor\nExec=sysedit %F");
    xdg.writeEntry(xdg.userApps(), "editor.desktop", "Type=Application\nName=My Editor\nName[de]=Mein Editor\nExec=myedit %F");
    xdg.writeEntry(xdg.systemApps(), "gone.desktop", "Type=Application\nName=Gone\nExec=gone");
    xdg.writeEntry(xdg.userApps(), "gone.desktop", "Type=Application\nName=Gone\nExec=gone\nHidden=true");
    xdg.writeEntry(xdg.systemApps(), "helper.desktop", "Type=Application\nName=Helper\nExec=helper\nNoDisplay=true");
    xdg.writeEntry(xdg.systemApps(), "missing.desktop", "Type=Application\nName=Missing\nExec=x\nTryExec=/nonexistent/prog");
    xdg.writeEntry(xdg.systemApps(), "present.desktop", "Type=Application\nName=Present\nExec=sh\nTryExec=sh");
    xdg.writeEntry(xdg.systemApps(), "link.desktop", "Type=Link\nName=Link\nURL=https://e.com");
    xdg.writeEntry(xdg.systemApps(), "vendor/tool.desktop",
        "Type=Application\nName = Tool \nExec=tool\nIcon=tool-icon\nCategories=Utility;Development;\n"
        "MimeType=text/x-c;\nStartupWMClass=ToolWin\nGenericName=Thing\n[Desktop Action new]\nName=Other\nExec=other");

    QStringList names;
    for (const auto& e : catalog->installed())
        names << e.name;
    EXPECT_EQ(names, (QStringList{"My Editor", "Present", "Tool"}));

    const auto tool = catalog->resolve("vendor-tool.desktop");
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->id, "vendor-tool.desktop");
    EXPECT_EQ(tool->exec, "tool");
    EXPECT_EQ(tool->icon, "tool-icon");
    EXPECT_EQ(tool->genericName, "Thing");
    EXPECT_EQ(tool->startupWMClass, "ToolWin");
    EXPECT_EQ(tool->categories, (QStringList{"Utility", "Development"}));
    EXPECT_EQ(tool->mimeTypes, QStringList{"text/x-c"});
    EXPECT_TRUE(catalog->resolve("Helper")) << "NoDisplay entries still launch";
    EXPECT_FALSE(catalog->resolve("Gone")) << "a hidden user entry masks the system one";
    EXPECT_FALSE(catalog->resolve("Missing"));
}

TEST_F(XdgCatalogTest, NamesFromAnotherHostResolve)
{
    xdg.writeEntry(xdg.userApps(), "org.example.Notes.desktop",
        "Type=Application\nName=Notes\nExec=env LANG=C /usr/bin/kt-notes-bin --new %U\nStartupWMClass=notes-win");
    xdg.writeEntry(xdg.userApps(), "files.desktop", "Type=Application\nName=Files\nExec=files %U\nMimeType=inode/directory;");
    xdg.writeEntry(xdg.userApps(), "web.desktop", "Type=Application\nName=Web\nExec=web %u\nCategories=Network;WebBrowser;");
    const QString outside = xdg.writeEntry(xdg.root(), "loose.desktop", "Type=Application\nName=Loose\nExec=loose");

    const QList<std::pair<QString, QString>> cases = {
        {"Notes", "org.example.Notes.desktop"},
        {"notes.app", "org.example.Notes.desktop"},
        {"NOTES.APP", "org.example.Notes.desktop"},
        {"/Applications/Notes.app", "org.example.Notes.desktop"},
        {"/Applications/Notes.app/", "org.example.Notes.desktop"},
        {"file:///Applications/Notes.app", "org.example.Notes.desktop"},
        {"org.example.Notes", "org.example.Notes.desktop"},
        {"com.apple.Notes", "org.example.Notes.desktop"},
        {"notes-win", "org.example.Notes.desktop"},
        {"kt-notes-bin", "org.example.Notes.desktop"},
        {xdg.userApps() + "/org.example.Notes.desktop", "org.example.Notes.desktop"},
        {outside, "loose.desktop"},
        {"Finder", "files.desktop"},
        {"/System/Library/CoreServices/Finder.app", "files.desktop"},
        {"Safari.app", "web.desktop"},
        {"com.apple.Safari", "web.desktop"},
        {"  Files  ", "files.desktop"},
    };
    for (const auto& [text, id] : cases) {
        const auto e = catalog->resolve(text);
        ASSERT_TRUE(e) << text.toStdString();
        EXPECT_EQ(e->id, id) << text.toStdString();
    }
    for (const char* unknown : {"Nothing Here", "", ".app", "/Applications/Other.app", "rm -rf ~", "env"})
        EXPECT_FALSE(catalog->resolve(unknown)) << unknown;
    EXPECT_EQ(catalog->resolve(outside)->name, "Loose");
}

TEST_F(XdgCatalogTest, DefaultHandlersComeFromMimeappsThenDeclarations)
{
    xdg.writeEntry(xdg.systemApps(), "a-files.desktop", "Type=Application\nName=A Files\nExec=a %U\nMimeType=inode/directory;");
    xdg.writeEntry(xdg.systemApps(), "b-files.desktop", "Type=Application\nName=B Files\nExec=b %U\nMimeType=inode/directory;");
    xdg.writeEntry(xdg.systemApps(), "browser-a.desktop", "Type=Application\nName=Browser A\nExec=ba %u\nCategories=WebBrowser;");
    xdg.writeEntry(xdg.systemApps(), "browser-b.desktop",
        "Type=Application\nName=Browser B\nExec=bb %u\nMimeType=text/html;x-scheme-handler/https;");
    EXPECT_EQ(catalog->fileManager()->id, "a-files.desktop");
    EXPECT_EQ(catalog->webBrowser()->id, "browser-a.desktop") << "the WebBrowser category before mere declarations";

    // A system-wide default, then the user's own, which wins; a missing id is passed over.
    test::writeFile(xdg.systemApps() + "/mimeapps.list",
        "[Default Applications]\ninode/directory=b-files.desktop\ntext/html=browser-b.desktop\n");
    EXPECT_EQ(catalog->fileManager()->id, "b-files.desktop");
    EXPECT_EQ(catalog->webBrowser()->id, "browser-b.desktop");
    xdg.setDefault("inode/directory", "gone.desktop;a-files.desktop");
    EXPECT_EQ(catalog->fileManager()->id, "a-files.desktop");
    xdg.setDefault("x-scheme-handler/https", "browser-a.desktop");
    EXPECT_EQ(catalog->webBrowser()->id, "browser-a.desktop");
    EXPECT_EQ(catalog->defaultFor("text/html")->id, "browser-b.desktop");
    EXPECT_FALSE(catalog->defaultFor("application/x-nothing"));
}

TEST_F(XdgCatalogTest, LaunchBuildsTheArgumentListWithoutAShell)
{
    xdg.writeRecorderEntry("rec.desktop", "Rec", "--tag \"two words\" '$(touch pwned)' %F");
    const auto rec = catalog->resolve("Rec");
    ASSERT_TRUE(rec);
    QString error;
    ASSERT_TRUE(catalog->launch(*rec, {"/tmp/a b;c", "file:///tmp/x%20y"}, &error)) << error.toStdString();
    const auto got = xdg.waitForRecords(1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0], (QStringList{"--tag", "two words", "$(touch pwned)", "/tmp/a b;c", "/tmp/x y"}));
    EXPECT_FALSE(QFile::exists(QDir::currentPath() + "/pwned"));
}

TEST_F(XdgCatalogTest, OneFileEntriesStartOncePerFile)
{
    xdg.writeRecorderEntry("one.desktop", "One", "%u");
    const auto one = catalog->resolve("One");
    ASSERT_TRUE(one);
    ASSERT_TRUE(catalog->launch(*one, {"https://a.example/", "https://b.example/"}));
    auto got = xdg.waitForRecords(2);
    ASSERT_EQ(got.size(), 2);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got[0], QStringList{"https://a.example/"});
    EXPECT_EQ(got[1], QStringList{"https://b.example/"});
}

TEST_F(XdgCatalogTest, LaunchFailuresSayWhy)
{
    xdg.writeEntry(xdg.userApps(), "ghost.desktop", "Type=Application\nName=Ghost\nExec=kt-no-such-program-anywhere %U");
    xdg.writeEntry(xdg.userApps(), "broken.desktop", "Type=Application\nName=Broken\nExec=\"unterminated");
    QString error;
    EXPECT_FALSE(catalog->launch(*catalog->resolve("Ghost"), {}, &error));
    EXPECT_TRUE(error.contains("Ghost")) << error.toStdString();
    error.clear();
    EXPECT_FALSE(catalog->launch(*catalog->resolve("Broken"), {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(XdgCatalogTest, RunningApplicationsAreFoundInProc)
{
    // A program of its own name (a link to sleep) started as a real child.
    const QString bin = xdg.root() + "/bin/kt-sleeper-app";
    ASSERT_TRUE(QFile::link("/bin/sleep", bin));
    xdg.writeEntry(xdg.userApps(), "sleeper.desktop", "Type=Application\nName=Sleeper\nExec=" + bin + " %U");
    EXPECT_TRUE(std::none_of(catalog->running().begin(), catalog->running().end(),
        [](const RunningApp& a) { return a.entryId == "sleeper.desktop"; }));

    QProcess child;
    child.start(bin, {"30"});
    ASSERT_TRUE(child.waitForStarted());
    const int64_t pid = child.processId();
    QList<RunningApp> found;
    for (int i = 0; i < 100 && found.isEmpty(); ++i) {
        for (const auto& a : catalog->running())
            if (a.entryId == "sleeper.desktop")
                found << a;
        if (found.isEmpty())
            QThread::msleep(10);
    }
    child.kill();
    child.waitForFinished();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].pid, pid);
    EXPECT_EQ(found[0].name, "Sleeper");
    EXPECT_EQ(found[0].processName, "kt-sleeper-app");
}

} // namespace
