#pragma once
#include <QObject>
#include <QString>

namespace kestrune {

// The login item: an XDG autostart entry "kestrune.desktop" under
// $XDG_CONFIG_HOME/autostart that starts this executable at login.
class LaunchAtLoginManager : public QObject {
    Q_OBJECT
public:
    static LaunchAtLoginManager& shared();
    explicit LaunchAtLoginManager(QObject* parent = nullptr);

    static QString autostartFolder();
    static QString entryPath();

    // True while an entry exists that the session will start (not Hidden).
    bool isEnabled() const { return isEnabled_; }
    // Writes the entry; refreshes isEnabled and returns it.
    bool enable();
    bool disable();
    void refresh();

signals:
    void isEnabledChanged();

private:
    bool isEnabled_ = false;
};

} // namespace kestrune
