/*
 * Lists the open tabs of two browsers by running a generated AppleScript program and reading its
 * text answer. scan() looks for the browsers among the running applications, script() joins a
 * block for each one found, and the runner's result passes through parseBrowserTabRecords() to the
 * caller's completion. The blocks and the parser share one record format, so a change to the
 * separators or the order of fields must be made in both.
 */
#include "panel/ScriptBrowserTabSource.h"

#include "actions/script/SafeAppleScriptRunner.h"
#include "platform/AppCatalog.h"

namespace kestrune {

namespace {

QString block(const QString& application, const QString& titleProperty, const QString& titleVariable,
    const QString& browser)
{
    // The three nested try blocks confine an error to one tab, one window or one application, and
    // records gathered before it are kept. The closing quote after the browser's name stands on a
    // line of its own, so the string literal includes a line break, and that break ends the
    // record.
    const QString lines[] = {
        QStringLiteral("try"),
        QStringLiteral("    tell application \"") + application + u'"',
        QStringLiteral("        repeat with w in windows"),
        QStringLiteral("            try"),
        QStringLiteral("                repeat with t in tabs of w"),
        QStringLiteral("                    try"),
        QStringLiteral("                        set tabURL to URL of t"),
        QStringLiteral("                        set ") + titleVariable + QStringLiteral(" to ") + titleProperty
            + QStringLiteral(" of t"),
        QStringLiteral("                        if tabURL is not missing value and tabURL is not \"\" then"),
        QStringLiteral("                            set out to out & ") + titleVariable
            + QStringLiteral(" & \"||\" & tabURL & \"||") + browser,
        QStringLiteral("\""),
        QStringLiteral("                        end if"),
        QStringLiteral("                    end try"),
        QStringLiteral("                end repeat"),
        QStringLiteral("            end try"),
        QStringLiteral("        end repeat"),
        QStringLiteral("    end tell"),
        QStringLiteral("end try"),
    };
    QString out;
    for (const QString& l : lines)
        out += l + u'\n';
    return out;
}

// An application's bundle identifier here is its desktop entry's id.
QString bundleIdentifierOf(const RunningApp& app)
{
    // Lower case without the suffix, to match the constants in scan(): "com.google.Chrome.desktop"
    // becomes "com.google.chrome".
    QString id = app.entryId;
    if (id.endsWith(u".desktop"))
        id.chop(8);
    return id.toLower();
}

} // namespace

QStringList ScriptBrowserTabSource::browserNames() const
{
    return {QStringLiteral("Safari"), QStringLiteral("Chrome")};
}

QString ScriptBrowserTabSource::script(bool safari, bool chrome)
{
    QString s = QStringLiteral("set out to \"\"\n");
    if (safari)
        s += block(QStringLiteral("Safari"), QStringLiteral("name"), QStringLiteral("tabName"), QStringLiteral("Safari"));
    if (chrome)
        s += block(QStringLiteral("Google Chrome"), QStringLiteral("title"), QStringLiteral("tabTitle"),
            QStringLiteral("Chrome"));
    s += QStringLiteral("\nreturn out\n");
    return s;
}

bool ScriptBrowserTabSource::scan(double timeoutSeconds, Completion done)
{
    bool safari = false, chrome = false;
    for (const RunningApp& app : AppCatalog::shared().running()) {
        const QString id = bundleIdentifierOf(app);
        const QString name = app.name.toLower();
        safari = safari || id == u"com.apple.safari" || name == u"safari";
        chrome = chrome || id == u"com.google.chrome" || name == u"google chrome" || name == u"chrome";
    }
    // False means that nothing was started and done will not be called.
    if (!safari && !chrome)
        return false;
    SafeAppleScriptRunner::runAsync(script(safari, chrome), timeoutSeconds,
        [done = std::move(done)](std::optional<QString> output, std::optional<QString> error) {
            // A run without output yields an empty list, and the error is passed on beside it.
            done(parseBrowserTabRecords(output.value_or(QString())), std::move(error));
        });
    return true;
}

QList<BrowserTabRecord> parseBrowserTabRecords(const QString& output)
{
    QList<BrowserTabRecord> out;
    for (const QString& line : output.split(u'\n')) {
        QStringList parts = line.split(QStringLiteral("||"));
        if (parts.size() < 3)
            continue;
        BrowserTabRecord r;
        // Taken from the end: "a||b||u||Safari" gives the browser "Safari", then the address "u",
        // and the two parts left are joined again to the title "a||b".
        r.browser = parts.takeLast();
        r.url = parts.takeLast();
        r.title = parts.join(QStringLiteral("||"));
        out << r;
    }
    return out;
}

} // namespace kestrune
