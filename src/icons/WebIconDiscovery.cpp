// The search itself: one object on the main thread that owns its transfers;
// the page scan, the manifest read and every decode run on the icon
// pipeline's own web pool.
#include "icons/WebIconDiscovery.h"

#include "core/MainThread.h"
#include "icons/IconWorkPool.h"
#include "icons/ImageProcessingUtilities.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <atomic>

namespace kestrune {

struct WebIconSearch::State {
    std::atomic<bool> cancelled{false};
    QPointer<QObject> run; // main thread only
};

namespace {

using IWD = WebIconDiscovery;

// What a transfer may bring: past `bytes` it fails, unless the head is kept
// (a long page is scanned in its beginning) or it is an image that may be
// larger.
struct TransferLimits {
    qint64 bytes = 0;
    bool keepHead = false;
    qint64 imageBytes = 0;
};

struct Transfer {
    QByteArray body;
    QUrl finalUrl;
    bool cutShort = false;
};

// A transfer failed when nothing came back, not when the server answered
// with an error status: an error page's body is a body like any other.
bool transferFailed(QNetworkReply* reply)
{
    const QNetworkReply::NetworkError e = reply->error();
    if (e == QNetworkReply::NoError)
        return false;
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return true;
    return e < QNetworkReply::ContentAccessDenied || e == QNetworkReply::ProtocolUnknownError
        || e == QNetworkReply::ProtocolFailure;
}

struct PageResult {
    std::optional<IconCandidate> direct;
    bool scanned = false;
    QUrl finalPage;
    QList<IconLink> links;        // the page's, while its manifest loads
    std::optional<QUrl> manifest; // fetchable
    QList<IconLink> downloads;    // when there is no manifest to load
};

class SearchRun final : public QObject {
public:
    SearchRun(WebIconSearch::State& state, QUrl page, IconCandidateHandler onCandidate,
              IconCandidateListHandler completion, WebIconDiscoveryOptions options)
        : QObject(QCoreApplication::instance())
        , page_(std::move(page))
        , ownHost_(page_.host())
        , onCandidate_(std::move(onCandidate))
        , completion_(std::move(completion))
        , options_(options)
        , network_(new QNetworkAccessManager(this))
        , stopped_(std::make_shared<std::atomic<bool>>(false))
    {
        state.run = this;
        network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }

    void start()
    {
        // However slowly a site trickles its bytes, the search ends.
        QTimer::singleShot(options_.searchTimeoutMs, this, [this] { stop(); });
        fetch(page_, options_.pageTimeoutMs, {IWD::maxPageBytes, true, IWD::maxImageBytes},
              [this](std::optional<Transfer> t) { pageArrived(std::move(t)); });
    }

    void cancel()
    {
        if (finished_)
            return;
        cancelled_ = true;
        stop();
    }

private:
    void pageArrived(std::optional<Transfer> page)
    {
        if (!page)
            return finish();
        onPool(
            [typed = page_, ownHost = ownHost_, page = std::move(*page)] {
                PageResult r;
                if (!page.cutShort)
                    r.direct = IWD::directImageCandidate(page.body, typed);
                if (r.direct)
                    return r;
                const std::optional<QString> text = IWD::pageText(page.body, page.cutShort);
                if (!text)
                    return r;
                r.scanned = true;
                // Links and root files read against where the page came
                // from after redirects, as a browser reads them.
                r.finalPage = page.finalUrl;
                auto extracted = IWD::extractIconLinks(*text, page.finalUrl);
                if (extracted.manifest && IWD::isFetchable(*extracted.manifest, ownHost)) {
                    r.manifest = extracted.manifest;
                    r.links = std::move(extracted.links);
                } else {
                    r.downloads = IWD::downloadList(extracted.links, r.finalPage, ownHost);
                }
                return r;
            },
            [this](PageResult r) { pageRead(std::move(r)); });
    }

    void pageRead(PageResult r)
    {
        if (r.direct) {
            accept(std::move(*r.direct));
            return finish();
        }
        if (!r.scanned)
            return finish();
        if (!r.manifest)
            return startDownloads(r.downloads);
        fetch(*r.manifest, options_.transferTimeoutMs, {IWD::maxManifestBytes, false, 0},
              [this, links = std::move(r.links), finalPage = r.finalPage](std::optional<Transfer> t) {
                  onPool(
                      [links, finalPage, ownHost = ownHost_, t = std::move(t)] {
                          QList<IconLink> all = links;
                          if (t)
                              all += IWD::manifestIconLinks(t->body, t->finalUrl);
                          return IWD::downloadList(all, finalPage, ownHost);
                      },
                      [this](QList<IconLink> downloads) { startDownloads(downloads); });
              });
    }

    // A few candidates at a time, each from its download to the end of its
    // decode: memory holds that many bodies, not one per link.
    void startDownloads(const QList<IconLink>& downloads)
    {
        waiting_ += downloads;
        startWaitingDownloads();
        finishIfDone();
    }

    void startWaitingDownloads()
    {
        while (!waiting_.isEmpty() && active_ < kParallelCandidates && !finished_) {
            const IconLink link = waiting_.takeFirst();
            ++active_;
            fetch(link.address.url(), options_.transferTimeoutMs, {IWD::maxImageBytes, false, 0},
                  [this, link](std::optional<Transfer> t) {
                      if (!t)
                          return candidateDone();
                      onPool(
                          [link, body = std::move(t->body)] {
                              return IWD::acceptIconCandidate(body, link.address, link.label);
                          },
                          [this](std::optional<IconCandidate> c) {
                              if (c)
                                  accept(std::move(*c));
                              candidateDone();
                          });
                  });
        }
    }

    void candidateDone()
    {
        --active_;
        startWaitingDownloads();
        finishIfDone();
    }

    // Ends the search with what has been accepted: the deadline, a cancel.
    void stop()
    {
        if (finished_)
            return;
        waiting_.clear();
        finish(); // first: the aborted transfers then report nothing
        const QList<QNetworkReply*> open = replies_;
        for (QNetworkReply* reply : open)
            reply->abort();
    }

    // Keeps the five best in size order as they come (a later equal size
    // goes after the earlier), so the list is that of a stable sort of all.
    void accept(IconCandidate candidate)
    {
        const auto at = std::find_if(best_.begin(), best_.end(), [&](const IconCandidate& c) {
            return c.shorterSide() < candidate.shorterSide();
        });
        best_.insert(at, candidate);
        if (best_.size() > IWD::maxCandidates)
            best_.removeLast();
        if (onCandidate_)
            onCandidate_(candidate);
    }

    void finishIfDone()
    {
        if (replies_.isEmpty() && jobs_ == 0 && lookups_ == 0 && waiting_.isEmpty() && active_ == 0)
            finish();
    }

    void finish()
    {
        if (finished_)
            return;
        finished_ = true;
        *stopped_ = true; // work still queued on the pool is skipped
        // Never inside a caller's own call (a cancel from the callback).
        QMetaObject::invokeMethod(
            this,
            [this] {
                sortIconCandidatesBySize(best_);
                if (completion_)
                    completion_(best_);
                deleteLater();
            },
            Qt::QueuedConnection);
    }

    template <typename Work, typename Done>
    void onPool(Work work, Done done)
    {
        ++jobs_;
        QPointer<SearchRun> self(this);
        IconWorkPool::webDecodes().start([self, stopped = stopped_, work = std::move(work),
                                          done = std::move(done)]() mutable {
            if (*stopped)
                return; // nobody waits for it; the run's count goes with the run
            auto result = work();
            runOnMain([self, done = std::move(done), result = std::move(result)]() mutable {
                if (!self)
                    return;
                --self->jobs_;
                if (self->finished_)
                    return;
                done(std::move(result));
            });
        });
    }

    // Fetches url, following up to maxRedirects redirects itself. A host
    // other than the page's own is resolved first and the connection made
    // to the address it resolved to, after that address passed the local
    // rule: the name cannot lead anywhere else between check and connect.
    void fetch(const QUrl& url, int timeoutMs, TransferLimits limits,
               std::function<void(std::optional<Transfer>)> done, int redirectsLeft = IWD::maxRedirects)
    {
        if (IWD::isOwnHost(url, ownHost_) || !QHostAddress(url.host()).isNull())
            return get(url, url, timeoutMs, limits, std::move(done), redirectsLeft);
        ++lookups_;
        QHostInfo::lookupHost(url.host(), this, [this, url, timeoutMs, limits, done = std::move(done),
                                                 redirectsLeft](const QHostInfo& info) mutable {
            --lookups_;
            if (finished_)
                return;
            const QList<QHostAddress> addresses = info.addresses();
            const bool allowed = !addresses.isEmpty()
                && std::none_of(addresses.begin(), addresses.end(),
                                [](const QHostAddress& a) { return IWD::isRestrictedAddress(a); });
            if (info.error() != QHostInfo::NoError || !allowed)
                return done(std::nullopt);
            QUrl pinned = url;
            pinned.setHost(addresses.first().toString());
            get(url, pinned, timeoutMs, limits, std::move(done), redirectsLeft);
        });
    }

    void get(const QUrl& url, const QUrl& connectTo, int timeoutMs, TransferLimits limits,
             std::function<void(std::optional<Transfer>)> done, int redirectsLeft)
    {
        QNetworkRequest request(connectTo);
        request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(IWD::userAgent));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(timeoutMs);
        if (connectTo != url) {
            // The site and its certificate are still those of the name.
            const int port = url.port();
            request.setRawHeader("Host", (url.host(QUrl::FullyEncoded)
                                          + (port >= 0 ? QStringLiteral(":%1").arg(port) : QString()))
                                             .toUtf8());
            request.setPeerVerifyName(url.host());
            request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        }
        QNetworkReply* reply = network_->get(request);
        replies_.append(reply);

        struct Progress {
            QByteArray body;
            qint64 limit;
            bool limitRaised = false;
            bool cutShort = false;
            bool overLimit = false;
        };
        auto progress = std::make_shared<Progress>(Progress{{}, limits.bytes});

        connect(reply, &QNetworkReply::readyRead, this, [reply, progress, limits] {
            if (reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid())
                return; // a redirect's own body is not read
            Progress& p = *progress;
            if (p.cutShort || p.overLimit)
                return;
            p.body += reply->read(p.limit + 1 - p.body.size());
            if (p.body.size() <= p.limit)
                return;
            if (!p.limitRaised && limits.imageBytes > p.limit
                && ImageProcessingUtilities::looksLikeRasterImage(p.body)) {
                p.limitRaised = true;
                p.limit = limits.imageBytes;
                p.body += reply->read(p.limit + 1 - p.body.size());
                if (p.body.size() <= p.limit)
                    return;
            }
            if (limits.keepHead && !p.limitRaised) {
                p.body.truncate(p.limit);
                p.cutShort = true;
            } else {
                p.overLimit = true;
            }
            reply->abort();
        });
        connect(reply, &QNetworkReply::finished, this,
                [this, reply, progress, url, timeoutMs, limits, redirectsLeft, done = std::move(done)]() mutable {
            replies_.removeOne(reply);
            reply->deleteLater();
            if (finished_ || cancelled_)
                return;
            const QVariant target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
            if (target.isValid() && !progress->cutShort) {
                // Read against the address asked for, not the one connected to.
                const QUrl to = url.resolved(target.toUrl());
                if (redirectsLeft <= 0 || !IWD::isFetchable(to, ownHost_))
                    return done(std::nullopt);
                return fetch(to, timeoutMs, limits, std::move(done), redirectsLeft - 1);
            }
            Progress& p = *progress;
            if (p.overLimit || (!p.cutShort && transferFailed(reply)))
                return done(std::nullopt);
            if (!p.cutShort)
                p.body += reply->read(p.limit + 1 - p.body.size());
            if (p.body.size() > p.limit)
                return done(std::nullopt);
            done(Transfer{std::move(p.body), url, p.cutShort});
        });
    }

    const QUrl page_;
    const QString ownHost_;
    IconCandidateHandler onCandidate_;
    IconCandidateListHandler completion_;
    const WebIconDiscoveryOptions options_;
    QNetworkAccessManager* network_;

    static constexpr int kParallelCandidates = 4;

    QList<QNetworkReply*> replies_;
    int jobs_ = 0;
    int lookups_ = 0;
    QList<IconLink> waiting_; // candidates not yet started
    int active_ = 0;          // candidates downloading or decoding
    std::shared_ptr<std::atomic<bool>> stopped_;
    QList<IconCandidate> best_;
    bool cancelled_ = false;
    bool finished_ = false;
};

void startSearch(const std::shared_ptr<WebIconSearch::State>& state, const QString& addressText,
                 IconCandidateHandler onCandidate, IconCandidateListHandler completion,
                 WebIconDiscoveryOptions options)
{
    const std::optional<QUrl> page = WebIconDiscovery::pageAddress(addressText);
    if (!page || state->cancelled) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [completion = std::move(completion)] {
                if (completion)
                    completion({});
            },
            Qt::QueuedConnection);
        return;
    }
    auto* run = new SearchRun(*state, *page, std::move(onCandidate), std::move(completion), options);
    run->start();
}

} // namespace

void WebIconSearch::cancel() const
{
    if (!state_)
        return;
    state_->cancelled = true;
    auto apply = [state = state_] {
        if (auto* run = static_cast<SearchRun*>(state->run.data()))
            run->cancel();
    };
    if (isMainThread())
        apply();
    else
        runOnMain(apply);
}

bool WebIconSearch::isCancelled() const
{
    return state_ && state_->cancelled;
}

WebIconSearch discoverWebIconsReporting(const QString& addressText, IconCandidateHandler onCandidateFound,
                                        IconCandidateListHandler completion, WebIconDiscoveryOptions options)
{
    auto state = std::make_shared<WebIconSearch::State>();
    auto begin = [state, addressText, onCandidateFound = std::move(onCandidateFound),
                  completion = std::move(completion), options]() mutable {
        startSearch(state, addressText, std::move(onCandidateFound), std::move(completion), options);
    };
    if (isMainThread())
        begin();
    else
        runOnMain(std::move(begin));
    return WebIconSearch(state);
}

WebIconSearch discoverWebIcons(const QString& addressText, IconCandidateListHandler completion,
                               WebIconDiscoveryOptions options)
{
    return discoverWebIconsReporting(addressText, {}, std::move(completion), options);
}

} // namespace kestrune
