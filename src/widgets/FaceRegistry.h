#pragma once
#include "widgets/WidgetFace.h"

#include <QHash>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace kestrune {

using FaceFactory = std::function<std::unique_ptr<WidgetFace>(const FaceInputs&)>;

// The factory of a face built from FaceInputs alone.
template <class Face>
FaceFactory faceFactory()
{
    return [](const FaceInputs& in) { return std::make_unique<Face>(in); };
}

// One registered face: how to make it, and what the gallery shows of it.
struct FaceEntry {
    QString name;    // unique: "kit.ringGauge", "clocks.analog3", ...
    QString family;  // the gallery's contact sheet: "kit", "gauges", "clocks", "meters", "knobs"
    FaceFactory make;
    std::vector<QSizeF> previewSizes {QSizeF(143.5, 143.5)};
    std::vector<FaceInputs> samples;  // a few values to show; none: one default FaceInputs
    int sampleColumns = 1;            // the gallery lays the samples out this many to a row
};

// The faces by name, for the editor's preview dispatcher and the gallery.
// Static libraries drop self-registering objects at link time, so faces
// are registered explicitly: each family has one function
// (registerKitDemoFaces and so on) and registerAllFaces() calls each.
class FaceRegistry {
public:
    // Every face of the program: registerAllFaces() ran on first use.
    static FaceRegistry& shared();

    // False, and nothing kept, for an empty or taken name or no factory.
    bool add(FaceEntry entry);
    const FaceEntry* find(const QString& name) const;
    // A new face for one drawing; null for an unknown name, or when the
    // view has no look for these inputs yet (the cell then draws the PAD's
    // own face).
    std::unique_ptr<WidgetFace> make(const QString& name, const FaceInputs& inputs) const;

    std::vector<const FaceEntry*> entries() const;  // in registration order
    QStringList names() const;
    QStringList families() const;  // in order of first registration
    int size() const { return int(entries_.size()); }

private:
    std::vector<std::unique_ptr<FaceEntry>> entries_;
    QHash<QString, const FaceEntry*> byName_;
};

// Registers every family; a new family adds one line in AllFaces.cpp.
void registerAllFaces(FaceRegistry& registry);

} // namespace kestrune
