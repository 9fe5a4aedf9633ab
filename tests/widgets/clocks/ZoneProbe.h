#pragma once
// The clocks' zone oracle: what the C library's date prints, and this test
// program run again with the computer in another zone.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

namespace kestrune::test {

// Set in the child: the file its probe writes its lines to.
inline constexpr const char* kProbeOutput = "KESTRUNE_CLOCK_PROBE_OUTPUT";

// What date prints for these instants in zone tz, one line each, C locale.
inline QStringList dateOracle(const QString& tz, const QList<qint64>& epochs, const QString& format)
{
    QProcess date;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TZ", tz);
    env.insert("LC_ALL", "C");
    date.setProcessEnvironment(env);
    date.start("date", {"-f", "-", "+" + format});
    QByteArray in;
    for (qint64 e : epochs)
        in += "@" + QByteArray::number(e) + "\n";
    date.write(in);
    date.closeWriteChannel();
    if (!date.waitForFinished(20000))
        return {};
    return QString::fromUtf8(date.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Runs the one test `probe` of this program as a child with the computer
// in tz (and env adjusted further by adjust), and returns the lines it
// wrote to kProbeOutput; none when it failed.
inline QStringList runProbeChild(const QString& tz, const QString& probe,
                                 const std::function<void(QProcessEnvironment&)>& adjust = {})
{
    QTemporaryDir dir;
    const QString out = dir.path() + "/probe.txt";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TZ", tz);
    env.insert(kProbeOutput, out);
    if (adjust)
        adjust(env);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + probe});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return {};
    QFile f(out);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// The child's side: writes lines where the parent reads them.
inline bool writeProbeLines(const QStringList& lines)
{
    QFile f(qEnvironmentVariable(kProbeOutput));
    return f.open(QIODevice::WriteOnly) && f.write(lines.join('\n').toUtf8()) >= 0;
}

} // namespace kestrune::test
