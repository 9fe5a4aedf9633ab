#pragma once
#include "icons/IconCandidate.h"
#include "icons/ImageSourceType.h"
#include "icons/WebIconDiscovery.h"
#include "panel/LocalIconLookup.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace kestrune {

// The running icon search: the last address searched, the token a result
// must carry to count, and the web search in flight.
struct FetchState {
    QString targetURL;
    QUuid currentToken = QUuid::createUuid();
    std::optional<WebIconSearch> currentTask;
};

// The icon suggestions of the assign panel: whenever the edited PAD points
// at an application, a document or folder, an image file or a web page, up
// to five icon images for the icon drawer, with progress on the status
// line. Local targets are resolved and decoded in the background; web
// pages are searched by the web icon discovery, whose results come back
// one at a time. Every start and every cancel renews the token, so only
// the newest search is heard. Main thread.
class IconCandidateSearch : public QObject {
    Q_OBJECT
public:
    static constexpr int maxCandidates = 5;

    using StatusSink = std::function<void(const QString&)>;
    using WebDiscovery = std::function<WebIconSearch(const QString& address, IconCandidateHandler onCandidate,
                                                     IconCandidateListHandler completion)>;

    // status writes the store's status line.
    explicit IconCandidateSearch(StatusSink status = {}, QObject* parent = nullptr);
    // Lets a decode that has started end (it is bounded by its budget), so
    // that none outlives the application.
    ~IconCandidateSearch() override;

    const QList<IconCandidate>& recommendedIconCandidates() const { return candidates_; }
    ImageSourceType recommendedIconSourceType() const { return sourceType_; }
    const FetchState& fetchState() const { return fetchState_; }

    // Starts a search and returns without waiting for the network; the
    // completion runs once when it ends (never for a search a newer one
    // replaced). An empty input only empties the list.
    void searchIconCandidates(const QString& input, std::function<void()> completion = {});
    // The completion the user's actions pass: "Icon found" or "Icon not
    // found" on the status line, on the next turn of the main loop.
    std::function<void()> usualCompletion();
    // Stops the running search and forgets its address, so the same address
    // is searched afresh next time.
    void cancel();
    // Forgets the suggestions (Clear).
    void clearCandidates();

    // The discovery used for web pages; discoverWebIconsReporting by default.
    void setWebDiscovery(WebDiscovery discovery) { discovery_ = std::move(discovery); }

    // The trimmed input with "file://" undone, and whether it names a web
    // page: only an http or https address, or a dotted text without a space
    // or a scheme that is neither a path nor an installed application.
    struct Target {
        QString text;
        bool web = false;
    };
    static Target normalizedTarget(const QString& input);

signals:
    void candidatesChanged();
    void sourceTypeChanged();

private:
    void searchWeb(const QString& address, std::function<void()> completion);
    void searchLocal(const QString& text, std::function<void()> completion);
    void landLocalIcon(std::optional<LocalIcon> icon, const std::function<void()>& completion);
    void addWebIconCandidate(const QUuid& token, const IconCandidate& candidate);
    void finishWebIconSearch(const QUuid& token, const std::function<void()>& completion);
    void setCandidates(QList<IconCandidate> candidates);
    void setSourceType(ImageSourceType type);
    void status(const QString& text) const;
    void stopTask();

    StatusSink status_;
    WebDiscovery discovery_;
    QList<IconCandidate> candidates_;
    ImageSourceType sourceType_ = ImageSourceType::webURL;
    FetchState fetchState_;
};

} // namespace kestrune
