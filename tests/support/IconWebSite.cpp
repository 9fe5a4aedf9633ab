/*
 * Runs a Python web server over a temporary folder and, once it has named its port, steers it
 * through files alone. Bodies go under "site", while redirects, statuses and stalls become entries
 * in one rule table that addRule writes to site/routes.json. What the server received is read back
 * from requests.log, parsed anew on each call.
 */
#include "IconWebSite.h"

#include "ChildProcess.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace kestrune::test {

IconWebSite::IconWebSite()
{
    if (!dir_.isValid())
        return;
    QDir(dir_.path()).mkpath("site");
    process_ = std::make_unique<QProcess>();
    process_->setStandardErrorFile(QProcess::nullDevice());
    process_->start("python3", {QStringLiteral(KESTRUNE_SOURCE_DIR_SUPPORT) + "/tests/support/icon_http_server.py",
                                "--root", dir_.filePath("site"), "--log", dir_.filePath("requests.log")});
    if (!process_->waitForStarted(10000))
        return;
    QByteArray line;
    // The port line may arrive in pieces, so they are joined up to the newline. The 20 seconds
    // apply to each wait, not to the whole loop.
    while (!line.contains('\n') && process_->waitForReadyRead(20000))
        line += process_->readAllStandardOutput();
    // "PORT 8123\n" gives 8123; text that is no number gives 0, which ok() reports as failure.
    if (line.startsWith("PORT "))
        port_ = quint16(line.mid(5).trimmed().toUInt());
}

IconWebSite::~IconWebSite()
{
    endChild(process_.get());
}

QString IconWebSite::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

void IconWebSite::addFile(const QString& path, const QByteArray& body)
{
    // "/a/" lands in site/a/index.html and "/a.png" in site/a.png. The path must begin with "/",
    // or the name runs into "site".
    writeFile(dir_.filePath("site" + path + (path.endsWith('/') ? "index.html" : "")), body);
}

void IconWebSite::addRule(const QString& path, const QJsonObject& rule)
{
    // A later rule for the same path replaces the earlier one; rules for other paths stay, as the
    // whole table is written again.
    routes_[path] = rule;
    // Whole or not at all: the server reads the file on every request.
    QSaveFile file(dir_.filePath("site/routes.json"));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(routes_).toJson());
        file.commit();
    }
}

void IconWebSite::addRedirect(const QString& path, const QString& location, int status)
{
    addRule(path, {{"status", status}, {"location", location}});
}

void IconWebSite::addStatus(const QString& path, int status, const QString& bodyPath)
{
    addRule(path, {{"status", status}, {"file", bodyPath}});
}

void IconWebSite::addStall(const QString& path, const QString& how, const QString& bodyPath)
{
    QJsonObject rule{{"stall", how}};
    if (!bodyPath.isEmpty())
        rule["file"] = bodyPath;
    addRule(path, rule);
}

QList<IconWebSite::Request> IconWebSite::requests() const
{
    QList<Request> list;
    for (const QByteArray& line : readFile(dir_.filePath("requests.log")).split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        // The empty piece after the last newline and a half-written line both parse to an empty
        // object and are skipped.
        if (!o.isEmpty())
            list.append({o["path"].toString(), o["host"].toString(), o["user_agent"].toString()});
    }
    return list;
}

int IconWebSite::requestCount(const QString& path) const
{
    int n = 0;
    for (const Request& r : requests())
        n += r.path == path;
    return n;
}

QByteArray magickImage(int w, int h, const QString& format, const QString& color)
{
    QProcess convert;
    convert.start("convert", {"-size", QStringLiteral("%1x%2").arg(w).arg(h), "xc:" + color, format + ":-"});
    if (!convert.waitForFinished(30000) || convert.exitStatus() != QProcess::NormalExit || convert.exitCode() != 0)
        return {};
    return convert.readAllStandardOutput();
}

} // namespace kestrune::test
