// Saving, swapping and pasting on a real store with real files: the auto
// icon, the files that follow a PAD, a failed write that changes nothing,
// paths that would leave the data folder, and undo of each, after which a
// remote's press runs the restored action.
#include "EditorFixture.h"
#include "support/ImageBombs.h"

#include <QBuffer>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// The press carries "x" as its address, so an action recorded with the PAD's own address must have
// come from the store and not from the message.
QJsonObject press(const QString& id) { return {{"type", "trigger"}, {"buttonId", id}, {"targetUrl", "x"}}; }

ButtonConfig withFill(ButtonConfig b, const QString& fill)
{
    b.fillColor = fill;
    return b;
}

} // namespace

TEST_F(EditorTest, SavingDrawsTheAutoIconOnlyWhenTheFaceChanged)
{
    // The fill is green and the picture blue, so the centre pixel of the saved icon tells which of
    // them covers the face.
    ButtonConfig a = withFill(padAt(3, "https://a.example", "A"), "#00FF00");
    a.iconPath = "uploads/icons/mine.png";
    openWith({a});
    png(at("uploads/icons/mine.png"), Qt::blue, 64);
    edit(3, [](ButtonConfig& d) { d.label = "B"; });
    ASSERT_TRUE(model->savePadDraft());
    const QString first = "uploads/icons/btn_3_auto_1700000000000.png";
    EXPECT_EQ(stored(3).iconPath, first);
    EXPECT_EQ(identify(at(first)), "256x256 srgba");
    EXPECT_EQ(QImage(at(first)).pixelColor(128, 128), QColor(0, 0, 255)) << "the picture fills the face";
    EXPECT_EQ(faces.back().picture.size(), QSize(64, 64));
    EXPECT_EQ(model->draftConfig(), stored(3));
    EXPECT_EQ(toasts, QStringList {"ASSIGN SAVED"});
    EXPECT_EQ(cacheLoads, 1);

    // Only the action changed: no new face.
    clockMs += 5;
    // The clock has moved by 5, so a redrawn icon would carry a new name; the unchanged path shows
    // the old file is still in use.
    edit(3, [](ButtonConfig& d) { d.actionURL = "https://b.example"; });
    ASSERT_TRUE(model->savePadDraft());
    EXPECT_EQ(faces.size(), 1);
    EXPECT_EQ(stored(3).iconPath, first);

    // An emoji takes the picture's place: a new face under the new time; the old one goes.
    clockMs += 5;
    // The spaces around the emoji are trimmed before it is stored. The clock stands at 10 by now,
    // after two steps of 5, hence the new file name.
    edit(3, [](ButtonConfig& d) { d.emoji = " 🎯 "; });
    ASSERT_TRUE(model->savePadDraft());
    EXPECT_EQ(stored(3).emoji, "🎯");
    EXPECT_EQ(stored(3).iconPath, "uploads/icons/btn_3_auto_1700000000010.png");
    EXPECT_TRUE(faces.back().picture.isNull());
    EXPECT_EQ(iconFiles(), (QStringList {"btn_3_auto_1700000000010.png", "mine.png"}));

    // Nothing left to draw: no icon at all.
    edit(3, [](ButtonConfig& d) { d.emoji = "  "; });
    // Spaces count as no emoji, and a generated icon is no source picture for the next one. With
    // neither, label and fill alone do not earn an icon.
    ASSERT_TRUE(model->savePadDraft());
    EXPECT_EQ(stored(3).iconPath, "");
    EXPECT_EQ(iconFiles(), QStringList {"mine.png"});

    // A trackpad PAD is drawn as "TRACK PAD"; its label stays.
    edit(3, [](ButtonConfig& d) {
        // The save expands this short address to the default trackpad address, which the last
        // check compares.
        d.actionURL = "sys://trackpad";
        d.label = "PAD 4";
    });
    ASSERT_TRUE(model->savePadDraft());
    EXPECT_EQ(faces.back().label, "TRACK PAD");
    EXPECT_TRUE(faces.back().isTrackpad);
    EXPECT_EQ(stored(3).label, "PAD 4");
    EXPECT_EQ(stored(3).actionURL, EditorRules::defaultTrackpadURL);
}

TEST_F(EditorTest, APictureIsDrawnIntoTheFaceAndAnEmojiReplacesIt)
{
    openWith({padAt(6, "https://a.example", "A")});
    png(at("uploads/icons/mine.png"), Qt::blue, 64);
    edit(6, [](ButtonConfig& d) { d.iconPath = "uploads/icons/mine.png"; });
    EXPECT_EQ(model->currentBaseCustomImagePath(), "uploads/icons/mine.png");
    ASSERT_TRUE(model->savePadDraft());
    ASSERT_FALSE(faces.empty());
    EXPECT_EQ(faces.back().picture.size(), QSize(64, 64));
    EXPECT_EQ(stored(6).iconPath, "uploads/icons/btn_6_auto_1700000000000.png");
    // The grid draws a generated icon from the PAD's newest base picture.
    png(at("uploads/icons/btn_6_base_1.png"), Qt::green, 40);
    // The stored icon is a generated one now, so selecting the PAD afresh resolves its picture to
    // the base file just written, not to mine.png.
    model->revertPadDraft();
    model->selectPad(stored(6));
    EXPECT_EQ(model->currentBaseCustomImagePath(), "uploads/icons/btn_6_base_1.png");

    // An emoji replaces the picture: the base goes with it.
    clockMs += 1;
    edit(6, [](ButtonConfig& d) { d.emoji = "⭐"; });
    ASSERT_TRUE(model->savePadDraft());
    EXPECT_FALSE(QFile::exists(at("uploads/icons/btn_6_base_1.png")));
    EXPECT_TRUE(faces.back().picture.isNull());
    EXPECT_EQ(stored(6).iconPath, "uploads/icons/btn_6_auto_1700000000001.png");
}

// A save draws the face on the main thread: the base picture is read at the
// size that covers the face, so a bomb among the icons costs little.
TEST_F(EditorTest, TheFacePictureIsReadAtTheSizeThatCoversTheFace)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize read;
    };
    auto pngOf = [](const QImage& image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    QImage wide(2048, 512, QImage::Format_RGB32);
    wide.fill(Qt::red);
    // Covering means both sides reach the 256 of the face: 2048 x 512 is halved to 1024 x 256, its
    // short side fitting exactly. 100 x 40 would have to grow, so it is read as it is.
    const Case cases[] = {
        {"bomb", solidPng(5600, 5600), QSize(256, 256)},
        {"wide, aspect kept", pngOf(wide), QSize(1024, 256)},
        {"small, never enlarged", pngOf(wide.copy(0, 0, 100, 40)), QSize(100, 40)},
    };
    openWith({padAt(6, "https://a.example", "A")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(at("uploads/icons/pic.png"), c.bytes));
        clockMs += 1;
        // The label alternates, B, A, B, so each round has a changed face to draw; without a new
        // drawing, the last recorded face would be the previous round's. The picture path is set
        // again because the save replaced it with the generated icon's.
        edit(6, [](ButtonConfig& d) {
            d.emoji.clear();
            d.label = d.label == "A" ? "B" : "A";
            d.iconPath = "uploads/icons/pic.png";
        });
        ASSERT_TRUE(model->savePadDraft());
        ASSERT_FALSE(faces.empty());
        EXPECT_EQ(faces.back().picture.size(), c.read);
    }
}

TEST_F(EditorTest, AFailedWriteChangesNoFileAndNoDraft)
{
    ButtonConfig desk = padAt(2, "sys://workspace/restore?id=btn_2", "Desk");
    desk.iconPath = "uploads/icons/btn_2_auto_5.png";
    openWith({desk});
    png(at("uploads/icons/btn_2_auto_5.png"));
    png(at("uploads/icons/btn_2_base_4.png"));
    writeFile(at("workspace_layout_btn_2.json"), "[]");
    const QStringList before = iconFiles();
    // A directory is about to stand where the file should go, so the write fails whatever the
    // permissions. The store keeps its records in memory and needs no file to go on.
    ASSERT_TRUE(QFile::remove(data() + "/config.json"));
    ASSERT_TRUE(QDir().mkpath(data() + "/config.json")); // stops root too

    // Another mode drops the layout, a cleared icon its base, a new label redraws.
    edit(2, [](ButtonConfig& d) {
        d.actionURL = "https://example.com";
        d.label = "Web";
        d.iconPath = "";
    });
    const ButtonConfig draft = *model->draftConfig();
    EXPECT_FALSE(model->savePadDraft());
    EXPECT_EQ(iconFiles(), before);
    EXPECT_EQ(readFile(at("workspace_layout_btn_2.json")), "[]");
    EXPECT_EQ(model->draftConfig(), draft);
    EXPECT_EQ(stored(2), desk) << "the store keeps what the file holds";
    EXPECT_EQ(undo.count(), 0);
    EXPECT_TRUE(toasts.isEmpty());
    // Names that start with a dot are hidden on Unix, so QDir::Hidden is needed to see a leftover
    // at all; without it the check would pass regardless.
    EXPECT_TRUE(QDir(data()).entryList({".import-*"}, QDir::Dirs | QDir::Hidden).isEmpty());

    // With the obstacle gone the same draft is saved without another edit, and now the layout and
    // the base picture are removed. Deleting them ahead of a successful write would leave the old
    // record without its files.
    QDir(data() + "/config.json").removeRecursively();
    ASSERT_TRUE(model->savePadDraft());
    EXPECT_FALSE(QFile::exists(at("workspace_layout_btn_2.json")));
    EXPECT_FALSE(QFile::exists(at("uploads/icons/btn_2_base_4.png")));
}

TEST_F(EditorTest, PathsLeavingTheDataFolderAreNeverTouched)
{
    ButtonConfig generated = padAt(0, "https://a.example", "A");
    // The name carries the _auto_ mark of a generated icon, so the name alone would not spare it;
    // the path leads out of the data folder.
    generated.iconPath = "../x_auto_.png";
    ButtonConfig picture = padAt(1, "https://b.example", "B");
    picture.iconPath = "../pic.png";
    picture.emoji = "⭐";
    openWith({generated, picture, padAt(2, "", "C")});
    const QString outside = QDir::cleanPath(data() + "/../x_auto_.png");
    const QByteArray bytes = png(outside);
    png(QDir::cleanPath(data() + "/../pic.png"));

    edit(0, [](ButtonConfig& d) { d.actionURL = "sys://monitor/cpu"; });
    ASSERT_TRUE(model->savePadDraft());
    EXPECT_EQ(readFile(outside), bytes) << "a monitor save removes a generated icon, but not this one";

    edit(1, [](ButtonConfig& d) { d.label = "Star"; });
    ASSERT_TRUE(model->savePadDraft());
    ASSERT_FALSE(faces.isEmpty());
    EXPECT_TRUE(faces.back().picture.isNull()) << "not read as a picture";

    // Copies the record built above, so the paste meets the outside path itself rather than the
    // icon path left by the save.
    model->copyPad(picture);
    model->pastePad(stored(2));
    EXPECT_EQ(iconFiles().filter("_base_"), QStringList {}) << "not copied in as a base picture";
    EXPECT_TRUE(faces.back().picture.isNull());
}

TEST_F(EditorTest, SwapMovesTheFilesOfBothPadsAndNoOthers)
{
    ButtonConfig three = padAt(3, "sys://workspace/restore?id=btn_3", "Three");
    three.iconPath = "uploads/icons/btn_3_auto_1700000000000.png";
    ButtonConfig five = padAt(5, "sys://workspace/restore?id=btn_5", "Five");
    // A bare name with no mark or time after the id has to be renamed too.
    five.iconPath = "uploads/icons/btn_5.png";
    ButtonConfig thirty = padAt(0, "", "Thirty", 2);
    // This name begins with the text btn_3, so matching on that prefix without a check of what
    // follows would drag this PAD's files along.
    thirty.iconPath = "uploads/icons/btn_30_auto_2.png";
    openWith({three, five, thirty});
    const QByteArray auto3 = png(at("uploads/icons/btn_3_auto_1700000000000.png"), Qt::red);
    const QByteArray base3 = png(at("uploads/icons/btn_3_base_1.png"), Qt::green);
    const QByteArray bare5 = png(at("uploads/icons/btn_5.png"), Qt::blue);
    const QByteArray auto30 = png(at("uploads/icons/btn_30_auto_2.png"), Qt::yellow);
    writeFile(at("workspace_layout_btn_3.json"), "[3]");
    writeFile(at("workspace_layout_btn_30.json"), "[30]");

    // Loading points every layout address at its own PAD; one made since may name another.
    three.actionURL = "sys://workspace/restore?id=btn_30";
    // Writing to the open store skips the correction made on loading, so the odd address survives
    // until the swap.
    store->setButton(3, three);
    model->selectPad(stored(5));
    ASSERT_TRUE(model->swapButtons("btn_3", "btn_5"));
    EXPECT_FALSE(model->selectedButtonId()) << "the selected PAD took part";
    EXPECT_EQ(stored(5).label, "Three");
    EXPECT_EQ(stored(5).iconPath, "uploads/icons/btn_5_auto_1700000000000.png");
    EXPECT_EQ(stored(5).actionURL, "sys://workspace/restore?id=btn_30") << "btn_30 is not btn_3";
    EXPECT_EQ(stored(3).label, "Five");
    EXPECT_EQ(stored(3).iconPath, "uploads/icons/btn_3.png");
    EXPECT_EQ(stored(3).actionURL, "sys://workspace/restore?id=btn_3");
    EXPECT_EQ(readFile(at("uploads/icons/btn_5_auto_1700000000000.png")), auto3);
    EXPECT_EQ(readFile(at("uploads/icons/btn_5_base_1.png")), base3);
    EXPECT_EQ(readFile(at("uploads/icons/btn_3.png")), bare5);
    EXPECT_EQ(readFile(at("uploads/icons/btn_30_auto_2.png")), auto30);
    EXPECT_EQ(iconFiles(), (QStringList {"btn_3.png", "btn_30_auto_2.png", "btn_5_auto_1700000000000.png",
                                         "btn_5_base_1.png"}));
    EXPECT_EQ(readFile(at("workspace_layout_btn_5.json")), "[3]");
    // Five had no layout file, so after the exchange btn_3 has none either; a copy left behind
    // would give it Three's.
    EXPECT_FALSE(QFile::exists(at("workspace_layout_btn_3.json")));
    EXPECT_EQ(readFile(at("workspace_layout_btn_30.json")), "[30]");
    EXPECT_EQ(onDisk("btn_5").label, "Three");
    EXPECT_EQ(cacheLoads, 1);
    EXPECT_EQ(syncs, 0) << "a swap does not deploy";

    EXPECT_FALSE(model->swapButtons("btn_3", "btn_3"));
    EXPECT_FALSE(model->swapButtons("btn_3", "nothing"));
    // The same pair was swapped a moment ago, so the refusal comes from the unsaved draft alone.
    edit(3, [](ButtonConfig& d) { d.label = "Unsaved"; });
    EXPECT_FALSE(model->swapButtons("btn_3", "btn_5"));
    EXPECT_TRUE(log.contains("⚠️ [swapButtons] Blocked: Unsaved changes detected."));
}

TEST_F(EditorTest, PasteCarriesPictureAndLayoutOver)
{
    ButtonConfig desk = padAt(2, "sys://workspace/restore?id=btn_2", "Desk");
    desk.iconPath = "uploads/icons/btn_2_auto_5.png";
    openWith({desk, padAt(9, "https://nine.example", "Nine")});
    png(at("uploads/icons/btn_2_auto_5.png"));
    // 48 differs from the default 32 of the generated icon above, so the face's picture size shows
    // which of the two it was drawn from.
    const QByteArray base = png(at("uploads/icons/btn_2_base_4.png"), Qt::green, 48);
    writeFile(at("workspace_layout_btn_2.json"), "[2]");
    writeFile(at("workspace_layout_btn_9.json"), "[9]");

    model->copyPad(stored(2));
    ASSERT_TRUE(model->pastePad(stored(9)));
    const ButtonConfig pasted = stored(9);
    EXPECT_EQ(pasted.label, "Desk");
    // The paste keeps the target's place; copying the index too would give two PADs the same one.
    EXPECT_EQ(pasted.index, 9);
    EXPECT_EQ(pasted.actionURL, "sys://workspace/restore?id=btn_9");
    // The generated icon is not copied. A new one is drawn for the target from the copied base,
    // both named by the current clock.
    EXPECT_EQ(pasted.iconPath, "uploads/icons/btn_9_auto_1700000000000.png");
    EXPECT_EQ(readFile(at("uploads/icons/btn_9_base_1700000000000.png")), base);
    EXPECT_EQ(faces.back().picture.size(), QSize(48, 48));
    EXPECT_EQ(readFile(at("workspace_layout_btn_9.json")), "[2]");
    EXPECT_EQ(readFile(at("workspace_layout_btn_2.json")), "[2]");
    EXPECT_EQ(toasts, QStringList {"ASSIGN SAVED"});

    // Its undo puts record and files back, and deploys nothing.
    undo.undo();
    EXPECT_EQ(stored(9).label, "Nine");
    EXPECT_EQ(onDisk("btn_9").label, "Nine");
    EXPECT_EQ(readFile(at("workspace_layout_btn_9.json")), "[9]");
    // Nine had no icon before, so restoring it means removing both pictures the paste made.
    EXPECT_FALSE(QFile::exists(at("uploads/icons/btn_9_base_1700000000000.png")));
    EXPECT_FALSE(QFile::exists(at("uploads/icons/btn_9_auto_1700000000000.png")));
    EXPECT_EQ(syncs, 0);
    EXPECT_EQ(cacheLoads, 2);
    // The stack's count includes undone commands, so zero means the command has left the stack,
    // not merely been stepped back over.
    EXPECT_EQ(undo.count(), 0) << "no redo";

    // Nothing to draw from: the empty icon path.
    ButtonConfig plain = padAt(11, "https://x.example", "Plain");
    // The path names a generated icon, but no picture file of that PAD exists, neither this one
    // nor a base.
    plain.iconPath = "uploads/icons/btn_11_auto_1.png";
    model->copyPad(plain);
    ASSERT_TRUE(model->pastePad(stored(9)));
    EXPECT_EQ(stored(9).iconPath, "");
}

TEST_F(EditorTest, UndoOfASaveRestoresRecordFilesAndDeploys)
{
    ButtonConfig web = padAt(0, "https://a.example", "A");
    web.iconPath = "uploads/icons/btn_0_auto_1.png";
    openWith({web});
    const QByteArray oldFace = png(at("uploads/icons/btn_0_auto_1.png"));
    // This layout belongs to a PAD with a web address, so the save drops it as a leftover; the
    // undo still has to bring it back.
    writeFile(at("workspace_layout_btn_0.json"), "[0]");
    startSpied();
    // The remote joins before the save, so a sync sent by the save would reach it.
    auto ipad = join("iPad");

    edit(0, [](ButtonConfig& d) {
        d.actionURL = "https://b.example";
        d.label = "B";
    });
    ASSERT_TRUE(model->savePadDraft());
    EXPECT_FALSE(QFile::exists(at("uploads/icons/btn_0_auto_1.png")));
    EXPECT_FALSE(QFile::exists(at("workspace_layout_btn_0.json")));
    EXPECT_TRUE(ipad->messagesOfType("sync").isEmpty()) << "saving does not deploy";

    undo.undo();
    EXPECT_EQ(stored(0), web);
    EXPECT_EQ(onDisk("btn_0").actionURL, "https://a.example");
    EXPECT_EQ(readFile(at("uploads/icons/btn_0_auto_1.png")), oldFace);
    EXPECT_EQ(readFile(at("workspace_layout_btn_0.json")), "[0]");
    EXPECT_EQ(iconFiles(), QStringList {"btn_0_auto_1.png"});
    EXPECT_EQ(model->draftConfig(), web) << "the selected PAD's draft follows";
    EXPECT_FALSE(model->hasUnsavedChanges());
    ASSERT_TRUE(ipad->waitForCount("sync", 1));
    // The sync keeps the host busy for a while, so the press waits until that is over and does not
    // depend on the timing.
    ASSERT_TRUE(waitFor([&] { return !host->isBusyWithHeavyTask(); }, 5000)) << "the sync's fail-safe lock";

    ASSERT_TRUE(ipad->send(press("btn_0")));
    ASSERT_TRUE(ipad->waitForCount("trigger_ack", 1));
    EXPECT_TRUE(recorded().contains("trigger btn_0 https://a.example iPad")) << recorded().join("\n").toStdString();
}

TEST_F(EditorTest, UndoOfASwapRestoresBothAndDeploys)
{
    ButtonConfig three = padAt(3, "https://three.example", "Three");
    three.iconPath = "uploads/icons/btn_3_base_1.png";
    openWith({three, padAt(5, "https://five.example", "Five")});
    const QByteArray base = png(at("uploads/icons/btn_3_base_1.png"));
    startSpied();
    auto ipad = join("iPad");

    ASSERT_TRUE(model->swapButtons("btn_3", "btn_5"));
    ASSERT_TRUE(QFile::exists(at("uploads/icons/btn_5_base_1.png")));
    undo.undo();
    EXPECT_EQ(stored(3), three);
    EXPECT_EQ(stored(5).label, "Five");
    EXPECT_EQ(readFile(at("uploads/icons/btn_3_base_1.png")), base);
    EXPECT_FALSE(QFile::exists(at("uploads/icons/btn_5_base_1.png")));
    // The swap itself sends no sync, so this one comes from the undo.
    ASSERT_TRUE(ipad->waitForCount("sync", 1));
    ASSERT_TRUE(waitFor([&] { return !host->isBusyWithHeavyTask(); }, 5000)) << "the sync's fail-safe lock";
    // After the swap btn_5 held Three; running Five's address shows the host follows the undo and
    // not the swap.
    ASSERT_TRUE(ipad->send(press("btn_5")));
    ASSERT_TRUE(ipad->waitForCount("trigger_ack", 1));
    EXPECT_TRUE(recorded().contains("trigger btn_5 https://five.example iPad"));
}

TEST_F(EditorTest, UndoOfAPasteRunsTheRestoredActionWithoutDeploying)
{
    openWith({padAt(1, "https://one.example", "One"), padAt(2, "https://two.example", "Two")});
    startSpied();
    auto ipad = join("iPad");
    model->copyPad(stored(1));
    ASSERT_TRUE(model->pastePad(stored(2)));
    undo.undo();
    // No wait for the busy lock here: undoing a paste sends no sync, so none is taken.
    ASSERT_TRUE(ipad->send(press("btn_2")));
    ASSERT_TRUE(ipad->waitForCount("trigger_ack", 1));
    EXPECT_TRUE(recorded().contains("trigger btn_2 https://two.example iPad"));
    // Checked after the press was answered, which gives a sync from the undo time to show up.
    EXPECT_TRUE(ipad->messagesOfType("sync").isEmpty());
}
