/*
 * Turns the text of a PAD's target into a sorted, capped list of icon candidates, taking either
 * the web discovery or the local file lookup as normalizedTarget decides. Both paths share
 * fetchState_: a start stores the address and a fresh token, the slow work runs elsewhere, and its
 * results come back through runOnMain. There a result whose token is no longer the current one is
 * dropped. The list itself is replaced only in setCandidates, which also tells the listeners.
 */
#include "panel/IconCandidateSearch.h"

#include "panel/LocalIconLookup.h"

#include "core/MainThread.h"
#include "icons/IconWorkPool.h"

#include <QIcon>

#include <QPointer>
#include <QUrl>

namespace kestrune {

namespace {

bool startsWithWebScheme(const QString& text)
{
    return text.startsWith(u"http://") || text.startsWith(u"https://");
}

} // namespace

IconCandidateSearch::IconCandidateSearch(StatusSink status, QObject* parent)
    : QObject(parent)
    , status_(std::move(status))
{
}

IconCandidateSearch::~IconCandidateSearch()
{
    // Waiting decodes are dropped first, so the wait covers those already running; exitGraceMs
    // bounds it.
    IconWorkPool::localDecodes().clear();
    IconWorkPool::localDecodes().waitForIdle(IconWorkPool::exitGraceMs);
}

IconCandidateSearch::Target IconCandidateSearch::normalizedTarget(const QString& input)
{
    QString text = input.trimmed();
    if (text.startsWith(u"file://")) {
        text.replace(QStringLiteral("file://"), QString());
        const QString decoded = QUrl::fromPercentEncoding(text.toUtf8());
        // A decoding that cannot be read back keeps the escaped text.
        if (!decoded.contains(QChar::ReplacementCharacter))
            text = decoded;
    }
    if (startsWithWebScheme(text))
        return {text, true};
    // Only a text without a scheme becomes a web address: "sys://trackpad?accel=1.0"
    // must not turn into a request to a host "sys". An application's name
    // ("Notes.app") names the application, not a site.
    if (text.startsWith(u'/') || hasUrlScheme(text) || !text.contains(u'.') || text.contains(u' ')
        || !installedApplicationPath(text).isEmpty())
        return {text, false};
    return {QStringLiteral("https://") + text, true};
}

// The completion may run before this returns: for an empty input, for a web address that is
// already the current one, and for a local target that does not exist. Otherwise it comes later
// through runOnMain.
void IconCandidateSearch::searchIconCandidates(const QString& input, std::function<void()> completion)
{
    if (input.trimmed().isEmpty()) {
        setCandidates({});
        if (completion)
            completion();
        return;
    }
    const Target target = normalizedTarget(input);
    if (target.web)
        searchWeb(target.text, std::move(completion));
    else
        searchLocal(target.text, std::move(completion));
}

std::function<void()> IconCandidateSearch::usualCompletion()
{
    // The list is read when the posted call runs, not when the completion is made, so the line
    // reports what the finished search left behind. The guarded pointer covers a search object
    // destroyed in between.
    return [self = QPointer<IconCandidateSearch>(this)] {
        runOnMain([self] {
            if (self)
                self->status(self->candidates_.isEmpty() ? QStringLiteral("Icon not found")
                                                         : QStringLiteral("Icon found"));
        });
    };
}

void IconCandidateSearch::cancel()
{
    // Stopping the task is not enough, since reports already posted still carry the old token; the
    // new one makes them void. The address is cleared because searchWeb skips an address equal to
    // it. The list stays as it is, and the stopped search's completion does not run.
    stopTask();
    fetchState_.targetURL.clear();
    fetchState_.currentToken = QUuid::createUuid();
}

void IconCandidateSearch::clearCandidates() { setCandidates({}); }

// Leaves the token alone, so a caller must renew it as well.
void IconCandidateSearch::stopTask()
{
    if (fetchState_.currentTask)
        fetchState_.currentTask->cancel();
    fetchState_.currentTask.reset();
}

void IconCandidateSearch::searchWeb(const QString& address, std::function<void()> completion)
{
    if (address == fetchState_.targetURL) {
        if (completion)
            completion();
        return;
    }
    stopTask();
    fetchState_.targetURL = address;
    const QUuid token = QUuid::createUuid();
    fetchState_.currentToken = token;
    const QPointer<IconCandidateSearch> self(this);
    // A search started after this one in the same turn keeps its own list.
    runOnMain([self, token] {
        if (!self || token != self->fetchState_.currentToken)
            return;
        self->setCandidates({});
        self->status(QStringLiteral("🌐 Searching web for icon candidates..."));
    });

    // Every report is posted behind the emptying above, so the list of this
    // search starts empty and its end comes after its last addition.
    auto onCandidate = [self, token](const IconCandidate& candidate) {
        runOnMain([self, token, candidate] {
            if (self)
                self->addWebIconCandidate(token, candidate);
        });
    };
    // The final list is ignored, because each candidate was already added when it was reported.
    auto onFinished = [self, token, completion = std::move(completion)](QList<IconCandidate>) {
        runOnMain([self, token, completion] {
            if (self)
                self->finishWebIconSearch(token, completion);
        });
    };
    // Because the reports are posted, even a discovery that calls back before it returns has its
    // handle stored here before finishWebIconSearch resets it.
    fetchState_.currentTask = discovery_ ? discovery_(address, std::move(onCandidate), std::move(onFinished))
                                         : discoverWebIconsReporting(address, std::move(onCandidate),
                                                                     std::move(onFinished));
}

void IconCandidateSearch::addWebIconCandidate(const QUuid& token, const IconCandidate& candidate)
{
    if (token != fetchState_.currentToken)
        return;
    // The first candidate with an address wins; a later one with the same address is dropped
    // without a status line.
    for (const IconCandidate& held : candidates_)
        if (held.url == candidate.url)
            return;
    // Sorting and cutting happen on a copy, so listeners never see an unsorted or overlong list.
    // With five held, a sixth pushes out whichever sorts last, which may be the new one itself,
    // and the status still counts five.
    QList<IconCandidate> list = candidates_;
    list << candidate;
    sortIconCandidatesBySize(list);
    if (list.size() > maxCandidates)
        list.resize(maxCandidates);
    setCandidates(std::move(list));
    setSourceType(ImageSourceType::webURL);
    status(QStringLiteral("✨ Found ") + QString::number(candidates_.size()) + QStringLiteral(" candidate(s)"));
}

void IconCandidateSearch::finishWebIconSearch(const QUuid& token, const std::function<void()>& completion)
{
    if (token != fetchState_.currentToken)
        return;
    // The handle goes before the completion runs: a completion that starts another search would
    // otherwise have the new task's handle wiped here.
    fetchState_.currentTask.reset();
    if (candidates_.isEmpty())
        status(QStringLiteral("⚠️ No icons found"));
    if (completion)
        completion();
}

void IconCandidateSearch::searchLocal(const QString& text, std::function<void()> completion)
{
    stopTask();
    // Holds the text as given until landLocalIcon puts the resolved path in its place. Unlike
    // searchWeb, a repeated target is looked up again, so a changed file is noticed.
    fetchState_.targetURL = text;
    const QUuid token = QUuid::createUuid();
    fetchState_.currentToken = token;
    // The file may be anything from outside (a picture of gigapixels, an
    // entry naming a FIFO as its icon): it is read and decoded off the main
    // thread, and the list shows nothing until the icon lands.
    setCandidates({});
    std::optional<LocalIconPlan> plan = planLocalIcon(text);
    if (!plan) {
        landLocalIcon(std::nullopt, completion);
        return;
    }
    const QPointer<IconCandidateSearch> self(this);
    IconWorkPool::localDecodes().start(
        [self, token, plan = std::move(*plan), theme = QIcon::themeName(), completion = std::move(completion)] {
            // Runs on a pool thread and touches only its own plan and the theme name, which was
            // read on the main thread at the start. A newer search does not interrupt it; its
            // result is dropped by the token check below.
            LocalIcon icon = decodeLocalIcon(plan, theme);
            runOnMain([self, token, icon = std::move(icon), completion]() mutable {
                if (!self || token != self->fetchState_.currentToken)
                    return;
                self->landLocalIcon(std::move(icon), completion);
            });
        });
}

void IconCandidateSearch::landLocalIcon(std::optional<LocalIcon> icon, const std::function<void()>& completion)
{
    if (icon) {
        // Must happen here and not in the decode, since the generic icon goes through QPixmap,
        // which belongs to the GUI thread.
        withGenericIcon(*icon);
        setCandidates({icon->candidate});
        setSourceType(icon->sourceType);
        fetchState_.targetURL = icon->path;
    } else {
        setCandidates({});
        setSourceType(ImageSourceType::webURL);
    }
    if (completion)
        completion();
}

void IconCandidateSearch::setCandidates(QList<IconCandidate> candidates)
{
    // Going from empty to empty is silent; any other call emits, even if the new list equals the
    // old one.
    if (candidates.isEmpty() && candidates_.isEmpty())
        return;
    candidates_ = std::move(candidates);
    emit candidatesChanged();
}

void IconCandidateSearch::setSourceType(ImageSourceType type)
{
    if (type == sourceType_)
        return;
    sourceType_ = type;
    emit sourceTypeChanged();
}

void IconCandidateSearch::status(const QString& text) const
{
    if (status_)
        status_(text);
}

} // namespace kestrune
