#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace kestrune::test {

// A web site on 127.0.0.1 for icon discovery: Python's http.server with a
// small handler (icon_http_server.py) serving files written here, with
// redirects, error bodies and stalled answers on chosen paths, and a log of
// every request it received.
class IconWebSite {
public:
    IconWebSite();
    ~IconWebSite();
    bool ok() const { return port_ != 0; }
    quint16 port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by path.
    QString url(const QString& path) const;

    // A path ending in "/" is its folder's "index.html".
    void addFile(const QString& path, const QByteArray& body);
    // path answers with status and Location.
    void addRedirect(const QString& path, const QString& location, int status = 302);
    // path answers with status and the body of the file at bodyPath.
    void addStatus(const QString& path, int status, const QString& bodyPath);
    // path never answers ("before"), sends headers and half of the file at
    // bodyPath and then nothing ("body"), or sends headers and then a byte
    // every half second for ever ("trickle").
    void addStall(const QString& path, const QString& how = QStringLiteral("before"),
                  const QString& bodyPath = QString());

    struct Request {
        QString path;
        QString host;
        QString userAgent;
    };
    QList<Request> requests() const;
    int requestCount(const QString& path) const;

private:
    void addRule(const QString& path, const QJsonObject& rule);

    QTemporaryDir dir_;
    std::unique_ptr<QProcess> process_;
    QJsonObject routes_;
    quint16 port_ = 0;
};

// An image made by ImageMagick's convert: w x h of one colour, in the format
// convert names ("png", "jpg", "ico", "gif", ...). Empty when convert fails.
QByteArray magickImage(int w, int h, const QString& format, const QString& color = QStringLiteral("red"));

#define KESTRUNE_REQUIRE_WEB_SITE(site)                                                      \
    do {                                                                                     \
        if (!(site).ok())                                                                    \
            GTEST_SKIP() << "python3 could not start the test web site";                     \
    } while (0)

} // namespace kestrune::test
