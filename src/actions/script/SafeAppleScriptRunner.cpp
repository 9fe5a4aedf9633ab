/*
 * Runs a script in a child process, collects both output streams until it exits or its time is up,
 * and turns the outcome into an optional output and an optional error. The asynchronous form is
 * the blocking one moved to a pool thread, so both share the same time-out and error rules.
 */
#include "actions/script/SafeAppleScriptRunner.h"

#include "core/Numbers.h"
#include "core/Settings.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <algorithm>
#include <QThreadPool>
#include <QElapsedTimer>

namespace kestrune {

QString SafeAppleScriptRunner::interpreterPath()
{
    const QString configured = Settings::shared().value(interpreterSettingKey).toString();
    return configured.isEmpty() ? QStringLiteral("/usr/bin/osascript") : configured;
}

bool SafeAppleScriptRunner::interpreterAvailable()
{
    const QFileInfo fi(interpreterPath());
    return fi.isFile() && fi.isExecutable();
}

namespace {
std::optional<QString> decodeTrimmed(const QByteArray& bytes)
{
    // Bytes that are not valid UTF-8 give no text at all rather than text with replacement
    // characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text.trimmed();
}
} // namespace

ScriptResult SafeAppleScriptRunner::run(const QString& script, double timeoutSeconds)
{
    QProcess process;
    process.setProgram(interpreterPath());
    process.setArguments({"-e", script});
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(5000)) {
        QString message = process.errorString();
        return {std::nullopt, message.isEmpty() ? QStringLiteral("The script interpreter could not be launched") : message};
    }
    // waitForFinished keeps reading both pipes while it waits, so a script
    // that prints a lot cannot stall on a full pipe.
    QElapsedTimer clock;
    // The clock starts once the process runs, so the wait for the start, up to 5 s, is not taken
    // from the script's budget.
    clock.start();
    const qint64 budget = qint64(std::max(0.0, timeoutSeconds) * 1000.0);
    QByteArray out, err;
    while (process.state() != QProcess::NotRunning) {
        const qint64 left = budget - clock.elapsed();
        if (left <= 0)
            break;
        // Short slices of at most 50 ms move the output into our buffers regularly and let the
        // loop check the deadline again.
        process.waitForFinished(int(std::min<qint64>(left, 50)));
        out += process.readAllStandardOutput();
        err += process.readAllStandardError();
    }
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(500)) {
            process.kill();
            process.waitForFinished(1000); // reap it: no zombie survives the call
        }
        return {std::nullopt, "osascript timed out after " + shortestDoubleText(timeoutSeconds) + "s"};
    }
    // Picks up what arrived between the last read in the loop and the exit.
    out += process.readAllStandardOutput();
    err += process.readAllStandardError();
    ScriptResult result;
    result.output = decodeTrimmed(out);
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return result;
    // A crashed process has no meaningful exit code, so -1 stands in for it. The code shows up
    // only when stderr cannot be decoded; an empty stderr gives an empty error text, which still
    // marks a failure.
    const int status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    auto errText = decodeTrimmed(err);
    result.error = errText ? *errText : "Process terminated with code " + QString::number(status);
    return result;
}

void SafeAppleScriptRunner::runAsync(const QString& script, double timeoutSeconds,
    std::function<void(std::optional<QString>, std::optional<QString>)> completion)
{
    QThreadPool::globalInstance()->start([script, timeoutSeconds, completion = std::move(completion)] {
        ScriptResult r = run(script, timeoutSeconds);
        if (completion)
            completion(r.output, r.error);
    });
}

QString SafeAppleScriptRunner::escapeStringLiteral(const QString& value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (QChar c : value) {
        // Each input character is looked at once, so an added backslash is not escaped again: a"b
        // becomes a\"b.
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace kestrune
