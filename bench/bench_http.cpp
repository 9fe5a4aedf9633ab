// Requests per second of the data-folder server for a 20 KB icon, with 50
// clients at once on loopback; and what the host holds in memory while
// hundreds of clients ask for an 8 MB file and never read it.
#include "link/wifi/TinyHTTPServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <QThread>
#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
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
        QFile big(dir.path() + "/big.bin");
        big.open(QIODevice::WriteOnly);
        big.write(QByteArray(8 << 20, 'y'));
        big.close();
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
        // Spread over five addresses, as several remotes would be.
        s->bind(QHostAddress(QString("127.0.0.%1").arg(2 + (*remaining_ % 5))));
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

double residentMB() { return bench::residentBytes("VmRSS:") / (1024.0 * 1024.0); }

// Clients from twenty-six addresses (twenty each) that ask for the file and
// never read: the counter is how much the host's resident memory grew.
void BM_StalledReadersOfAnEightMegabyteFile(benchmark::State& state)
{
    Fixture fx;
    const uint16_t port = fx.server->activePort();
    const int clients = int(state.range(0));
    for (auto _ : state) {
        const double before = residentMB();
        std::vector<int> fds;
        for (int i = 0; i < clients; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in from {}, to {};
            from.sin_family = to.sin_family = AF_INET;
            ::inet_pton(AF_INET, QString("127.0.0.%1").arg(2 + i / 20).toLatin1().constData(), &from.sin_addr);
            ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
            to.sin_port = htons(port);
            ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
            static const char request[] = "GET /big.bin HTTP/1.1\r\n\r\n";
            if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0)
                ::send(fd, request, sizeof request - 1, MSG_NOSIGNAL);
            fds.push_back(fd);
        }
        QThread::msleep(1500); // the server fills what the sockets take, then waits
        state.counters["rss_growth_MB"] = residentMB() - before;
        for (int fd : fds)
            ::close(fd);
    }
}
BENCHMARK(BM_StalledReadersOfAnEightMegabyteFile)->Arg(520)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithQt(argc, argv);
}
