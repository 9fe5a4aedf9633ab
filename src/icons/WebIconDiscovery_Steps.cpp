// The pure steps of web icon discovery: the address, the page text, the link
// scan, the manifest, the fetch rule, the download list and acceptance.
#include "icons/WebIconDiscovery.h"

#include "icons/ImageProcessingUtilities.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <arpa/inet.h>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune {

// Turns typed text into a page URL, page bytes into text, text into icon links, links into a
// bounded download list, and downloaded bytes into accepted candidates. Each page is folded once
// into a ScanText, over which scanRule() runs the rules of linkRules(); the pattern strings here
// lend the scan only their labels and order. Hosts are judged on their text or literal address
// alone, without a lookup, so SearchRun resolves names itself and brings the addresses back to
// isRestrictedAddress(). Apart from constant tables built on first use, nothing is kept between
// calls, which lets SearchRun call these steps from pool threads as well as the main one.
const QList<IconLinkPattern>& iconLinkPatterns()
{
    // Row n is scanned with linkRules()[n]. A row added, moved or changed here needs the same
    // change there, or captures get the wrong label.
    static const QList<IconLinkPattern> rows = {
        {QStringLiteral("og:image"),
         QStringLiteral(R"(<meta[^>]+property=["']og:image["'][^>]+content=["']([^"']+)["'])")},
        {QStringLiteral("og:image(逆順)"),
         QStringLiteral(R"(<meta[^>]+content=["']([^"']+)["'][^>]+property=["']og:image["'])")},
        {QStringLiteral("twitter:image"),
         QStringLiteral(R"(<meta[^>]+property=["']twitter:image["'][^>]+content=["']([^"']+)["'])")},
        {QStringLiteral("twitter:image(逆順)"),
         QStringLiteral(R"(<meta[^>]+content=["']([^"']+)["'][^>]+property=["']twitter:image["'])")},
        {QStringLiteral("apple-touch-icon"),
         QStringLiteral(
             R"(<link[^>]+rel=["']apple-touch-icon(?:-precomposed)?["'][^>]+href=["']([^"']+)["'])")},
        {QStringLiteral("apple-touch-icon(逆順)"),
         QStringLiteral(
             R"(<link[^>]+href=["']([^"']+)["'][^>]+rel=["']apple-touch-icon(?:-precomposed)?["'])")},
        {QStringLiteral("icon sizes"),
         QStringLiteral(
             R"(<link[^>]+rel=["']icon["'][^>]+sizes=["'][^"']+["'][^>]+href=["']([^"']+)["'])")},
    };
    return rows;
}

const QString& manifestLinkPattern()
{
    // The scan does not read this text; it uses the last entry of linkRules(), which has to
    // express the same match.
    static const QString pattern =
        QStringLiteral(R"(<link[^>]+rel=["']manifest["'][^>]+href=["']([^"']+)["'])");
    return pattern;
}

namespace {

// ---- the link scan -----------------------------------------------------------
//
// Every pattern has one shape: a tag, then attributes, each after "[^>]+",
// each a name, "=", a quote, then a fixed value and a quote, or a run of
// non-quotes and a quote. A backtracking engine takes seconds over a page of
// unclosed tags; this scan gives the same matches in one pass per attribute.
//
// How the patterns choose: each "[^>]+" is greedy, so of the places where an
// attribute can follow (the same stretch between two ">", after the previous
// attribute's end) the last one from which the rest can still match wins.
// Whether the rest can match from an attribute depends on that attribute's
// place only, so per stretch the winner is one number, found from the last
// attribute backwards.

struct AttributeStep {
    // The final "=" is required: occurrences() lines up a name's last character with each '=' of
    // the page, so a name without it would never be found.
    std::string_view name;                // lower case, with "="
    std::vector<std::string_view> values; // fixed values; none = a run of non-quotes
    // Belongs only on a step without fixed values, since a fixed value's match carries no capture
    // range. With two capturing steps in one rule, the later would overwrite the earlier.
    bool capture = false;
};

// Steps stand in the order the attributes must appear in the tag, and there must be at least one,
// because scanRule() reads the table of the first step unconditionally. The views point at string
// literals, which outlive every scan.
struct LinkRule {
    std::string_view tag;
    std::vector<AttributeStep> steps;
};

// Rules in the order of iconLinkPatterns(); the manifest rule last.
const std::vector<LinkRule>& linkRules()
{
    static const std::vector<LinkRule> rules = [] {
        // Both spellings the pattern's optional "-precomposed" allows. Their order is free,
        // because matchStepAt() wants a quote directly after the value.
        const std::vector<std::string_view> touch = {"apple-touch-icon-precomposed", "apple-touch-icon"};
        const AttributeStep content{"content=", {}, true};
        const AttributeStep href{"href=", {}, true};
        // The "sizes=" step has neither fixed values nor a capture: the attribute must be present
        // and non-empty, but what it says is dropped.
        return std::vector<LinkRule>{
            {"<meta", {{"property=", {"og:image"}}, content}},
            {"<meta", {content, {"property=", {"og:image"}}}},
            {"<meta", {{"property=", {"twitter:image"}}, content}},
            {"<meta", {content, {"property=", {"twitter:image"}}}},
            {"<link", {{"rel=", touch}, href}},
            {"<link", {href, {"rel=", touch}}},
            {"<link", {{"rel=", {"icon"}}, {"sizes=", {}}, href}},
            {"<link", {{"rel=", {"manifest"}}, href}},
        };
    }();
    return rules;
}

bool isQuote(char c)
{
    // Either kind closes either kind, as in the patterns: content="it's" captures just "it".
    return c == '"' || c == '\'';
}

// The page with ASCII letters in lower case, one byte per UTF-16 unit, and
// where its '>', '<' and '=' are. Kelvin sign and long s fold to ASCII
// letters under the patterns' Unicode case-insensitivity; other non-ASCII
// units match nothing the patterns spell.
class ScanText {
public:
    explicit ScanText(QStringView text)
        : bytes_(std::size_t(text.size()), '\0')
    {
        const char16_t* units = text.utf16();
        char* out = bytes_.data();
        for (qsizetype i = 0, n = text.size(); i < n; ++i) {
            const char16_t u = units[i];
            char c;
            if (u < 0x80) {
                // Setting bit 0x20 lowers a capital: 'A' (0x41) becomes 0x61. The unsigned
                // subtraction makes units below 'A' wrap to huge numbers, so one comparison covers
                // both ends of the range.
                c = char(u | (unsigned(u - u'A') < 26u ? 0x20 : 0));
                // The marks are collected in rising order, which the binary search in stretchOf()
                // and the table building in scanRule() rely on.
                if (c == '>')
                    closers_.push_back(i);
                else if (c == '<')
                    openers_.push_back(i);
                else if (c == '=')
                    equals_.push_back(i);
            } else {
                // 0x80 equals no name, quote or bracket but still takes one place. Offsets into
                // bytes_ therefore stay valid in the original text, where captures are cut.
                c = u == 0x212A ? 'k' : u == 0x017F ? 's' : char(0x80);
            }
            out[i] = c;
        }
    }

    std::string_view bytes() const { return bytes_; }
    qsizetype size() const { return qsizetype(bytes_.size()); }

    // The stretch between two '>' that holds pos; -1 for a '>' or the end.
    qsizetype stretchOf(qsizetype pos) const
    {
        if (pos >= size() || bytes_[std::size_t(pos)] == '>')
            return -1;
        // The number of '>' before pos serves as the stretch's number. In "a>b>c" the marks are 1
        // and 3, so 'b' at 2 is in stretch 1 and 'c' at 4 in stretch 2.
        return std::lower_bound(closers_.begin(), closers_.end(), pos) - closers_.begin();
    }

    // Where a tag ("<meta") or an attribute name ("rel=") begins, in order.
    const std::vector<qsizetype>& occurrences(std::string_view word) const
    {
        // A word is searched for once and its list is then shared by the rules that use it. Map
        // nodes do not move, so a returned reference survives later insertions.
        const auto [it, fresh] = occurrences_.try_emplace(word);
        std::vector<qsizetype>& found = it->second;
        if (fresh && !word.empty()) {
            const std::string_view s = bytes_;
            const bool isTag = word.front() == '<';
            // A tag starts at its '<', while a name ends at its '=': for "rel=" back is 3, so an
            // '=' at 10 puts the name at 7. The end of a longer name counts too, as "href=" in
            // "data-href=", since "[^>]+" may swallow the rest.
            const qsizetype back = isTag ? 0 : qsizetype(word.size()) - 1;
            for (qsizetype mark : isTag ? openers_ : equals_) {
                const qsizetype at = mark - back;
                // The check for at >= 0 has to come first: an '=' near the start of the page gives
                // a negative place, and substr() throws for a start beyond the end.
                if (at >= 0 && s.substr(std::size_t(at), word.size()) == word)
                    found.push_back(at);
            }
        }
        return found;
    }

private:
    std::string bytes_;
    std::vector<qsizetype> closers_, openers_, equals_;
    // Filled from a const method without a lock, so one ScanText must stay within one thread. The
    // keys are views and need words that outlive the object, as the literals in linkRules() do.
    mutable std::map<std::string_view, std::vector<qsizetype>> occurrences_;
};

struct StepMatch {
    // One past the closing quote, where the next "[^>]+" begins. The capture range stays at -1 for
    // a fixed value.
    qsizetype end = -1;
    qsizetype captureBegin = -1;
    qsizetype captureEnd = -1;
};

// Tests for the attribute at exactly x, with nothing skipped: a space on either side of the "="
// means no match.
std::optional<StepMatch> matchStepAt(std::string_view s, qsizetype x, const AttributeStep& step)
{
    const auto n = qsizetype(s.size());
    if (s.substr(std::size_t(x)).substr(0, step.name.size()) != step.name)
        return std::nullopt;
    const qsizetype quote = x + qsizetype(step.name.size());
    if (quote >= n || !isQuote(s[std::size_t(quote)]))
        return std::nullopt;
    const qsizetype v = quote + 1;
    if (!step.values.empty()) {
        for (std::string_view value : step.values) {
            const qsizetype close = v + qsizetype(value.size());
            // The value must fill the quotes entirely: rel="icon" matches the value "icon", but
            // rel="shortcut icon" does not.
            if (close < n && s.substr(std::size_t(v), value.size()) == value && isQuote(s[std::size_t(close)]))
                return StepMatch{close + 1, -1, -1};
        }
        return std::nullopt;
    }
    // The patterns ask for at least one character, so an empty value such as href="" is no match.
    if (v >= n || isQuote(s[std::size_t(v)]))
        return std::nullopt;
    qsizetype close = v + 1;
    // The run may cross a '>', as the pattern's "[^\"']+" may, so the end can lie in a later
    // stretch than the start. Each run begins after a quote and stops at the next one, so the runs
    // of one step never overlap and together read the page at most once.
    while (close < n && !isQuote(s[std::size_t(close)]))
        ++close;
    // No closing quote before the end of the page, hence no match.
    if (close == n)
        return std::nullopt;
    return StepMatch{close + 1, v, close};
}

// Per stretch, the last place where a step and all steps after it match:
// (stretch, place) pairs in stretch order.
using LastPlaces = std::vector<std::pair<qsizetype, qsizetype>>;

qsizetype lastPlaceIn(const LastPlaces& places, qsizetype stretch)
{
    // Places are never negative, so (stretch, -1) sorts just before the entry of that stretch, if
    // there is one.
    const auto it = std::lower_bound(places.begin(), places.end(), std::make_pair(stretch, qsizetype(-1)));
    return it != places.end() && it->first == stretch ? it->second : -1;
}

// Where the step may start after "[^>]+" from pos: the winning place, or -1.
qsizetype placeAfter(const ScanText& text, const LastPlaces& places, qsizetype pos)
{
    const qsizetype stretch = text.stretchOf(pos);
    if (stretch < 0)
        return -1;
    const qsizetype place = lastPlaceIn(places, stretch);
    // "[^>]+" takes at least one character, so an attribute glued to the previous closing quote
    // does not count. If the last place is too early, every earlier one is too, which is why one
    // place per stretch is enough.
    return place >= pos + 1 ? place : -1;
}

// The captures of one rule, in document order; the first only if asked.
QStringList scanRule(const ScanText& text, QStringView original, const LinkRule& rule, bool firstOnly)
{
    const std::string_view s = text.bytes();
    const std::size_t k = rule.steps.size();
    std::vector<LastPlaces> last(k);
    // Runs from the last step to the first, because a place counts for step i only if step i + 1
    // can follow it, and that needs the finished table of step i + 1.
    for (std::size_t i = k; i-- > 0;) {
        const AttributeStep& step = rule.steps[i];
        for (const qsizetype x : text.occurrences(step.name)) {
            const auto m = matchStepAt(s, x, step);
            if (!m)
                continue;
            if (i + 1 < k && placeAfter(text, last[i + 1], m->end) < 0)
                continue;
            const qsizetype stretch = text.stretchOf(x);
            // Places come in rising order, so a later one in the same stretch replaces the
            // earlier. With content="a" content="b" after the property, the second stays and "b"
            // is captured, as the greedy pattern would choose.
            if (!last[i].empty() && last[i].back().first == stretch)
                last[i].back().second = x;
            else
                last[i].emplace_back(stretch, x);
        }
    }

    QStringList captures;
    qsizetype from = 0;
    for (const qsizetype start : text.occurrences(rule.tag)) {
        // A tag that starts inside the previous match is passed over, as a repeated pattern search
        // resumes at the end of its last match.
        if (start < from)
            continue;
        qsizetype at = start + qsizetype(rule.tag.size());
        // The only test a tag needs: a place in last[0] was recorded only because all later steps
        // can follow it.
        if (placeAfter(text, last[0], at) < 0)
            continue;
        QString capture;
        for (std::size_t i = 0; i < k; ++i) {
            // Neither x nor m can fail here, for each recorded place matched its own step and had
            // a follower. This holds only while the loop walks the steps with the same rule and
            // tables as above.
            const qsizetype x = placeAfter(text, last[i], at);
            const auto m = matchStepAt(s, x, rule.steps[i]);
            // Cut from the original, since the folded bytes have lost case and non-ASCII letters,
            // and paths can depend on both.
            if (rule.steps[i].capture)
                capture = original.mid(m->captureBegin, m->captureEnd - m->captureBegin).toString();
            at = m->end;
        }
        // Only this entity is read; others stay in the address as written.
        captures << capture.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        if (firstOnly)
            break;
        from = at;
    }
    return captures;
}

// ---- hosts ---------------------------------------------------------------------

QString bareHost(const QString& host)
{
    // "Example.COM." and "example.com" become the same text. One final dot is removed, not
    // several.
    QString h = host.toLower();
    if (h.endsWith(QLatin1Char('.')))
        h.chop(1);
    return h;
}

bool isRestrictedIPv4(quint32 a)
{
    const auto in = [a](quint32 net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); };
    return in(0x00000000, 8)       // 0/8: "this host"
        || in(0x0A000000, 8)       // 10/8
        || in(0x7F000000, 8)       // 127/8
        || in(0xA9FE0000, 16)      // 169.254/16
        || in(0xAC100000, 12)      // 172.16/12
        || in(0xC0A80000, 16);     // 192.168/16
}

// The address a literal host names, as the resolver reads it (inet_aton
// takes "127.1", "0x7f.1" and "2130706433" too); null for a name.
QHostAddress literalAddress(const QString& bare)
{
    in_addr v4{};
    // inet_aton() returns 0 for failure and stores network byte order, while QHostAddress takes
    // host order.
    if (inet_aton(bare.toLatin1().constData(), &v4) != 0)
        return QHostAddress(ntohl(v4.s_addr));
    QHostAddress a;
    if (bare.contains(QLatin1Char(':')) && a.setAddress(bare)) {
        bool mapped = false;
        const quint32 v4mapped = a.toIPv4Address(&mapped);
        if (mapped)
            return QHostAddress(v4mapped);
        // A zone, as in "fe80::1%eth0", plays no part in judging or comparing hosts.
        a.setScopeId(QString());
        return a;
    }
    return QHostAddress();
}

// Expects the form bareHost() gives; "Localhost" or "localhost." passed raw would not be
// recognised.
bool isRestrictedHost(const QString& bare)
{
    if (bare == QLatin1String("localhost") || bare.endsWith(QLatin1String(".localhost")))
        return true;
    const QHostAddress a = literalAddress(bare);
    // Any other name passes at this point, because nothing is resolved here. For hosts other than
    // the page's own, SearchRun::fetch() looks the name up and checks each address.
    if (a.isNull())
        return false;
    if (a.protocol() == QAbstractSocket::IPv4Protocol)
        return isRestrictedIPv4(a.toIPv4Address());
    const Q_IPV6ADDR b = a.toIPv6Address();
    const bool unspecified = std::all_of(b.c, b.c + 16, [](quint8 c) { return c == 0; });
    // The masks keep just the prefix bits: febf::1 has 0xBF & 0xC0 = 0x80 and is link-local,
    // fd12::1 has 0xFD & 0xFE = 0xFC and is unique local.
    return unspecified || a.isLoopback()
        || (b[0] == 0xFE && (b[1] & 0xC0) == 0x80)  // fe80::/10 link-local
        || (b[0] == 0xFE && (b[1] & 0xC0) == 0xC0)  // fec0::/10 site-local
        || (b[0] & 0xFE) == 0xFC;                   // fc00::/7 unique local
}

bool sameHost(const QString& a, const QString& b)
{
    const QString x = bareHost(a);
    const QString y = bareHost(b);
    if (x == y)
        return true;
    const QHostAddress ax = literalAddress(x);
    return !ax.isNull() && ax == literalAddress(y);
}

} // namespace

// ---- the address and the page ---------------------------------------------------

QString WebIconDiscovery::normalizedAddressText(const QString& addressText)
{
    const QString text = addressText.trimmed();
    if (text.isEmpty())
        return text;
    if (!text.startsWith(QLatin1String("http://")) && !text.startsWith(QLatin1String("https://"))
        && !text.startsWith(QLatin1Char('/')) && text.contains(QLatin1Char('.'))
        && !text.contains(QLatin1Char(' ')))
        return QStringLiteral("https://") + text;
    return text;
}

std::optional<QUrl> WebIconDiscovery::pageAddress(const QString& addressText)
{
    const QString text = normalizedAddressText(addressText);
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text);
    // The scheme test also refuses text that starts with "/", which parses as a relative address.
    // On none, startSearch() completes with an empty list and makes no request.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        || url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QString> WebIconDiscovery::pageText(const QByteArray& body, bool cutShort)
{
    qsizetype length = body.size();
    if (cutShort) {
        // Drop a last character whose bytes the limit cut off.
        for (qsizetype back = 1; back <= 4 && back <= length; ++back) {
            const auto c = quint8(body[length - back]);
            if ((c & 0xC0) == 0x80)
                continue;
            // Walks back over continuation bytes to the lead byte and compares lengths. A body
            // ending in E3 81 has its lead at back = 2 but needs 3 bytes, so both go; E3 81 82 is
            // whole and stays. Four continuation bytes in a row leave the length alone, and the
            // decoder then reports the error.
            const int needed = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (needed > back)
                length -= back;
            break;
        }
    }
    // Stateless makes an incomplete sequence at the end an error, instead of being held back for a
    // further call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a proxy that does its work on conversion, so the QString type matters: with
    // auto, hasError() would be asked before any byte was decoded.
    QString text = decoder.decode(QByteArrayView(body.constData(), length));
    // A character takes at least one UTF-16 unit, so too few units settle the matter before the
    // slower count.
    if (decoder.hasError() || text.size() < minimumPageCharacters)
        return std::nullopt;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // Stops at the 101st boundary, so a long page is not walked to its end. A letter with a
    // combining accent counts once.
    while (count < minimumPageCharacters && graphemes.toNextBoundary() >= 0)
        ++count;
    if (count < minimumPageCharacters)
        return std::nullopt;
    return text;
}

// ---- links ---------------------------------------------------------------------

QList<std::pair<QString, QString>> WebIconDiscovery::matchIconLinkPatterns(QStringView pageText)
{
    const ScanText text(pageText);
    const QList<IconLinkPattern>& rows = iconLinkPatterns();
    QList<std::pair<QString, QString>> found;
    for (qsizetype row = 0; row < rows.size(); ++row)
        for (const QString& capture : scanRule(text, pageText, linkRules()[std::size_t(row)], false))
            found.append({rows[row].label, capture});
    return found;
}

std::optional<QString> WebIconDiscovery::matchManifestLink(QStringView pageText)
{
    const QStringList captures = scanRule(ScanText(pageText), pageText, linkRules().back(), true);
    if (captures.isEmpty())
        return std::nullopt;
    return captures.first();
}

WebIconDiscovery::ExtractedIconLinks WebIconDiscovery::extractIconLinks(QStringView pageText,
                                                                      const QUrl& pageAddress)
{
    // One index serves all the rules, manifest included, so the page is folded once.
    const ScanText text(pageText);
    const QList<IconLinkPattern>& rows = iconLinkPatterns();
    ExtractedIconLinks result;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        for (const QString& capture : scanRule(text, pageText, linkRules()[std::size_t(row)], false)) {
            const IconAddress address = IconAddress::relativeTo(capture, pageAddress);
            // Repeated addresses are kept here; downloadList() removes them.
            if (address.url().isValid())
                result.links.append({address, rows[row].label});
        }
    }
    const QStringList manifest = scanRule(text, pageText, linkRules().back(), true);
    if (!manifest.isEmpty()) {
        const QUrl url = IconAddress::relativeTo(manifest.first(), pageAddress).url();
        // Valid does not mean fetchable: the caller checks isFetchable() before it requests the
        // manifest.
        if (url.isValid())
            result.manifest = url;
    }
    return result;
}

QList<IconLink> WebIconDiscovery::manifestIconLinks(const QByteArray& manifestJson, const QUrl& manifestAddress)
{
    const QJsonDocument doc = QJsonDocument::fromJson(manifestJson);
    const QJsonValue icons = doc.object().value(QLatin1String("icons"));
    // Malformed JSON gives a null document and a missing key an undefined value, and both end
    // here.
    if (!doc.isObject() || !icons.isArray())
        return {};
    const QJsonArray entries = icons.toArray();
    // One entry of another type voids the whole list: [{"src":"a.png"}, 5] gives no links. An
    // object without a text "src" is merely skipped below.
    if (!std::all_of(entries.begin(), entries.end(), [](const QJsonValue& v) { return v.isObject(); }))
        return {};
    QList<IconLink> links;
    for (const QJsonValue& entry : entries) {
        const QJsonValue src = entry.toObject().value(QLatin1String("src"));
        if (!src.isString())
            continue;
        const IconAddress address = IconAddress::relativeTo(src.toString(), manifestAddress);
        if (address.url().isValid())
            links.append({address, QStringLiteral("Manifest")});
    }
    return links;
}

bool WebIconDiscovery::isRestrictedAddress(const QHostAddress& address)
{
    return isRestrictedHost(address.toString());
}

bool WebIconDiscovery::isOwnHost(const QUrl& url, const QString& ownHost)
{
    return sameHost(bareHost(url.host()), ownHost);
}

bool WebIconDiscovery::isFetchable(const QUrl& url, const QString& ownHost)
{
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return false;
    const QString host = bareHost(url.host());
    if (host.isEmpty())
        return false;
    return !isRestrictedHost(host) || sameHost(host, ownHost);
}

QList<IconLink> WebIconDiscovery::downloadList(const QList<IconLink>& links, const QUrl& pageAddress,
                                               const QString& ownHost)
{
    QList<IconLink> list;
    const auto add = [&list, &ownHost](const IconLink& link) {
        if (!isFetchable(link.address.url(), ownHost))
            return;
        const bool known = std::any_of(list.begin(), list.end(),
                                       [&](const IconLink& l) { return l.address == link.address; });
        // The first label stays, which matters later: if the page itself declares /favicon.ico as
        // a sized icon, it keeps that label and must meet the minimum size.
        if (!known)
            list.append(link);
    };
    for (const IconLink& link : links) {
        // Counts accepted entries, not links looked at, so refused and repeated links use up no
        // room. The root files come after the limit, and the list can reach maxLinks + 2, or 34.
        if (list.size() >= maxLinks)
            break;
        add(link);
    }
    add({IconAddress::relativeTo(QStringLiteral("/apple-touch-icon.png"), pageAddress),
         QStringLiteral("ルート apple-touch-icon")});
    add({IconAddress::relativeTo(QStringLiteral("/favicon.ico"), pageAddress), QStringLiteral("favicon.ico")});
    return list;
}

// ---- acceptance ------------------------------------------------------------------

namespace {

// Decoded at most candidateSide on its longer side; the size is the file's.
IconCandidate candidateOf(const QImage& image, const QSize& size, const IconAddress& address, const QString& label)
{
    return {address, label, image, qint64(size.width()), qint64(size.height())};
}

QImage candidateImage(const QByteArray& body, QSize* size)
{
    const int side = WebIconDiscovery::candidateSide;
    // Both acceptance paths decode through here and so share the same bounds. They read the size
    // only once the image is known not to be null.
    return ImageProcessingUtilities::decodeRasterImageData(body, QSize(side, side), size);
}

} // namespace

std::optional<IconCandidate> WebIconDiscovery::directImageCandidate(const QByteArray& body,
                                                                    const QUrl& pageAddress)
{
    QSize size;
    const QImage image = candidateImage(body, &size);
    if (image.isNull())
        return std::nullopt;
    // No minimum size applies to a page that is itself an image. SearchRun calls this only with a
    // body that was not cut short.
    return candidateOf(image, size, IconAddress::absolute(pageAddress), QStringLiteral("直接画像"));
}

std::optional<IconCandidate> WebIconDiscovery::acceptIconCandidate(const QByteArray& body,
                                                                   const IconAddress& address,
                                                                   const QString& label)
{
    QSize size;
    const QImage image = candidateImage(body, &size);
    if (image.isNull())
        return std::nullopt;
    // Judged on the file's size, not the decoded one: a 1024x392 file passes, though fitted into
    // 512 its shorter side is only 196. The label must match the text downloadList() gives the
    // root icon.
    if (std::min(size.width(), size.height()) < minimumShorterSide && label != QLatin1String("favicon.ico"))
        return std::nullopt;
    return candidateOf(image, size, address, label);
}

} // namespace kestrune
