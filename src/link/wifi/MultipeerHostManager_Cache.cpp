// The host's own copy of the PAD assignments, read from "config.json".
#include "link/wifi/MultipeerHostManager.h"

#include "core/DataFolder.h"
#include "core/Log.h"
#include "core/RegularFile.h"
#include "model/FeedbackTiming.h"


namespace kestrune {

// All or nothing: a value that is no array, or a single entry that fails to parse, gives nullopt.
// An empty array is valid and gives an empty hash.
std::optional<QHash<QString, ButtonConfig>> MultipeerHostManager::padsByIdentifier(const json::ordered_json& pads)
{
    if (!pads.is_array())
        return std::nullopt;
    QHash<QString, ButtonConfig> fresh;
    fresh.reserve(qsizetype(pads.size()));
    for (const auto& object : pads) {
        auto pad = ButtonConfig::fromJson(object);
        if (!pad)
            return std::nullopt;
        // Entries with missing or empty timing get a default worked out from their own action and
        // turbo settings, so readers of the cache find it already filled in.
        if (!pad->feedbackTiming || pad->feedbackTiming->isEmpty())
            pad->feedbackTiming = defaultFeedbackTiming(pad->actionURL, pad->turboCount, pad->turboIntervalMs);
        fresh.insert(pad->id(), std::move(*pad)); // the last of one identifier wins
    }
    return fresh;
}

// Each failure returns before replaceCache(), so a missing or broken file leaves the previous
// assignments in use.
void MultipeerHostManager::loadConfigCache()
{
    auto fail = [] { logLine("⚠️ Failed to load config.json into memory cache."); };
    const auto bytes = readRegularFile(storageRootPath() + "/config.json");
    if (!bytes)
        return fail();
    const auto doc = json::parse(*bytes);
    if (!doc || !doc->is_object())
        return fail();
    // "pads" when the key is there (whatever it holds), else "buttons"; never the whole document.
    const json::ordered_json* pads = nullptr;
    // With "pads" set to null and a good "buttons" array the load still fails, as the second key
    // is not tried.
    if (doc->contains("pads"))
        pads = &(*doc)["pads"];
    else if (doc->contains("buttons"))
        pads = &(*doc)["buttons"];
    if (!pads)
        return fail();
    auto fresh = padsByIdentifier(*pads);
    if (!fresh)
        return fail();
    replaceCache(std::move(*fresh));
    logLine(QString("📦 Button config cache updated from disk: %1 entries").arg(cachedButtonConfigs_.size()));
}

void MultipeerHostManager::replaceCache(QHash<QString, ButtonConfig> fresh)
{
    cachedButtonConfigs_ = std::move(fresh);
    // The snapshot is built before the lock is taken and is const, so the mutex covers just the
    // pointer swap and readers of the old snapshot are undisturbed.
    auto snapshot = std::make_shared<const QHash<QString, ButtonConfig>>(cachedButtonConfigs_);
    std::lock_guard lock(cacheSnapshotMutex_);
    cacheSnapshot_ = std::move(snapshot);
}

std::optional<ButtonConfig> MultipeerHostManager::cachedButtonConfigCopy(const QString& buttonId) const
{
    std::shared_ptr<const QHash<QString, ButtonConfig>> snapshot;
    {
        // The copied pointer keeps the hash alive after the lock is released, so the lookup runs
        // without blocking replaceCache().
        std::lock_guard lock(cacheSnapshotMutex_);
        snapshot = cacheSnapshot_;
    }
    if (!snapshot)
        return std::nullopt;
    const auto it = snapshot->constFind(buttonId);
    if (it == snapshot->constEnd())
        return std::nullopt;
    return *it;
}

void MultipeerHostManager::onConfigWritten()
{
    loadConfigCache();
}

} // namespace kestrune
