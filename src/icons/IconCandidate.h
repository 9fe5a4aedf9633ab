#pragma once
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>
#include <algorithm>

namespace kestrune {

// Where a suggested icon came from: the text as it was written and the
// address it is relative to. A link a page writes keeps its own text, so an
// absolute and a relative link to one file are two addresses. Two addresses
// are equal only when both text and base are.
struct IconAddress {
    QString text;
    QUrl base; // empty when text is absolute

    // The absolute address (the one fetched).
    QUrl url() const;
    // An address that is its own absolute text (a page, a local file).
    static IconAddress absolute(const QUrl& url);
    // text read against base; base is kept only when text is relative.
    static IconAddress relativeTo(const QString& text, const QUrl& base);

    bool operator==(const IconAddress&) const = default;
};

// A suggested icon image with the label of what found it ("og:image",
// "Manifest", "App Icon" ...). Size in points, truncated toward zero; the
// decoder gives every image one point per pixel. No equality of its own.
struct IconCandidate {
    IconAddress url;
    QString source;
    QImage image; // shared; readers never change it
    qint64 width = 0;
    qint64 height = 0;

    qint64 shorterSide() const { return std::min(width, height); }
};

// Larger shorter side first; stable, so equal sides keep their order.
void sortIconCandidatesBySize(QList<IconCandidate>& candidates);

} // namespace kestrune
