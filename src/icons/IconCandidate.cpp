/*
 * Keeps a link as written and resolves it only when the absolute address is asked for; candidates
 * are ranked by their shorter side.
 */
#include "icons/IconCandidate.h"

#include <algorithm>

namespace kestrune {

QUrl IconAddress::url() const
{
    const QUrl reference(text);
    return base.isEmpty() ? reference : base.resolved(reference);
}

IconAddress IconAddress::absolute(const QUrl& url)
{
    return {url.toString(QUrl::FullyEncoded), {}};
}

IconAddress IconAddress::relativeTo(const QString& text, const QUrl& base)
{
    return {text, QUrl(text).isRelative() ? base : QUrl()};
}

void sortIconCandidatesBySize(QList<IconCandidate>& candidates)
{
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const IconCandidate& a, const IconCandidate& b) {
                         // A 512 x 100 banner counts as 100 and comes after a 128 x 128 icon.
                         return a.shorterSide() > b.shorterSide();
                     });
}

} // namespace kestrune
