/*
 * Keeps a drawer's selections in step with the draft's action URL: appeared reads it back at once,
 * while draftChanged and commit do so when it differs from the last one seen.
 */
#include "pickers/DrawerDraft.h"

namespace kestrune {

CatalogueDrawerModel::CatalogueDrawerModel(DrawerDraft draft, QObject* parent)
    : QObject(parent)
    , draft_(std::move(draft))
{
}

void CatalogueDrawerModel::appeared()
{
    seenURL_ = draft().actionURL;
    syncStateFromURL();
}

void CatalogueDrawerModel::draftChanged()
{
    // Our own writes are read back once applyDraft has run.
    if (!writing_)
        readBackIfChanged();
}

void CatalogueDrawerModel::commit(const ButtonConfig& record)
{
    writing_ = true;
    draft_.write(record);
    if (draft_.applyDraft)
        draft_.applyDraft();
    writing_ = false;
    readBackIfChanged();
    emit changed();
}

void CatalogueDrawerModel::readBackIfChanged()
{
    const QString url = draft().actionURL;
    if (url == seenURL_)
        return;
    // Remembered before readBack runs, so a nested draftChanged with the same URL returns early.
    seenURL_ = url;
    syncStateFromURL();
}

void CatalogueDrawerModel::syncStateFromURL()
{
    syncing_ = true;
    readBack(seenURL_);
    syncing_ = false;
    emit changed();
}

} // namespace kestrune
