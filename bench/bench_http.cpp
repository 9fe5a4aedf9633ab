// Requests per second of the data-folder server for a 20 KB icon, with 50
// clients at once on loopback.
#include "link/wifi/TinyHTTPServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

using namespace kestrune;

namespace {

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<TinyHTTPServer> server;
    Fixture()
    {
        QDir().mkpath(dir.path() + "/uploads/icons");
        QFile f(dir.path() + "/uploads/icons/btn_0.png");
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(20 * 1024, 'x'));
        f.close();
        const uint16_t base = uint16_t(40000 + ::getpid() % 20000);
        server = std::make_unique<TinyHTTPServer>(dir.path(), std::vector<uint16_t> {base, uint16_t(base + 1), uint16_t(base + 2)});
        server->start();
    }
};

// One client: request, read to the close, again, until the budget is spent.
class Client : public QObject {
public:
    Client(uint16_t port, int* remaining, int* done)
        : port_(port)
        , remaining_(remaining)
        , done_(done)
    {
        next();
    }

private:
    void next()
    {
        if (*remaining_ <= 0)
            return;
        --*remaining_;
        auto* s = new QTcpSocket(this);
        auto* got = new qint64(0);
        connect(s, &QTcpSocket::connected, s, [s] { s->write("GET /uploads/icons/btn_0.png HTTP/1.1\r\n\r\n"); });
        connect(s, &QTcpSocket::readyRead, s, [s, got] { *got += s->readAll().size(); });
        connect(s, &QTcpSocket::disconnected, this, [this, s, got] {
            if (*got > 20 * 1024)
                ++*done_;
            delete got;
            s->deleteLater();
            next();
        });
        s->connectToHost(QHostAddress::LocalHost, port_);
    }
    uint16_t port_;
    int* remaining_;
    int* done_;
};

void BM_IconRequests50Clients(benchmark::State& state)
{
    Fixture fx;
    const uint16_t port = fx.server->activePort();
    for (auto _ : state) {
        int remaining = 2000, done = 0;
        std::vector<std::unique_ptr<Client>> clients;
        for (int i = 0; i < 50; ++i)
            clients.push_back(std::make_unique<Client>(port, &remaining, &done));
        while (done < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_IconRequests50Clients)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithQt(argc, argv);
}
