// The host's IPv4 address for the sync envelope: the address a remote on the
// local network can reach, that of the interface carrying the default route.
#include "link/wifi/MultipeerHostManager.h"

#include <QFile>
#include <algorithm>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace kestrune {

namespace {

// Interfaces that never face the remote: loopback, containers, bridges.
bool isExcludedInterface(const QString& name)
{
    // Only "lo" must match whole; the others match by prefix, so "docker0" and "veth1a" are both
    // dropped.
    return name == QLatin1String("lo") || name.startsWith(QLatin1String("docker")) || name.startsWith(QLatin1String("br-"))
        || name.startsWith(QLatin1String("veth")) || name.startsWith(QLatin1String("virbr"));
}

// The interfaces of the default IPv4 routes, lowest metric first.
QStringList defaultRouteInterfaces()
{
    // If the routing table cannot be opened, the empty list makes localIPv4Address() return its
    // fallback.
    QFile table(QStringLiteral("/proc/net/route"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    std::vector<std::pair<qint64, QString>> routes;
    table.readLine(); // header
    while (!table.atEnd()) {
        const QStringList f = QString::fromLatin1(table.readLine()).split(u'\t', Qt::SkipEmptyParts);
        // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
        if (f.size() < 8)
            continue;
        bool okFlags = false, okMetric = false;
        // Flags are hexadecimal while the metric is decimal: "0003" gives 3, whose lowest bit
        // marks the route as up.
        const uint flags = f[3].trimmed().toUInt(&okFlags, 16);
        const qint64 metric = f[6].trimmed().toLongLong(&okMetric);
        constexpr uint routeUp = 0x1;
        if (!okFlags || !okMetric || !(flags & routeUp))
            continue;
        if (f[1].trimmed() != QLatin1String("00000000") || f[7].trimmed() != QLatin1String("00000000"))
            continue;
        routes.emplace_back(metric, f[0].trimmed());
    }
    // Metrics 600 for wlan0 and 100 for eth0 give eth0, wlan0; a stable sort keeps the table's
    // order between equal metrics.
    std::stable_sort(routes.begin(), routes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList names;
    // An interface with several default routes is kept once, at the place of its lowest metric.
    for (const auto& [metric, name] : routes)
        if (!names.contains(name))
            names << name;
    return names;
}

} // namespace

QString MultipeerHostManager::localIPv4Address()
{
    const QString fallback = QStringLiteral("127.0.0.1");
    QStringList interfaces = defaultRouteInterfaces();
    interfaces.removeIf(isExcludedInterface);
    if (interfaces.isEmpty())
        return fallback;

    ifaddrs* list = nullptr;
    // Once this succeeds the list is ours to free, so the loops below leave by break and not by
    // return.
    if (getifaddrs(&list) != 0 || !list)
        return fallback;
    QString result;
    for (const QString& wanted : interfaces) {
        const QByteArray name = wanted.toLocal8Bit();
        // An interface has one entry per address, so the walk goes on past its unsuitable entries
        // until one yields a result.
        for (ifaddrs* a = list; a && result.isEmpty(); a = a->ifa_next) {
            if (!a->ifa_addr || !a->ifa_name || name != a->ifa_name)
                continue;
            const unsigned flags = a->ifa_flags;
            if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK) || a->ifa_addr->sa_family != AF_INET)
                continue;
            char host[NI_MAXHOST];
            // The family check above makes sizeof(sockaddr_in) the right length; NI_NUMERICHOST
            // gives the dotted digits without a name lookup.
            if (getnameinfo(a->ifa_addr, sizeof(sockaddr_in), host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
                continue;
            const QString text = QString::fromLatin1(host);
            // A link-local or loopback address leaves the result empty, so the next entry, then
            // the next interface, gets its turn.
            if (!text.startsWith(QLatin1String("169.254")) && !text.startsWith(QLatin1String("127.")))
                result = text;
        }
        if (!result.isEmpty())
            break;
    }
    freeifaddrs(list);
    return result.isEmpty() ? fallback : result;
}

} // namespace kestrune
