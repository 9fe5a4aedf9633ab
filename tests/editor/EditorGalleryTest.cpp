#include "editor/EditorGallery.h"
#include "widgets/FaceGallery.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

using namespace kestrune;

// The editor's drawings beside the widget faces: build/gallery/editor/.
TEST(EditorFaceGallery, WritesThePadFacesCellsAndChips)
{
    FaceRegistry registry;
    registerEditorFaces(registry);
    ASSERT_GE(registry.size(), 8);
    const QString dir = QStringLiteral(KESTRUNE_BINARY_DIR) + "/gallery/editor";
    QDir(dir).removeRecursively();
    const QStringList files = renderFaceGallery(registry, dir);
    for (const FaceEntry* e : registry.entries())
        EXPECT_TRUE(files.contains(dir + "/" + e->name + ".png")) << e->name.toStdString();
    EXPECT_TRUE(files.contains(dir + "/sheet_editor.png"));
    for (const QString& f : files)
        EXPECT_FALSE(QImage(f).isNull()) << f.toStdString();
}
