// The real executable on a private X server with a window manager and no
// system tray: the editor window opens at start, Ctrl+Q closes it and
// leaves the host running, a second start brings it back, and Quit in the
// popover (reached from the header) ends the host with exit code 0.
#include "app/HostMenuModel.h"
#include "app/HostMenuView.h"
#include "app/MainHostModel.h"
#include "app/EditorWindow.h"
#include "support/ChildProcess.h"
#include "support/ImageBombs.h"
#include "support/TempHome.h"
#include "support/XServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iostream>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace kestrune;

namespace {

struct WindowInfo {
    bool found = false;
    bool viewable = false;
    QRect geometry;
};

// xwininfo's view of the window of that name.
WindowInfo windowNamed(const QString& display, const QString& name)
{
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    p.setProcessEnvironment(env);
    p.start("xwininfo", {"-name", name});
    p.waitForFinished(5000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    WindowInfo w;
    if (p.exitCode() != 0)
        return w;
    auto num = [&](const char* label) {
        const QRegularExpressionMatch m = QRegularExpression(QString(label) + R"(:\s+(-?\d+))").match(out);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    w.found = true;
    w.viewable = out.contains("IsViewable");
    w.geometry = QRect(num("Absolute upper-left X"), num("Absolute upper-left Y"), num("Width"), num("Height"));
    return w;
}

bool waitUntil(const std::function<bool()>& pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QThread::msleep(30);
    }
    return true;
}

struct Pointer {
    Display* dpy;
    explicit Pointer(const QString& display) : dpy(XOpenDisplay(display.toLocal8Bit().constData())) {}
    ~Pointer()
    {
        if (dpy)
            XCloseDisplay(dpy);
    }
    void click(QPoint at)
    {
        XTestFakeMotionEvent(dpy, -1, at.x(), at.y(), 0);
        XSync(dpy, False);
        QThread::msleep(80);
        XTestFakeButtonEvent(dpy, 1, True, 0);
        XSync(dpy, False);
        QThread::msleep(40);
        XTestFakeButtonEvent(dpy, 1, False, 0);
        XSync(dpy, False);
    }
    void ctrlKey(KeySym key)
    {
        const KeyCode ctrl = XKeysymToKeycode(dpy, XK_Control_L), k = XKeysymToKeycode(dpy, key);
        XTestFakeKeyEvent(dpy, ctrl, True, 0);
        XTestFakeKeyEvent(dpy, k, True, 0);
        XTestFakeKeyEvent(dpy, k, False, 0);
        XTestFakeKeyEvent(dpy, ctrl, False, 0);
        XSync(dpy, False);
    }
};

} // namespace

// The real host's surroundings: this server, the home's folders, no
// usbmuxd and no session bus.
static QProcessEnvironment hostEnvironment(const test::XServer& server, const test::TempHome& home)
{
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", server.display());
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    env.insert("XDG_DATA_HOME", home.dataHome());
    env.insert("XDG_CONFIG_HOME", home.configHome());
    env.insert("XDG_RUNTIME_DIR", home.root());
    env.insert("USBMUXD_SOCKET_ADDRESS", "UNIX:" + home.root() + "/no-usbmuxd");
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.root() + "/no-bus");
    return env;
}

TEST(HostUnderX, WindowAtStartReopenAndQuitFromThePopover)
{
    test::XServer server({{"1600x1000x24"}, true});
    KESTRUNE_REQUIRE_X(server);
    test::TempHome home;
    // Not a fresh installation: without a tray the window opens all the same.
    test::writeFile(home.configHome() + "/Kestrune/Kestrune.conf",
                    "[General]\nhas_launched_before=true\nhas_shown_background_notice=true\n");
    const QProcessEnvironment env = hostEnvironment(server, home);
    auto start = [&](QProcess& p) {
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(KESTRUNE_BINARY_DIR "/src/kestrune", {});
        return p.waitForStarted(5000);
    };

    QProcess host;
    ASSERT_TRUE(start(host));
    QByteArray out;
    auto read = [&] {
        host.waitForReadyRead(50);
        out += host.readAll();
    };
    const QString title = EditorWindowGeometry::title();
    ASSERT_TRUE(waitUntil([&] { read(); return windowNamed(server.display(), title).viewable; }, 15000)) << out.constData();
    // The window can show before the launch line has reached the pipe.
    EXPECT_TRUE(waitUntil([&] { read(); return out.contains("[ID0400.001] KESTRUNE MenuBar Host successfully launched!"); }, 5000))
        << out.constData();

    // Ctrl+Q: the window closes, the host stays.
    Pointer x(server.display());
    ASSERT_TRUE(x.dpy);
    QProcess::execute("env", {"DISPLAY=" + server.display(), "wmctrl", "-a", title});
    QThread::msleep(200);
    x.ctrlKey(XK_q);
    ASSERT_TRUE(waitUntil([&] { read(); return !windowNamed(server.display(), title).viewable; }, 5000));
    EXPECT_EQ(host.state(), QProcess::Running);

    // Started again: the running host opens its window; the second process ends.
    QProcess second;
    ASSERT_TRUE(start(second));
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAll().contains("Host already running"));
    WindowInfo editor;
    ASSERT_TRUE(waitUntil([&] { read(); editor = windowNamed(server.display(), title); return editor.viewable; }, 5000));

    // The header's host-menu button opens the popover; its Quit ends the host.
    const MainHeaderLayout header = MainHeaderLayout::compute(editor.geometry.width(), HostTab::assign, true);
    ASSERT_TRUE(header.hostMenu);
    x.click(editor.geometry.topLeft() + header.hostMenu->center().toPoint());
    WindowInfo popover;
    ASSERT_TRUE(waitUntil([&] { read(); popover = windowNamed(server.display(), "KESTRUNE Host"); return popover.viewable; }, 5000));
    EXPECT_EQ(popover.geometry.width(), 320);
    EXPECT_GE(popover.geometry.height(), 420);
    const HostMenuLayout menu = HostMenuLayout::compute(HostMenuModel(HostMenuSnapshot {}));
    QThread::msleep(150);
    x.click(popover.geometry.topLeft() + menu.quitButton.center().toPoint());
    ASSERT_TRUE(waitUntil([&] { read(); return host.state() == QProcess::NotRunning; }, 10000)) << out.constData();
    out += host.readAll();
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0) << out.constData();
    // Shut down in order: the wireless side, USB, then the process.
    const qsizetype wifi = out.indexOf("🛑 Advertising stopped & session disconnected for sleep.");
    const qsizetype usb = out.indexOf("[USBMuxHostManager] [ID0450.003] Preparing for system sleep");
    const qsizetype stopped = out.indexOf("Host stopped");
    EXPECT_GE(wifi, 0) << out.constData();
    EXPECT_GT(usb, wifi);
    EXPECT_GT(stopped, usb);
}

// Icons that once hung the first paint (an SVG naming a FIFO) or kept the
// main thread decoding (PNG bombs): the window opens, and SIGTERM still
// ends the host at once.
TEST(HostUnderX, HostileIconsInTheStoreLeaveTheHostQuittingOnSigterm)
{
    test::XServer server({{"1600x1000x24"}, true});
    KESTRUNE_REQUIRE_X(server);
    test::TempHome home;
    test::writeFile(home.configHome() + "/Kestrune/Kestrune.conf",
                    "[General]\nhas_launched_before=true\nhas_shown_background_notice=true\n");
    const QString icons = home.dataFolder() + "/uploads/icons";
    const QString fifo = home.root() + "/pipe";
    ASSERT_TRUE(test::placeIrregularFile(fifo, "fifo"));
    ASSERT_TRUE(test::writeFile(icons + "/btn_0.png",
                                "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                                "width='9' height='9'><image xlink:href='" + fifo.toUtf8() + "' width='9' height='9'/></svg>"));
    const QByteArray bomb = test::solidPng(5600, 5600);
    ASSERT_GT(bomb.size(), 1000);
    QByteArray pads = "{\"page\":1,\"index\":0,\"label\":\"P0\",\"iconPath\":\"uploads/icons/btn_0.png\"}";
    for (int i = 1; i < 30; ++i) {
        ASSERT_TRUE(test::writeFile(icons + QString("/btn_%1.png").arg(i), bomb));
        pads += QString(",{\"page\":1,\"index\":%1,\"label\":\"P%1\",\"iconPath\":\"uploads/icons/btn_%1.png\"}").arg(i).toUtf8();
    }
    ASSERT_TRUE(test::writeFile(home.dataFolder() + "/config.json", "{\"pads\":[" + pads + "]}"));

    const QProcessEnvironment env = hostEnvironment(server, home);
    QProcess host;
    host.setProcessEnvironment(env);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(KESTRUNE_BINARY_DIR "/src/kestrune", {});
    ASSERT_TRUE(host.waitForStarted(5000));
    QByteArray out;
    auto read = [&] {
        host.waitForReadyRead(50);
        out += host.readAll();
    };
    ASSERT_TRUE(waitUntil([&] { read(); return windowNamed(server.display(), EditorWindowGeometry::title()).viewable; },
                          15000))
        << out.constData();
    // The grid has painted and its decodes are under way.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1500)
        read();
    test::signalChild(host, SIGTERM);
    QElapsedTimer quitting;
    quitting.start();
    const bool ended = host.waitForFinished(10000);
    std::cout << "SIGTERM to exit: " << quitting.elapsed() << " ms" << std::endl;
    if (!ended) {
        host.kill();
        host.waitForFinished(5000);
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    ASSERT_TRUE(ended) << "SIGTERM was not heard";
    EXPECT_LT(quitting.elapsed(), 5000) << "well past the 2 s a quit may take";
    EXPECT_EQ(host.exitCode(), 0);
}
