// The host's address for the sync envelope, probed inside network
// namespaces made for the test: veth pairs with private 10.x addresses that
// exist only in the namespace, routes that lead nowhere, no traffic sent.
#include "link/wifi/MultipeerHostManager.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kestrune;
using namespace kestrune::test;

namespace {

constexpr const char* probeOutput = "KESTRUNE_ADDRESS_PROBE_OUT";

bool run(const QStringList& args, QString* output = nullptr)
{
    QProcess p;
    p.start("ip", args);
    if (!p.waitForFinished(10000)) {
        if (output)
            *output = p.errorString();
        return false;
    }
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// One namespace for one case, removed with it.
class Namespace {
public:
    explicit Namespace(const QString& tag)
        : name_(QString("kst-%1-%2").arg(::getpid()).arg(tag))
    {
        ok_ = run({"netns", "add", name_});
        if (ok_)
            ok_ = exec({"link", "set", "lo", "up"});
    }
    ~Namespace()
    {
        if (ok_)
            run({"netns", "delete", name_});
    }
    bool ok() const { return ok_; }
    bool exec(QStringList args)
    {
        QString out;
        const bool done = run(QStringList {"-n", name_} + args, &out);
        if (!done)
            ADD_FAILURE() << "ip " << args.join(' ').toStdString() << ": " << out.toStdString();
        return done;
    }
    // A veth pair inside the namespace, both ends up, the first with an address.
    bool pair(const QString& a, const QString& b, const QString& address)
    {
        return exec({"link", "add", a, "type", "veth", "peer", "name", b}) && exec({"addr", "add", address, "dev", a})
            && exec({"link", "set", a, "up"}) && exec({"link", "set", b, "up"});
    }
    // localIPv4Address as a process inside the namespace sees it.
    QString probe()
    {
        QTemporaryDir dir;
        const QString out = dir.path() + "/address";
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(probeOutput, out);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start("ip", {"netns", "exec", name_, QCoreApplication::applicationFilePath(),
                       "--gtest_filter=LocalAddressProbe.Print"});
        if (!p.waitForFinished(30000))
            return "timeout";
        return QString::fromUtf8(readFile(out)).trimmed();
    }

private:
    QString name_;
    bool ok_ = false;
};

// Whether / is a mount point, as it is everywhere but in a chroot.
bool rootIsAMountPoint()
{
    QFile mounts("/proc/self/mountinfo");
    if (!mounts.open(QIODevice::ReadOnly))
        return true; // cannot tell: let ip answer
    for (const QByteArray& line : mounts.readAll().split('\n'))
        if (line.split(' ').value(4) == "/")
            return true;
    return false;
}

// Why this machine does not let the test make a namespace and work inside
// it, or nothing when it does. Where / is no mount point (a chroot) ip
// cannot remount it for the namespace, and would leave its /run/netns
// mount behind: that is not even tried.
QString namespacesRefused()
{
    if (!rootIsAMountPoint())
        return "/ is no mount point (a chroot?)";
    const QString name = QString("kst-%1-can").arg(::getpid());
    QString why;
    if (!run({"netns", "add", name}, &why))
        return "ip netns add: " + why;
    if (!run({"-n", name, "link", "set", "lo", "up"}, &why))
        why = "ip -n: " + why;
    else if (!run({"netns", "exec", name, "true"}, &why))
        why = "ip netns exec: " + why;
    else
        why.clear();
    run({"netns", "delete", name});
    return why;
}

} // namespace

// The helper mode: run inside a namespace by the tests below.
TEST(LocalAddressProbe, Print)
{
    const QByteArray out = qgetenv(probeOutput);
    if (out.isEmpty())
        GTEST_SKIP() << "runs only as the probe of LocalIPv4Address";
    ASSERT_TRUE(writeFile(QString::fromLocal8Bit(out), MultipeerHostManager::localIPv4Address().toUtf8()));
}

TEST(LocalIPv4Address, FollowsTheDefaultRoute)
{
    if (!qEnvironmentVariableIsEmpty(probeOutput))
        GTEST_SKIP() << "the probe does not run the cases";
    if (const QString why = namespacesRefused(); !why.isEmpty())
        GTEST_SKIP() << "network namespaces are not permitted here: " << why.toStdString();

    {
        Namespace ns("lo");
        EXPECT_EQ(ns.probe(), "127.0.0.1") << "loopback only";
    }
    {
        Namespace ns("def");
        ASSERT_TRUE(ns.pair("lan0", "lan0p", "10.200.0.1/24"));
        ASSERT_TRUE(ns.pair("side0", "side0p", "10.200.9.1/24"));
        EXPECT_EQ(ns.probe(), "127.0.0.1") << "addresses but no default route";
        ASSERT_TRUE(ns.exec({"route", "add", "default", "via", "10.200.0.2", "dev", "lan0"}));
        EXPECT_EQ(ns.probe(), "10.200.0.1");
    }
    {
        Namespace ns("met");
        ASSERT_TRUE(ns.pair("wan0", "wan0p", "10.201.0.1/24"));
        ASSERT_TRUE(ns.pair("wlan0", "wlan0p", "10.202.0.1/24"));
        ASSERT_TRUE(ns.exec({"route", "add", "default", "via", "10.201.0.2", "dev", "wan0", "metric", "600"}));
        ASSERT_TRUE(ns.exec({"route", "add", "default", "via", "10.202.0.2", "dev", "wlan0", "metric", "100"}));
        EXPECT_EQ(ns.probe(), "10.202.0.1") << "the preferred (lowest metric) route";
    }
    {
        Namespace ns("brg");
        ASSERT_TRUE(ns.pair("docker0", "docker0p", "10.203.0.1/24"));
        ASSERT_TRUE(ns.exec({"route", "add", "default", "via", "10.203.0.2", "dev", "docker0"}));
        EXPECT_EQ(ns.probe(), "127.0.0.1") << "a container bridge never faces a remote";
        ASSERT_TRUE(ns.pair("eth0", "eth0p", "10.204.0.1/24"));
        ASSERT_TRUE(ns.exec({"route", "add", "default", "via", "10.204.0.2", "dev", "eth0", "metric", "700"}));
        EXPECT_EQ(ns.probe(), "10.204.0.1") << "the next default route that can";
    }
    {
        Namespace ns("ll");
        ASSERT_TRUE(ns.pair("eth0", "eth0p", "169.254.7.7/16"));
        ASSERT_TRUE(ns.exec({"route", "add", "default", "dev", "eth0"}));
        EXPECT_EQ(ns.probe(), "127.0.0.1") << "link-local only";
    }
}
