#pragma once
#include "model/ButtonConfig.h"

#include <QObject>
#include <QString>
#include <functional>

namespace kestrune {

// How a catalogue drawer reaches the PAD draft: it reads the panel's
// binding, replaces it by a whole changed copy and hands it back.
struct DrawerDraft {
    std::function<ButtonConfig()> read;
    std::function<void(const ButtonConfig&)> write;
    std::function<void()> applyDraft;
};

// What the MONITOR and CONTROL drawers' controllers share: they read the
// draft's action URL back into their selections when they come into view
// and whenever that URL changes, whoever changed it. Their own writes are
// followed by applyDraft before the read-back runs. Main thread.
class CatalogueDrawerModel : public QObject {
    Q_OBJECT
public:
    explicit CatalogueDrawerModel(DrawerDraft draft, QObject* parent = nullptr);

    ButtonConfig draft() const { return draft_.read(); }

    // The drawer came into view.
    void appeared();
    // The draft changed (the view forwards the panel's signal): a new
    // action URL is read back.
    void draftChanged();

    // Whether the read-back is running; the rewrites never run inside it.
    bool isSyncingState() const { return syncing_; }

signals:
    // Any selection, the catalogue or the marking changed.
    void changed();

protected:
    // One write of the whole record, then applyDraft, then the read-back
    // when the URL changed.
    void commit(const ButtonConfig& record);
    virtual void readBack(const QString& actionURL) = 0;

    // Runs the read-back with the syncing flag raised.
    void syncStateFromURL();

private:
    void readBackIfChanged();

    DrawerDraft draft_;
    QString seenURL_;
    bool writing_ = false;
    bool syncing_ = false;
};

} // namespace kestrune
