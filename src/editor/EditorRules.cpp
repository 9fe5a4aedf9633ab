/*
 * Holds the decisions behind a PAD editor as stateless functions over ButtonConfig records, plus
 * the geometry of its grid. An edited draft is compared with its starting record by draftDiffers,
 * and normalizedForSave then turns it into the stored form, choosing the cleanup by the kind that
 * saveAction reads from the URL prefix. faceChanged compares an old record with a saved one. For
 * the console, selectionDump passes the action URL through maskedActionURL before printing it.
 * EditorGridLayout::compute must run before cellRect and indexAt, which both work from the cell
 * size it sets.
 */
#include "editor/EditorRules.h"

#include "core/PercentEncoding.h"
#include "model/ConfigManager.h"
#include "model/PadActionParser.h"

#include <QStringDecoder>
#include <QUrl>
#include <algorithm>

namespace kestrune {

namespace {

QString trim(const QString& s) { return s.trimmed(); }

// The time zone a MONITOR PAD shows, with absent and blank reading "Local".
QString zoneOf(const std::optional<QString>& zone)
{
    const QString z = zone ? zone->trimmed() : QString();
    return z.isEmpty() ? QStringLiteral("Local") : z;
}

// The match is case-sensitive.
bool startsWithAny(const QString& s, std::initializer_list<const char*> prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(), [&](const char* p) { return s.startsWith(QLatin1String(p)); });
}

// Swift's debug form of an optional text: Optional("...") or nil.
QString optionalDebug(const std::optional<QString>& s)
{
    if (!s)
        return QStringLiteral("nil");
    QString escaped = *s;
    // Backslashes are doubled first; done later, that step would also double the ones added before
    // quotes and newlines.
    escaped.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\"")).replace(u'\n', QLatin1String("\\n"));
    return QStringLiteral("Optional(\"") + escaped + QStringLiteral("\")");
}

QString orNil(const std::optional<QString>& s) { return s ? *s : QStringLiteral("nil"); }

bool isPasswordName(const QString& name)
{
    // "password" matches anywhere in the name, as in "dbPassword", while the short forms must be
    // the whole name, so "compass" is not taken for one.
    const QString n = name.toLower();
    return n.contains(QLatin1String("password")) || n == u"passwd" || n == u"pass" || n == u"pwd";
}

} // namespace

QString EditorRules::normalizedFieldText(const std::optional<QString>& text)
{
    const QString t = text ? trim(*text) : QString();
    return t == u"clear" ? QString() : t;
}

bool EditorRules::isPlaceholderActionURL(const QString& url, const QString& id)
{
    // The id matters only for the restore form: restoring another PAD's layout counts as a real
    // action.
    const QString t = trim(url);
    return t.isEmpty() || t == u"sys://control" || t == u"sys://monitor" || t == u"sys://trackpad"
        || t == QStringLiteral("sys://workspace/restore?id=") + id;
}

int64_t EditorRules::effectiveDebounce(const std::optional<int64_t>& debounceMs)
{
    return debounceMs && *debounceMs != 0 ? *debounceMs : 250;
}

bool EditorRules::draftDiffers(const ButtonConfig& draft, const ButtonConfig& initial)
{
    const QString a = trim(draft.actionURL), b = trim(initial.actionURL);
    if (a != b) {
        // Two stand-ins for "no action" are no change.
        if (!isPlaceholderActionURL(a, draft.id()) || !isPlaceholderActionURL(b, initial.id()))
            return true;
    }
    if (trim(draft.label) != trim(initial.label) || trim(draft.emoji) != trim(initial.emoji))
        return true;
    // These fields go through normalizedFieldText, so a colour going from absent to "clear" does
    // not count as an edit.
    for (auto field : {&ButtonConfig::fillColor, &ButtonConfig::borderColor, &ButtonConfig::iconColor,
                       &ButtonConfig::iconPath, &ButtonConfig::targetApp})
        if (normalizedFieldText(draft.*field) != normalizedFieldText(initial.*field))
            return true;
    // Typing 250 where the record had no debounce is no change, since both read as 250.
    if (effectiveDebounce(draft.debounceMs) != effectiveDebounce(initial.debounceMs))
        return true;
    if (draft.turboCount.value_or(0) != initial.turboCount.value_or(0)
        || draft.turboIntervalMs.value_or(0) != initial.turboIntervalMs.value_or(0))
        return true;
    return zoneOf(draft.timezoneId) != zoneOf(initial.timezoneId);
}

EditorRules::SaveAction EditorRules::saveAction(const QString& url)
{
    if (url.startsWith(QLatin1String("sys://monitor")))
        return SaveAction::monitor;
    if (startsWithAny(url, {"sys://trackpad", "sys://volume", "sys://brightness", "sys://shortcut", "sys://macro",
                            "sys://control", "sys://workspace"}))
        return SaveAction::hostAction;
    if (startsWithAny(url, {"http://", "https://"}))
        return SaveAction::web;
    if (url.isEmpty())
        return SaveAction::empty;
    return SaveAction::other;
}

QString EditorRules::targetAppForPath(const QString& url)
{
    const QString t = trim(url);
    QString p = QString(t).remove(QStringLiteral("file://"));
    if (const auto bytes = percentDecodeStrict(p.toUtf8())) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The decoder converts only when its result is turned into a QString, so this must come
        // before hasError is read.
        const QString decoded = utf8(*bytes);
        p = utf8.hasError() ? t : decoded;
    } else {
        p = t;
    }
    // The lower-cased copy serves only the suffix test; the name returned is cut from p and keeps
    // its case.
    const QString lower = p.toLower();
    if (lower.endsWith(QLatin1String(".app")) || lower.endsWith(QLatin1String(".app/"))
        || lower.endsWith(QLatin1String(".desktop")))
        return lastPathComponent(p);
    return {};
}

ButtonConfig EditorRules::normalizedForSave(const ButtonConfig& draft)
{
    ButtonConfig out = draft;
    // Refers to the draft and not to out, so rewriting out.actionURL below leaves the value being
    // tested untouched.
    const QString& u = draft.actionURL;
    auto dropTiming = [&out] {
        out.debounceMs.reset();
        out.turboCount.reset();
        out.turboIntervalMs.reset();
    };
    switch (saveAction(u)) {
    case SaveAction::monitor:
    case SaveAction::empty:
        // The target becomes a present but empty text, whereas dropTiming makes its fields absent.
        // normalizedFieldText reads an empty target and an absent one alike.
        out.targetApp = QString();
        dropTiming();
        break;
    case SaveAction::hostAction:
        // Only the bare URL gets the default settings; one that already has a query keeps its own.
        if (u == u"sys://trackpad")
            out.actionURL = QLatin1String(defaultTrackpadURL);
        out.targetApp = QString();
        dropTiming();
        break;
    case SaveAction::web: out.targetApp = QString(); break;
    case SaveAction::other: out.targetApp = targetAppForPath(u); break;
    }

    // An emoji replaces a custom picture.
    out.emoji = trim(draft.emoji);
    if (!out.emoji.isEmpty())
        out.iconPath = QString();

    // Fill wins over border: with fill "red" and border "blue" the style is "filled" and the
    // colour class "red". The border colour itself stays in the record.
    const QString fill = draft.fillColor.value_or(QStringLiteral("clear"));
    const QString border = draft.borderColor.value_or(QStringLiteral("clear"));
    if (fill != u"clear") {
        out.style = QStringLiteral("filled");
        out.colorClass = fill;
    } else if (border != u"clear") {
        out.style = QStringLiteral("outline");
        out.colorClass = border;
    } else {
        out.style = QStringLiteral("none");
        out.colorClass = QStringLiteral("standby-gray");
    }

    if (out.actionURL.toLower().startsWith(QLatin1String("http")))
        out.actionURL = cleanWebURL(out.actionURL);
    return out;
}

bool EditorRules::faceChanged(const ButtonConfig& old, const ButtonConfig& saved)
{
    // Values are compared exactly, unlike in draftDiffers, so absent against empty or "clear"
    // counts as a change here.
    return saved.label != old.label || saved.emoji != old.emoji || saved.fillColor != old.fillColor
        || saved.iconColor != old.iconColor || saved.borderColor != old.borderColor || saved.iconPath != old.iconPath;
}

QString EditorRules::faceLabel(const ButtonConfig& pad)
{
    if (isTrackpad(pad) && (pad.label.isEmpty() || pad.label.startsWith(QLatin1String("PAD"))))
        return QStringLiteral("TRACK PAD");
    return pad.label;
}

bool EditorRules::isGeneratedIconPath(const QString& path)
{
    // The markers are looked for in the whole path, folder names included.
    return path.contains(QLatin1String("_auto_")) || path.contains(QLatin1String("_preview_"));
}

QString EditorRules::statusName(const ButtonConfig& pad) { return pad.label.isEmpty() ? pad.id() : pad.label; }

// Absent debounce and turbo values print as 0, so the debounce shown is the stored one and not the
// 250 that effectiveDebounce would give.
QStringList EditorRules::selectionDump(const ButtonConfig& pad)
{
    const QString rule(39, u'=');
    return {
        rule,
        QStringLiteral("🎯 PAD Selected: ") + pad.id(),
        QStringLiteral("  Label         : ") + pad.label,
        QStringLiteral("  Action URL    : ") + maskedActionURL(pad.actionURL),
        QStringLiteral("  Target App    : ") + optionalDebug(pad.targetApp),
        QStringLiteral("  Emoji         : ") + pad.emoji,
        QStringLiteral("  Color Class   : ") + pad.colorClass,
        QStringLiteral("  Icon Path     : ") + orNil(pad.iconPath),
        QStringLiteral("  Style         : ") + orNil(pad.style),
        QStringLiteral("  Fill Color    : ") + orNil(pad.fillColor),
        QStringLiteral("  Border Color  : ") + orNil(pad.borderColor),
        QStringLiteral("  Icon Color    : ") + orNil(pad.iconColor),
        QStringLiteral("  Turbo         : count=%1, ms=%2")
            .arg(pad.turboCount.value_or(0))
            .arg(pad.turboIntervalMs.value_or(0)),
        QStringLiteral("  Debounce      : ") + QString::number(pad.debounceMs.value_or(0)),
        rule,
    };
}

QString EditorRules::maskedActionURL(const QString& url)
{
    QString out = url;
    // user:password@ of an address with an authority
    const qsizetype scheme = out.indexOf(QLatin1String("://"));
    if (scheme > 0) {
        const qsizetype start = scheme + 3;
        qsizetype end = start;
        while (end < out.size() && out[end] != u'/' && out[end] != u'?' && out[end] != u'#')
            ++end;
        // Taking the last '@' and the first colon covers a password that itself contains either
        // character.
        const qsizetype at = out.lastIndexOf(u'@', end - 1);
        if (at >= start) {
            const qsizetype colon = out.indexOf(u':', start);
            if (colon >= 0 && colon < at)
                out.replace(colon + 1, at - colon - 1, QStringLiteral("***"));
        }
    }
    // Searched in out after the step above, since "***" may have shifted the positions.
    const qsizetype q = out.indexOf(u'?');
    if (q < 0)
        return out;
    qsizetype end = out.indexOf(u'#', q + 1);
    if (end < 0)
        end = out.size();
    QStringList items = out.mid(q + 1, end - q - 1).split(u'&');
    bool changed = false;
    for (QString& item : items) {
        const qsizetype eq = item.indexOf(u'=');
        // The name is percent-decoded before the test, so "pass%77ord" is recognised too. Items
        // with an empty name or value stay as they are.
        if (eq > 0 && eq + 1 < item.size() && isPasswordName(QUrl::fromPercentEncoding(item.left(eq).toUtf8()))) {
            item = item.left(eq + 1) + QStringLiteral("***");
            changed = true;
        }
    }
    // out.mid(end) puts back the fragment: "?user=a&pwd=b#x" becomes "?user=a&pwd=***#x".
    return changed ? out.left(q + 1) + items.join(u'&') + out.mid(end) : out;
}

EditorRules::KeyAction EditorRules::decideKey(bool escape, bool control, const QString& letter,
                                              const KeyContext& context)
{
    if (!context.hasSelection)
        return KeyAction::pass;
    // Keys of another window, or of a pop-up or dialog over this one, are theirs.
    if (!context.inEditorWindow)
        return KeyAction::pass;
    // Tested before the focus check, so Escape reverts even while a field is being edited.
    if (escape)
        return KeyAction::revert;
    // With a field focused, Ctrl+C and Ctrl+V are passed on for the field's own text.
    if (context.anyFieldFocused || !control || letter.isEmpty())
        return KeyAction::pass;
    if (letter == u"c")
        return KeyAction::copy;
    if (letter == u"v" && context.hasCopy)
        return KeyAction::paste;
    return KeyAction::pass;
}

EditorGridLayout EditorGridLayout::compute(QSizeF size)
{
    EditorGridLayout l;
    const double w = size.width(), h = size.height();
    l.gridWidth = w - columnWidth - dividerWidth;
    // Six cells have five gaps between them. At 900 x 550 the grid is 525 wide, so byWidth is (501
    // - 40) / 6, about 76.8, and byHeight is (526 - 32) / 5 = 98.8; the smaller one is used.
    const double byWidth = (std::max(0.0, l.gridWidth - 2 * padding) - (columns - 1) * spacing) / columns;
    const double byHeight = (std::max(0.0, h - 2 * padding) - (rows - 1) * spacing) / rows;
    // The minimum wins over fitting: in a small window the cells stay at 50 and can reach past
    // gridArea.
    l.cell = std::max(minimumCell, std::min(byWidth, byHeight));
    l.gridArea = QRectF(0, 0, std::max(0.0, l.gridWidth), h);
    // QRectF::right() is x plus width, so the divider and the column adjoin without a gap or
    // overlap.
    l.divider = QRectF(l.gridArea.right(), 0, dividerWidth, h);
    l.column = QRectF(l.divider.right(), 0, columnWidth, h);
    l.panel = l.column.adjusted(4, 0, -5, 0);
    return l;
}

QRectF EditorGridLayout::cellRect(int row, int column) const
{
    // With a cell of 50, index 8 is row 1, column 2, and its corner lies at (128, 70).
    return QRectF(padding + column * (cell + spacing), padding + row * (cell + spacing), cell, cell);
}

int EditorGridLayout::indexAt(QPointF point) const
{
    // A point in the padding or in a gap between cells hits no slot.
    for (int i = 0; i < rows * columns; ++i)
        if (cellRect(i).contains(point))
            return i;
    return -1;
}

} // namespace kestrune
