/*
 * Keeps the faces in a vector that owns them and fixes their order, with a hash beside it for
 * lookups by name. Entries sit behind unique_ptr, so the pointers in the hash and those handed out
 * by find() and entries() survive the vector's growth.
 */
#include "widgets/FaceRegistry.h"

namespace kestrune {

FaceRegistry& FaceRegistry::shared()
{
    // The static's initializer runs once even with several threads calling, and the registry is
    // never deleted.
    static FaceRegistry* registry = [] {
        auto* r = new FaceRegistry;
        registerAllFaces(*r);
        return r;
    }();
    return *registry;
}

bool FaceRegistry::add(FaceEntry entry)
{
    if (entry.name.isEmpty() || !entry.make || find(entry.name))
        return false;
    entries_.push_back(std::make_unique<FaceEntry>(std::move(entry)));
    // entry has been moved from, so the key comes from the stored one.
    byName_.insert(entries_.back()->name, entries_.back().get());
    return true;
}

const FaceEntry* FaceRegistry::find(const QString& name) const
{
    return byName_.value(name, nullptr);
}

std::unique_ptr<WidgetFace> FaceRegistry::make(const QString& name, const FaceInputs& inputs) const
{
    const FaceEntry* e = find(name);
    return e ? e->make(inputs) : nullptr;
}

std::vector<const FaceEntry*> FaceRegistry::entries() const
{
    std::vector<const FaceEntry*> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_)
        out.push_back(e.get());
    return out;
}

QStringList FaceRegistry::names() const
{
    QStringList out;
    for (const auto& e : entries_)
        out << e->name;
    return out;
}

QStringList FaceRegistry::families() const
{
    QStringList out;
    for (const auto& e : entries_)
        if (!out.contains(e->family))
            out << e->family;
    return out;
}

} // namespace kestrune
