/*
 * Computes what a new target makes of a PAD: each editing rule takes the PAD by reference, changes
 * a copy and returns it, so the caller decides when to write it. Web and host addresses are told
 * by their prefix or scheme, paths by the extension of their last component. Drops take two steps:
 * dropURL picks the URL out of the mime data, and dropped later turns that URL into PAD fields.
 */
#include "panel/TriggerTargetRules.h"

#include "editor/EditorRules.h"
#include "model/ConfigManager.h"
#include "model/NumberText.h"

#include <QMimeData>

namespace kestrune {

namespace {

QString extensionOf(const QString& lastComponent)
{
    // A dot at index 0 does not count: ".app" has no extension, while "Safari.app" gives "app" and
    // "a.tar.gz" gives "gz".
    const qsizetype dot = lastComponent.lastIndexOf(u'.');
    return dot > 0 ? lastComponent.mid(dot + 1).toLower() : QString();
}

QString withoutExtension(const QString& lastComponent)
{
    const qsizetype dot = lastComponent.lastIndexOf(u'.');
    return dot > 0 ? lastComponent.left(dot) : lastComponent;
}

QString withoutTrailingSlashes(QString path)
{
    // The size test keeps the root "/" itself. Without the cut, "/Applications/Safari.app/" would
    // end in a slash rather than in the bundle's name.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

bool asksForSearch(const QString& t)
{
    return !t.isEmpty() && (t.startsWith(u"http") || t.endsWith(u".app") || t.contains(u'/'));
}

std::optional<QUrl> absoluteURL(const QString& text)
{
    // Strict mode refuses malformed text instead of repairing it. Text without a scheme, such as
    // "notes.txt" or "/tmp/a", parses as a relative URL and is turned down.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

bool TriggerTargetRules::isWebAddress(const QString& trimmed)
{
    return trimmed.startsWith(u"http://") || trimmed.startsWith(u"https://");
}

bool TriggerTargetRules::isApplicationName(const QString& lastComponent)
{
    const QString ext = extensionOf(lastComponent);
    return ext == u"app" || ext == u"desktop";
}

TriggerTargetRules::Change TriggerTargetRules::committed(const ButtonConfig& pad)
{
    Change c {pad, std::nullopt};
    const QString t = trimmedWhitespaceAndNewlines(pad.actionURL);
    // A web address is never an application, whatever its host ends in.
    const QString app = isWebAddress(t) ? QString() : EditorRules::targetAppForPath(t);
    if (!app.isEmpty())
        c.pad.targetApp = app;
    else if (!t.startsWith(u"sys://"))
        c.pad.targetApp = QString();
    // Only the search gets the trimmed text; actionURL stays as it was typed.
    if (asksForSearch(t))
        c.iconSearch = t;
    return c;
}

std::optional<ButtonConfig> TriggerTargetRules::afterTextChange(const ButtonConfig& pad)
{
    const QString t = trimmedWhitespaceAndNewlines(pad.actionURL);
    const bool clears = t.isEmpty() || isWebAddress(t) || t.startsWith(u"sys://");
    // An empty targetApp is already cleared and needs no write, but an absent one still becomes
    // the empty text.
    if (!clears || (pad.targetApp && pad.targetApp->isEmpty()))
        return std::nullopt;
    ButtonConfig out = pad;
    out.targetApp = QString();
    return out;
}

ButtonConfig TriggerTargetRules::dropped(const ButtonConfig& pad, const QUrl& url)
{
    ButtonConfig out = pad;
    const bool web = url.scheme().startsWith(u"http");
    if (web) {
        out.actionURL = url.toString(QUrl::FullyEncoded);
        out.targetApp = QString();
        if (out.label.isEmpty())
            out.label = url.host().isEmpty() ? QStringLiteral("Web") : url.host();
        return out;
    }
    // A file URL ending in "/My%20App.app/" becomes the path "/My App.app", which gives the
    // targetApp "My App.app" and, for a PAD without one, the label "My App".
    out.actionURL = withoutTrailingSlashes(url.path(QUrl::FullyDecoded));
    const QString last = lastPathComponent(out.actionURL);
    out.targetApp = isApplicationName(last) ? last : QString();
    if (out.label.isEmpty())
        out.label = withoutExtension(last);
    return out;
}

TriggerTargetRules::Change TriggerTargetRules::chosen(const ButtonConfig& pad, const QString& path, bool isFolder)
{
    const QString clean = withoutTrailingSlashes(path);
    QString local = clean;
    // The slash is added to the address only. An application bundle is a folder too, so its name
    // is read from the path without the slash.
    if (isFolder && !local.endsWith(u'/'))
        local += u'/';
    Change c {pad, clean};
    c.pad.actionURL = QUrl::fromLocalFile(local).toString(QUrl::FullyEncoded);
    const QString last = lastPathComponent(clean);
    c.pad.targetApp = isApplicationName(last) ? last : QString();
    if (c.pad.label.isEmpty())
        c.pad.label = withoutExtension(last);
    return c;
}

std::optional<QUrl> TriggerTargetRules::dropURL(const QMimeData& data)
{
    if (data.hasUrls()) {
        const QList<QUrl> urls = data.urls();
        // When the data has URLs, an unusable first one ends the search; the formats below are not
        // tried.
        if (urls.isEmpty() || !urls.first().isValid() || urls.first().isEmpty())
            return std::nullopt;
        return urls.first();
    }
    static const QString mozURL = QStringLiteral("text/x-moz-url");
    if (data.hasFormat(mozURL)) {
        // UTF-16: the address, a line feed, the title.
        const QByteArray raw = data.data(mozURL);
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()), raw.size() / 2);
        return absoluteURL(text.section(u'\n', 0, 0));
    }
    if (data.hasText())
        return absoluteURL(data.text());
    return std::nullopt;
}

} // namespace kestrune
