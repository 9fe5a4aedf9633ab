#pragma once
#include "icons/IconCandidate.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace kestrune {

// ---- web icon discovery ------------------------------------------------------
//
// Loads the page of an address the user typed, collects the images it
// declares as its preview or icon (social-preview images, touch icons, sized
// icons, its web manifest's icons) and the site's root "apple-touch-icon.png"
// and "favicon.ico", downloads them all at once and keeps those whose shorter
// side is at least 392 points ("favicon.ico" at any size). A page that is
// itself an image gives exactly that image, labelled "直接画像".
//
// Nothing is stored, logged or shown, and no error is reported: every failure
// ends in fewer candidates. Only http and https are fetched, on links,
// manifest entries and redirects alike; "localhost" and loopback, private or
// link-local addresses only when they are the page's own host. That rule is
// checked on the address every other host name resolves to, and the
// connection goes to that very address.

using IconCandidateHandler = std::function<void(const IconCandidate&)>;
using IconCandidateListHandler = std::function<void(QList<IconCandidate>)>;

struct WebIconDiscoveryOptions {
    // Each is the time a transfer may go without delivering data.
    int pageTimeoutMs = 5000;
    int transferTimeoutMs = 3000; // the manifest and each image
    // The whole search; what has been accepted by then is the result.
    int searchTimeoutMs = 20000;
};

// A running search. Copies share it; dropping every copy does not stop it.
class WebIconSearch {
public:
    WebIconSearch() = default; // stands for no search

    // Aborts the outstanding transfers. Candidates accepted before stay in
    // the list and have been reported; nothing more is reported, and the
    // completion still comes, with no request made when cancelled before
    // the first. Any thread; takes effect on the main thread.
    void cancel() const;
    bool isCancelled() const;

    struct State; // the search's own
    explicit WebIconSearch(std::shared_ptr<State> state) : state_(std::move(state)) {}

private:
    std::shared_ptr<State> state_;
};

// Starts a search from any thread; it runs on the main thread (a
// QCoreApplication must exist). onCandidateFound gets every accepted
// candidate on the main thread as it is accepted (possibly more than five);
// then the completion gets, on the main thread and never inside this call,
// at most five candidates in size order (sortIconCandidatesBySize).
WebIconSearch discoverWebIconsReporting(const QString& addressText, IconCandidateHandler onCandidateFound,
                                        IconCandidateListHandler completion,
                                        WebIconDiscoveryOptions options = {});
// The same without the per-candidate reports.
WebIconSearch discoverWebIcons(const QString& addressText, IconCandidateListHandler completion,
                               WebIconDiscoveryOptions options = {});

// One row of iconLinkPatterns: the label for what the pattern finds, and the
// pattern (case-insensitive; the address in capture group 1).
struct IconLinkPattern {
    QString label;
    QString pattern;
};
// The seven rows, in the order a page is scanned.
const QList<IconLinkPattern>& iconLinkPatterns();
// The manifest link; only its first match is used.
const QString& manifestLinkPattern();

// An address found for an icon and the label of the rule that found it.
struct IconLink {
    IconAddress address;
    QString label;

    bool operator==(const IconLink&) const = default;
};

// The steps of the search. Pure and stateless: any thread.
struct WebIconDiscovery {
    WebIconDiscovery() = delete;

    static constexpr const char* userAgent =
        "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/120.0.0.0 Safari/537.36";
    static constexpr int minimumPageCharacters = 101;
    static constexpr int minimumShorterSide = 392;
    static constexpr int maxCandidates = 5;
    // Distinct links fetched, besides the two root files.
    static constexpr int maxLinks = 32;
    // A longer page is scanned in its first maxPageBytes; a page that is an
    // image may have maxImageBytes. Longer images and manifests are dropped.
    static constexpr qint64 maxPageBytes = 2ll * 1024 * 1024;
    static constexpr qint64 maxManifestBytes = 2ll * 1024 * 1024;
    static constexpr qint64 maxImageBytes = 8ll * 1024 * 1024;
    // Candidates are decoded to fit in this many pixels a side (twice the
    // icon's), within the decoder's pixel and frame budget; their width and
    // height stay those of the file.
    static constexpr int candidateSide = 512;
    // Redirects followed for one transfer.
    static constexpr int maxRedirects = 10;

    // Trimmed; "https://" put in front of a text that starts with none of
    // "http://", "https://" and "/", contains a "." and no " ".
    static QString normalizedAddressText(const QString& addressText);
    // The normalised text as an http or https address with a host; none else.
    static std::optional<QUrl> pageAddress(const QString& addressText);
    // Strict UTF-8 of more than 100 user-perceived characters; none else.
    // A body cut short at a byte limit loses a partial last character first.
    static std::optional<QString> pageText(const QByteArray& body, bool cutShort = false);

    // The texts the patterns capture, "&amp;" read as "&": every match of
    // row 1 in document order, then of row 2, and so on. Linear in the page
    // (no backtracking), and the same matches the patterns give.
    static QList<std::pair<QString, QString>> matchIconLinkPatterns(QStringView pageText);
    // The manifest link's text, "&amp;" read as "&".
    static std::optional<QString> matchManifestLink(QStringView pageText);

    struct ExtractedIconLinks {
        QList<IconLink> links;        // in pattern order, resolved against the page
        std::optional<QUrl> manifest; // the manifest's absolute address
    };
    // The page's links resolved against pageAddress (links that do not parse
    // are skipped), and the manifest's address.
    static ExtractedIconLinks extractIconLinks(QStringView pageText, const QUrl& pageAddress);
    // The icons a web manifest lists, as "Manifest" links relative to its
    // address; none unless "icons" is an array of objects only.
    static QList<IconLink> manifestIconLinks(const QByteArray& manifestJson, const QUrl& manifestAddress);

    // http or https with a host that is not "localhost" nor a loopback,
    // private, link-local or unspecified literal address, unless it is
    // ownHost (the host of the page the user asked for).
    static bool isFetchable(const QUrl& url, const QString& ownHost);
    // Whether an address a name resolved to is one no connection may reach
    // (loopback, private, link-local, unspecified, IPv4-mapped alike).
    static bool isRestrictedAddress(const QHostAddress& address);
    // Whether url's host is the page's own (by name or literal address).
    static bool isOwnHost(const QUrl& url, const QString& ownHost);
    // What is downloaded: the fetchable links, the first maxLinks distinct
    // addresses (the first label stays), then the root "apple-touch-icon.png"
    // and "favicon.ico" of pageAddress's host unless already there.
    static QList<IconLink> downloadList(const QList<IconLink>& links, const QUrl& pageAddress,
                                        const QString& ownHost);

    // A page body that is a raster image: the "直接画像" candidate.
    static std::optional<IconCandidate> directImageCandidate(const QByteArray& body, const QUrl& pageAddress);
    // A downloaded body that decodes as a raster image with a shorter side of
    // at least 392 points, or any size for the label "favicon.ico".
    static std::optional<IconCandidate> acceptIconCandidate(const QByteArray& body, const IconAddress& address,
                                                            const QString& label);
};

} // namespace kestrune
