#pragma once
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace kestrune {

// What one "ShowSaveToast" shows.
struct SaveToastRequest {
    QString title = QStringLiteral("ASSIGN SAVED");
    QString icon = QStringLiteral("arrow.down.circle.fill");
    QString subtitle; // empty: no subtitle row

    // From the notice's user information: "title", "icon" and "subtitle",
    // each taken only when it holds a text; the defaults otherwise.
    static SaveToastRequest fromUserInfo(const std::optional<QVariantMap>& userInfo);
    bool operator==(const SaveToastRequest&) const = default;
};

// The "ShowSaveToast" notice: anything that stored a result posts it, the
// editor's toast shows it. Posts from any thread are delivered on the main
// thread, in order.
class SaveToastCenter : public QObject {
    Q_OBJECT
public:
    static SaveToastCenter& shared();

    void post(const std::optional<QVariantMap>& userInfo = std::nullopt);
    void post(const SaveToastRequest& request);

signals:
    void showSaveToast(const QString& title, const QString& icon, const QString& subtitle);
};

} // namespace kestrune
