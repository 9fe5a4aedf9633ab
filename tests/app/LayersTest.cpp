// Every include of the host's sources points down the layers or stays in
// its own: core, platform, model (with the icon pipeline it builds on),
// link/actions/monitor, paint, widgets, editor/panel/pickers, app.
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(Layers, EveryIncludePointsDown)
{
    // Folders with the same number may include each other, since the check below accepts an equal
    // layer. A folder missing from this table is skipped, both as the place of a source and as the
    // target of an include.
    const QHash<QString, int> layer = {
        {"core", 0},    {"platform", 1}, {"icons", 2}, {"model", 2}, {"link", 3},  {"actions", 3},
        {"monitor", 3}, {"paint", 4},    {"widgets", 5}, {"editor", 6}, {"panel", 6}, {"pickers", 6},
        {"app", 7},
    };
    // The whole file is matched as one string, so MultilineOption lets ^ match at each line start.
    // Only a quoted path with a lowercase folder counts: "widgets/Foo.h" captures widgets, while
    // "Foo.h" and angle-bracket includes do not match.
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s+"([a-z]+)/)re"),
                                            QRegularExpression::MultilineOption);
    const QString root = QStringLiteral(KESTRUNE_SOURCE_DIR "/src");
    int files = 0;
    QDirIterator it(root, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(root.size() + 1);
        const QString own = relative.section(u'/', 0, 0);
        // A file directly under src has its own name as first section, so it is skipped here too.
        if (!layer.contains(own))
            continue;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << relative.toStdString();
        ++files;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = include.globalMatch(text); m.hasNext();) {
            const QString target = m.next().captured(1);
            if (layer.contains(target))
                EXPECT_LE(layer[target], layer[own])
                    << relative.toStdString() << " includes " << target.toStdString() << "/, a layer above it";
        }
    }
    // A wrong root would give an empty loop and a test that passes without checking a single
    // include.
    EXPECT_GT(files, 100) << "the sources were read";
}

} // namespace
