/*
 * Turns macro text into steps that can be played without further parsing. A script is split into
 * lines; each line becomes a pause, a single stroke or a burst, or is dropped when its key is
 * unknown. Key and modifiers come from parseKeyCombination, while a parameter in brackets adds the
 * hold time or the burst rate. Shortcut URLs use a separate, stricter reader for their modifier
 * list.
 */
#include "actions/control/MacroScript.h"

#include <QList>

#include "actions/control/VirtualKeyCode.h"
#include "model/MacroParameter.h"
#include "model/NumberText.h"

#include <cmath>
#include <limits>

namespace kestrune {

namespace {

// Blanks are spaces (any Unicode space separator) and tabs, not line breaks.
QStringView trimBlanks(QStringView v)
{
    auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c.category() == QChar::Separator_Space; };
    while (!v.isEmpty() && blank(v.front()))
        v = v.mid(1);
    while (!v.isEmpty() && blank(v.back()))
        v.chop(1);
    return v;
}

bool isAscii(QStringView v)
{
    for (QChar c : v)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

uint64_t asciiModifierFlag(QStringView word)
{
    // The longest words, "command" and "control", have 7 letters, so anything longer cannot match
    // and the buffer of 8 is never overrun.
    if (word.size() > 7)
        return 0;
    char lower[8];
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char c = char(word[i].unicode());
        lower[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    const QLatin1StringView w(lower, word.size());
    if (w == "cmd" || w == "command")
        return KeyFlagCommand;
    if (w == "shift")
        return KeyFlagShift;
    if (w == "opt" || w == "option")
        return KeyFlagOption;
    if (w == "ctrl" || w == "control")
        return KeyFlagControl;
    return 0;
}

// Compared after full Unicode lower-casing, with a fast path for ASCII.
uint64_t macroModifierFlag(QStringView word)
{
    if (isAscii(word))
        return asciiModifierFlag(word);
    const QString lower = word.toString().toLower();
    return isAscii(lower) ? asciiModifierFlag(lower) : 0;
}

// A burst types at least one stroke; a count that is not a finite 64-bit
// number (an absurd rate) types just one.
int64_t burstStrokes(double rate, int64_t durationMs)
{
    const double interval = 1.0 / rate;
    // The duration divided by the time per stroke: 8 strokes a second for 1000 ms gives 1000 / 125
    // = 8. A zero or negative duration falls under the limit of 2 below and still types one
    // stroke.
    const double strokes = std::trunc(double(durationMs) / (interval * 1000.0));
    if (!std::isfinite(strokes) || strokes >= 9223372036854775808.0 || strokes < 2.0)
        return 1;
    return int64_t(strokes);
}

int64_t burstGapNs(double rate)
{
    // A rate of 8 gives 125,000,000 ns; a rate of 5000 would give 200,000 ns and is raised to
    // 1,000,000.
    const double ns = std::trunc((1.0 / rate) * 1e9);
    if (!std::isfinite(ns) || ns >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    // At most one stroke a millisecond: a faster rate would type on the main
    // thread without ever yielding to it.
    return ns < 1e6 ? int64_t(1'000'000) : int64_t(ns);
}

} // namespace

KeyCombination parseKeyCombination(QStringView text)
{
    KeyCombination combo;
    qsizetype start = 0;
    while (true) {
        const qsizetype plus = text.indexOf(u'+', start);
        const QStringView piece = text.mid(start, plus < 0 ? -1 : plus - start);
        const QStringView name = trimBlanks(piece);
        // No further "+" means this piece is the key. "cmd+shift+4" collects two flags and then
        // looks up "4"; a text ending in "+" looks up an empty name.
        if (plus < 0) {
            combo.keyCode = virtualKeyCode(name);
            return combo;
        }
        combo.flags |= macroModifierFlag(name);
        start = plus + 1;
    }
}

std::optional<MacroStep> parseMacroLine(QStringView line)
{
    // Numbers are tested first, so a line "4" is a pause of 4 ms and not the key 4.
    if (const auto ms = parseWholeInt64(line))
        return MacroStep{MacroStep::Kind::Wait, *ms};

    QStringView combination = line;
    std::optional<MacroParameter> parameter;
    // The last brackets of the line are taken. If their content is no parameter, the line stays
    // whole and is read as a combination, brackets included.
    const qsizetype open = line.lastIndexOf(u'(');
    const qsizetype close = line.lastIndexOf(u')');
    if (open >= 0 && close > open) {
        parameter = parseMacroParameter(trimBlanks(line.mid(open + 1, close - open - 1)).toString());
        if (parameter)
            combination = line.left(open);
    }
    const KeyCombination combo = parseKeyCombination(combination);
    if (!combo.keyCode)
        return std::nullopt;

    MacroStep step;
    step.keyCode = *combo.keyCode;
    step.flags = combo.flags;
    // A positive rate is what makes a burst; without one, the parameter's milliseconds are the
    // time the key is held.
    if (parameter && parameter->strokesPerSecond > 0.0) {
        step.kind = MacroStep::Kind::Turbo;
        step.milliseconds = parameter->milliseconds;
        step.strokes = burstStrokes(parameter->strokesPerSecond, parameter->milliseconds);
        step.gapNs = burstGapNs(parameter->strokesPerSecond);
    } else {
        step.kind = MacroStep::Kind::Press;
        step.milliseconds = parameter ? parameter->milliseconds : 0;
    }
    return step;
}

std::vector<MacroStep> parseMacroScript(const QString& script)
{
    std::vector<MacroStep> steps;
    for (const QStringView raw : QStringView(script).split(u'\n')) {
        // Trimming also removes the "\r" of Windows line ends, which would otherwise become part
        // of a key name.
        const QStringView line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (auto step = parseMacroLine(line))
            steps.push_back(*step);
    }
    return steps;
}

uint64_t shortcutModifierFlags(QStringView mods)
{
    uint64_t flags = 0;
    // Pieces are not trimmed: "cmd, shift" sets Command only, because " shift" with its blank
    // matches nothing.
    for (const QStringView piece : mods.split(u',', Qt::SkipEmptyParts)) {
        if (piece == u"cmd")
            flags |= KeyFlagCommand;
        else if (piece == u"shift")
            flags |= KeyFlagShift;
        else if (piece == u"opt")
            flags |= KeyFlagOption;
        else if (piece == u"ctrl")
            flags |= KeyFlagControl;
    }
    return flags;
}

} // namespace kestrune
