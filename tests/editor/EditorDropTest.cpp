// Drafting from dropped addresses, files and applications, the picture of a
// dropped application, and the application list.
#include "EditorFixture.h"

#include "support/FakeAppCatalog.h"

#include <QThreadPool>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// The desktop entry of an application with a real icon file.
AppEntry editorEntry(const QString& folder)
{
    const QString icon = folder + "/editor-icon.png";
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(QColor(30, 144, 255));
    for (int i = 0; i < 64; ++i)
        image.setPixelColor(i, i, Qt::white);
    image.save(icon);
    AppEntry e;
    e.id = "org.example.Editor.desktop";
    e.name = "Text Editor";
    e.path = folder + "/org.example.Editor.desktop";
    e.icon = icon;
    writeFile(e.path, "[Desktop Entry]\nType=Application\nName=Text Editor\nExec=true\n");
    return e;
}

void settle()
{
    // The order matters: workers finish first, then the events they posted to this thread are
    // delivered. The other way round, a result could still be waiting in the queue.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

} // namespace

TEST_F(EditorTest, DroppedAddressesAndDocumentsDraftATriggerPad)
{
    // The PAD starts with an emoji and a target application so that their empty values after the
    // drop show the drop cleared them.
    ButtonConfig mail = padAt(4, "sys://monitor/cpu", "Mail");
    mail.emoji = "✉️";
    mail.targetApp = "Mail.app";
    openWith({mail});
    model->fileURLDropped(QUrl("https://docs.example.org/guide?x=1"), stored(4));
    EXPECT_EQ(model->selectedButtonId(), "btn_4");
    EXPECT_EQ(model->draftConfig()->label, "docs.example.org");
    EXPECT_EQ(model->draftConfig()->actionURL, "https://docs.example.org/guide?x=1");
    EXPECT_EQ(model->draftConfig()->emoji, "");
    EXPECT_EQ(model->draftConfig()->targetApp, "");
    EXPECT_EQ(model->initialConfig(), stored(4));
    EXPECT_EQ(model->selectedPanelMode(), "TRIGGER");
    EXPECT_TRUE(model->hasUnsavedChanges());
    EXPECT_EQ(store->statusMessage(), "📝 [Mail] - Drafted file (docs.example.org). Click Apply to save & sync.");

    // On the same PAD a new drop replaces the draft without asking.
    model->fileURLDropped(QUrl("http:///nowhere"), stored(4));
    EXPECT_EQ(model->draftConfig()->label, "Web Link");
    // A local file is stored as a plain path, not a file URL, and its label loses just the last
    // suffix: Report.v2.pdf becomes Report.v2.
    model->fileURLDropped(QUrl::fromLocalFile("/home/u/Report.v2.pdf"), stored(4));
    EXPECT_EQ(model->draftConfig()->label, "Report.v2");
    EXPECT_EQ(model->draftConfig()->actionURL, "/home/u/Report.v2.pdf");
    EXPECT_FALSE(model->showUnsavedChangesAlert());
}

TEST_F(EditorTest, ADropOnAnotherPadGoesThroughTheGuard)
{
    openWith({padAt(0, "", "A"), padAt(1, "", "B")});
    // This unsaved edit on the first PAD is what brings up the guard when the drop lands on the
    // second.
    edit(0, [](ButtonConfig& d) { d.label = "Edited"; });
    model->fileURLDropped(QUrl("https://b.example"), stored(1));
    ASSERT_TRUE(model->showUnsavedChangesAlert());
    EXPECT_EQ(model->selectedButtonId(), "btn_0");
    // The drop was held back, not lost: after saving the first PAD, the model selects the second
    // and drafts the address there.
    model->saveAndContinue();
    EXPECT_EQ(stored(0).label, "Edited");
    EXPECT_EQ(model->selectedButtonId(), "btn_1");
    EXPECT_EQ(model->draftConfig()->actionURL, "https://b.example");
}

TEST_F(EditorTest, ADroppedApplicationBringsItsIconToThatDraftOnly)
{
    FakeAppCatalog apps;
    // Has to be set before openWith, which copies the pointer into the model's options.
    catalog = &apps;
    const AppEntry entry = editorEntry(home.root());
    apps.setInstalled({entry});
    openWith({padAt(2, "", "Old"), padAt(3, "", "Other")});

    model->fileURLDropped(QUrl::fromLocalFile(entry.path), stored(2));
    EXPECT_EQ(model->draftConfig()->label, "Text Editor");
    EXPECT_EQ(model->draftConfig()->targetApp, "org.example.Editor.desktop");
    EXPECT_EQ(model->draftConfig()->actionURL, entry.path);
    // Label, application and path are drafted at once, but the icon arrives later, so the test
    // waits for its status line.
    ASSERT_TRUE(waitFor([&] { return store->statusMessage().startsWith("🎨"); }, 10000));
    // PAD id, the _base_ mark and the clock's milliseconds make the name; stepping the clock by 7
    // below therefore gives names ending in 007 and 014.
    const QString name = "btn_2_base_1700000000000.png";
    EXPECT_EQ(store->statusMessage(), "🎨 Icon extracted and applied (" + name + ")");
    EXPECT_EQ(model->draftConfig()->iconPath, "uploads/icons/" + name);
    EXPECT_EQ(identify(icons() + "/" + name), "256x256 srgba");

    // Saved, the picture is the face's base.
    ASSERT_TRUE(model->savePadDraft());
    EXPECT_EQ(faces.back().picture.size(), QSize(256, 256));
    EXPECT_EQ(stored(2).targetApp, "org.example.Editor.desktop") << "kept by the save";

    // A draft gone before the icon arrives leaves no picture behind.
    clockMs += 7;
    model->fileURLDropped(QUrl::fromLocalFile(entry.path), stored(3));
    model->revertPadDraft();
    // Without this wait the check below could pass merely because the extraction had not finished
    // yet.
    settle();
    EXPECT_FALSE(QFile::exists(icons() + "/btn_3_base_1700000000007.png"));
    EXPECT_FALSE(model->draftConfig());

    // Discarded after it arrived: it goes with the draft.
    clockMs += 7;
    model->fileURLDropped(QUrl::fromLocalFile(entry.path), stored(3));
    // Here the wait comes before the revert, so the file exists and the revert itself has to
    // delete it.
    settle();
    ASSERT_TRUE(QFile::exists(icons() + "/btn_3_base_1700000000014.png"));
    model->revertPadDraft();
    EXPECT_FALSE(QFile::exists(icons() + "/btn_3_base_1700000000014.png"));
}

namespace {
// A catalog that returns whatever the test puts in its two public fields and finds nothing for the
// other lookups. Changing the fields between scans shows whether the model asked again.
class ListCatalog final : public AppCatalog {
public:
    QList<AppEntry> entries;
    std::optional<AppEntry> manager;
    QList<AppEntry> installed() override { return entries; }
    std::optional<AppEntry> resolve(const QString&) override { return std::nullopt; }
    std::optional<AppEntry> defaultFor(const QString&) override { return std::nullopt; }
    std::optional<AppEntry> fileManager() override { return manager; }
    std::optional<AppEntry> webBrowser() override { return std::nullopt; }
    QList<RunningApp> running() override { return {}; }
    bool launch(const AppEntry&, const QStringList&, QString*) override { return false; }
};
AppEntry app(const QString& name, const QString& path)
{
    AppEntry e;
    e.name = name;
    e.path = path;
    return e;
}
} // namespace

TEST_F(EditorTest, ApplicationListIsSortedWithoutCaseAndKeepsEqualNamesInOrder)
{
    ListCatalog apps;
    // The file manager is also among the entries under the same path. It is listed once, as
    // Finder, so six inputs give five items.
    apps.manager = app("Files", "/a/nautilus.desktop");
    apps.entries = {app("beta", "/a/b.desktop"), app("alpha", "/a/a1.desktop"), app("Files", "/a/nautilus.desktop"),
                    app("Alpha", "/a/a2.desktop"), app("Zed", "/a/z.desktop")};
    QStringList order;
    for (const AppDrawerItem& item : EditorModel::scanApplications(apps))
        order << item.name + " " + item.path;
    EXPECT_EQ(order, (QStringList {"alpha /a/a1.desktop", "Alpha /a/a2.desktop", "beta /a/b.desktop",
                                   "Finder /a/nautilus.desktop", "Zed /a/z.desktop"}));

    // Opening the drawer scans once per process.
    EditorModel::clearApplicationCacheForTesting();
    // The cache is shared by the whole process, so it is emptied before this catalog is opened;
    // items from an earlier scan could otherwise be shown instead.
    catalog = &apps;
    openWith({});
    model->setShowAppDrawer(true);
    ASSERT_TRUE(waitFor([&] { return model->appDrawerItems().size() == 5; }, 10000));
    EXPECT_EQ(EditorModel::cachedApplications().size(), 5);
    // With the source now empty, five items after reopening can come from the cache alone.
    apps.entries.clear();
    model->setShowAppDrawer(false);
    model->setShowAppDrawer(true);
    EXPECT_EQ(model->appDrawerItems().size(), 5);
    // Cleared again so that later tests do not see these made-up applications.
    EditorModel::clearApplicationCacheForTesting();
}
