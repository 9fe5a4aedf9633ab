// A transaction committed with its old files kept: it can be reverted later,
// whatever happened to its paths since, and forgets them when finished,
// destroyed or found at the next start.
#include "ConfigManagerTestSupport.h"

#include "model/FileTransaction.h"

namespace kestrune::test {
namespace {

class KeptTransaction : public StoreTest {
protected:
    QString at(const QString& name) const { return data() + "/" + name; }
    QStringList workFolders() const { return QDir(data()).entryList({".import-*"}, QDir::Dirs | QDir::Hidden); }
};

TEST_F(KeptTransaction, RevertPutsEveryPathBackAsItWas)
{
    ASSERT_TRUE(writeFile(at("a.png"), "old a"));
    ASSERT_TRUE(writeFile(at("gone.png"), "old gone"));
    auto tx = std::make_unique<FileTransaction>(data());
    ASSERT_TRUE(tx->stage(at("a.png"), "new a"));
    ASSERT_TRUE(tx->stage(at("icons/b.png"), "new b"));
    tx->removeOnCommit(at("gone.png"));
    ASSERT_TRUE(tx->commitKeepingOld());
    EXPECT_TRUE(tx->isKeepingOld());
    EXPECT_EQ(readFile(at("a.png")), "new a");
    EXPECT_EQ(readFile(at("icons/b.png")), "new b");
    EXPECT_FALSE(QFile::exists(at("gone.png")));
    EXPECT_EQ(workFolders().size(), 1);

    // Later work on the same paths.
    ASSERT_TRUE(QFile::remove(at("icons/b.png")));
    ASSERT_TRUE(writeFile(at("gone.png"), "made since"));

    ASSERT_TRUE(tx->revert());
    EXPECT_EQ(readFile(at("a.png")), "old a");
    EXPECT_FALSE(QFile::exists(at("icons/b.png")));
    EXPECT_EQ(readFile(at("gone.png")), "old gone");
    EXPECT_TRUE(workFolders().isEmpty());
    EXPECT_FALSE(tx->revert()) << "once";
}

// An undo writes the contents of that moment with the files it puts back,
// for a path the commit replaced and for one it never touched.
TEST_F(KeptTransaction, RevertLandsTheGivenContentsWithTheOldFiles)
{
    ASSERT_TRUE(writeFile(at("a.png"), "old a"));
    ASSERT_TRUE(writeFile(at("config.json"), "old config"));
    FileTransaction tx(data());
    ASSERT_TRUE(tx.stage(at("a.png"), "new a"));
    ASSERT_TRUE(tx.stage(at("config.json"), "new config"));
    ASSERT_TRUE(tx.commitKeepingOld());
    ASSERT_TRUE(tx.revert({{at("config.json"), "undone config"}, {at("workspace_layout_x.json"), "[x]"}}));
    EXPECT_EQ(readFile(at("a.png")), "old a");
    EXPECT_EQ(readFile(at("config.json")), "undone config");
    EXPECT_EQ(readFile(at("workspace_layout_x.json")), "[x]");
    EXPECT_TRUE(workFolders().isEmpty());
}

TEST_F(KeptTransaction, FinishedDestroyedOrRecoveredItForgetsTheOldFiles)
{
    for (int way = 0; way < 3; ++way) {
        ASSERT_TRUE(writeFile(at("a.png"), "old"));
        auto tx = std::make_unique<FileTransaction>(data());
        ASSERT_TRUE(tx->stage(at("a.png"), "new"));
        ASSERT_TRUE(tx->commitKeepingOld());
        if (way == 0)
            tx->finish();
        else if (way == 2)
            FileTransaction::recoverInterrupted(data()); // the next start, after a crash
        if (way != 2)
            tx.reset();
        EXPECT_EQ(readFile(at("a.png")), "new") << way;
        EXPECT_TRUE(workFolders().isEmpty()) << way;
        if (tx) {
            EXPECT_FALSE(tx->revert()) << "its old files are gone";
        }
    }
}

} // namespace
} // namespace kestrune::test
