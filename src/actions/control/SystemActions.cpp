/*
 * Carries out desktop actions, such as switching spaces or showing the desktop, by a configured
 * command, by window manager requests or by AppleScript. An action is found in a constant table, a
 * plan is made from the settings on the calling thread, and runSystemAction takes that plan to a
 * pool thread, because commands, scripts and X round trips may block. The helpers share one
 * convention for results: nothing means success and a text is the error, which ends up in the done
 * callback. Reading and requesting the show-desktop state each open an X connection of their own.
 */
#include "actions/control/SystemActions.h"

#include "actions/script/SafeAppleScriptRunner.h"
#include "core/MainThread.h"
#include "core/Numbers.h"
#include "core/Settings.h"
#include "platform/WindowSystem.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QThreadPool>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace kestrune {

namespace {

constexpr double actionTimeoutSeconds = 3.0;

// Plans keep pointers to these entries across threads, which works because the table lives as long
// as the program. The first string of an entry is also part of its setting key and is compared in
// runSystemAction, so a rename has to be made there too and loses commands already stored.
constexpr std::array<SystemAction, 6> actions{{
    {"mission_control", "Mission Control", "tell application \"System Events\" to key code 160"},
    {"app_expose", "App Exposé", "tell application \"System Events\" to key code 125 using control down"},
    {"space_left", "Space Left", "tell application \"System Events\" to key code 123 using control down"},
    {"space_right", "Space Right", "tell application \"System Events\" to key code 124 using control down"},
    {"show_desktop", "Show Desktop", "tell application \"System Events\" to key code 103"},
    {"launchpad", "Launchpad", "tell application \"Launchpad\" to launch"},
}};

// The shared settings object belongs to the main thread; elsewhere a private
// reader of the same file is used.
QVariant readSetting(const QString& key)
{
    if (isMainThread())
        return Settings::shared().value(key);
    QSettings reader(Settings::filePath(), QSettings::IniFormat);
    return reader.value(key);
}

std::optional<QString> runCommand(const QString& commandLine)
{
    // Only quotes and spaces are interpreted: pipes, variables and wildcards reach the program as
    // plain text.
    QStringList args = QProcess::splitCommand(commandLine);
    if (args.isEmpty())
        return QStringLiteral("The command is empty");
    QProcess process;
    process.setProgram(args.takeFirst());
    process.setArguments(args);
    // A command that reads its input gets end of file at once instead of waiting for input that
    // never comes.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(5000))
        return process.errorString();
    QElapsedTimer clock;
    clock.start();
    const qint64 budget = qint64(actionTimeoutSeconds * 1000.0);
    QByteArray err;
    // The pipes are emptied while waiting, since a child that writes a lot could block on a full
    // pipe and not finish. Standard output is thrown away; standard error is kept for the error
    // text. The clock starts after the launch, so the time spent starting does not count.
    while (process.state() != QProcess::NotRunning && clock.elapsed() < budget) {
        process.waitForFinished(int(std::min<qint64>(budget - clock.elapsed(), 50)));
        process.readAllStandardOutput();
        err += process.readAllStandardError();
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(1000);
        return "command timed out after " + shortestDoubleText(actionTimeoutSeconds) + "s";
    }
    // Picks up what arrived between the last read in the loop and the exit.
    err += process.readAllStandardError();
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return std::nullopt;
    const QString text = QString::fromUtf8(err).trimmed();
    // A crashed process has no meaningful exit code and is reported as -1. The number shows up
    // only when standard error was empty.
    const int status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return text.isEmpty() ? "Process terminated with code " + QString::number(status) : text;
}

// Like the Control-arrow keys: one desktop over, no wrap at either end.
std::optional<QString> moveDesktop(int step)
{
    WindowSystem& ws = WindowSystem::shared();
    // Without a usable window system the count is 0, and the current desktop is not even asked
    // for.
    const int count = ws.available() ? ws.desktopCount() : 0;
    const int current = count > 0 ? ws.currentDesktop() : -1;
    if (count <= 0 || current < 0)
        return QStringLiteral("The window manager does not offer desktops");
    const int target = current + step;
    // With 4 desktops, numbered 0 to 3, a step of 1 from desktop 3 gives 4: nothing is done, and
    // that counts as success.
    if (target < 0 || target >= count)
        return std::nullopt;
    if (!ws.setCurrentDesktop(target))
        return QStringLiteral("The window manager did not switch desktops");
    return std::nullopt;
}

std::optional<QString> toggleShowDesktop()
{
    // No value means the state cannot be read, which is an error here; otherwise the opposite of
    // the value is requested.
    const auto showing = showingDesktop();
    if (!showing)
        return QStringLiteral("The window manager cannot show the desktop");
    if (!requestShowingDesktop(!*showing))
        return QStringLiteral("The window manager did not show the desktop");
    return std::nullopt;
}

} // namespace

const SystemAction* findSystemAction(QStringView action)
{
    for (const auto& a : actions)
        if (action == QLatin1StringView(a.action))
            return &a;
    return nullptr;
}

QString systemActionCommandKey(const char* action)
{
    return QStringLiteral("kestrune_system_action_command_") + QLatin1StringView(action);
}

SystemActionPlan planSystemAction(const SystemAction& action)
{
    SystemActionPlan plan;
    // Only the address is kept, so the action must outlive the plan and the pool task made from
    // it.
    plan.action = &action;
    // Trimmed, so that a setting of blanks counts as not set and does not shut out the other ways.
    plan.command = readSetting(systemActionCommandKey(action.action)).toString().trimmed();
    QString interpreter = readSetting(SafeAppleScriptRunner::interpreterSettingKey).toString();
    if (interpreter.isEmpty())
        interpreter = QStringLiteral("/usr/bin/osascript");
    const QFileInfo fi(interpreter);
    plan.script = fi.isFile() && fi.isExecutable();
    return plan;
}

void runSystemAction(SystemActionPlan plan, std::function<void(std::optional<QString>)> done)
{
    // One branch is taken and calls done once, on the pool thread; a callback that needs the main
    // thread has to get there itself. The command is tested first, so a configured one also
    // replaces the built-in desktop moves.
    QThreadPool::globalInstance()->start([plan, done = std::move(done)] {
        const SystemAction& a = *plan.action;
        const QLatin1StringView id(a.action);
        if (!plan.command.isEmpty()) {
            done(runCommand(plan.command));
        } else if (id == "space_left" || id == "space_right") {
            done(moveDesktop(id == "space_left" ? -1 : 1));
        } else if (id == "show_desktop") {
            done(toggleShowDesktop());
        } else if (plan.script) {
            // Reached by mission_control, app_expose and launchpad, which have no window manager
            // branch.
            done(SafeAppleScriptRunner::run(QString::fromUtf8(a.script), actionTimeoutSeconds).error);
        } else {
            done(QString::fromUtf8(a.name) + " is not available here: set a command in the setting "
                + systemActionCommandKey(a.action));
        }
    });
}

namespace {

// One short-lived connection for the rare show-desktop action.
struct EwmhSession {
    xcb_connection_t* conn = nullptr;
    xcb_ewmh_connection_t ewmh;
    int screen = 0;
    bool ready = false;
    EwmhSession()
    {
        std::memset(&ewmh, 0, sizeof ewmh);
        const QByteArray display = qgetenv("DISPLAY");
        if (display.isEmpty())
            return;
        // Also fills in the default screen number of the display, which later selects the root
        // window and the properties to read.
        conn = xcb_connect(display.constData(), &screen);
        if (xcb_connection_has_error(conn))
            return;
        ready = xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(conn, &ewmh), nullptr);
    }
    ~EwmhSession()
    {
        if (ready)
            xcb_ewmh_connection_wipe(&ewmh);
        // xcb_connect returns an object even when connecting failed, so it is released whether or
        // not the session became ready.
        if (conn)
            xcb_disconnect(conn);
    }
};

} // namespace

// The request names the root window as the message's window, as EWMH asks;
// the library's own helper leaves it empty, which openbox ignores.
bool requestShowingDesktop(bool show)
{
    // A true result means that the message went out over a working connection, not that the window
    // manager has acted on it.
    EwmhSession s;
    if (!s.ready)
        return false;
    const xcb_window_t root = s.ewmh.screens[s.screen]->root;
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = root;
    ev.type = s.ewmh._NET_SHOWING_DESKTOP;
    ev.data.data32[0] = show ? 1 : 0;
    // Sent to the root window with both substructure masks: that is how such a message reaches the
    // window manager, the client that selected redirection there.
    xcb_send_event(s.conn, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&ev));
    // A round trip before hanging up: the server may drop what a client that
    // has already gone sent last.
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(s.conn, xcb_get_input_focus(s.conn), nullptr);
    std::free(reply);
    return reply && !xcb_connection_has_error(s.conn);
}

std::optional<bool> showingDesktop()
{
    EwmhSession s;
    if (!s.ready)
        return std::nullopt;
    std::optional<bool> result;
    xcb_ewmh_get_atoms_reply_t supported;
    // The manager's list of supported atoms is read first, because a missing property alone could
    // mean either "not supported" or "not showing". If the atom is not listed, the result stays
    // empty.
    if (xcb_ewmh_get_supported_reply(&s.ewmh, xcb_ewmh_get_supported(&s.ewmh, s.screen), &supported, nullptr)) {
        bool listed = false;
        for (uint32_t i = 0; i < supported.atoms_len; ++i)
            listed = listed || supported.atoms[i] == s.ewmh._NET_SHOWING_DESKTOP;
        // The wipe frees the atom list, so listed has to be settled before it.
        xcb_ewmh_get_atoms_reply_wipe(&supported);
        uint32_t value = 0;
        if (listed) // supported but never set yet: not showing
            result = xcb_ewmh_get_showing_desktop_reply(
                         &s.ewmh, xcb_ewmh_get_showing_desktop(&s.ewmh, s.screen), &value, nullptr)
                && value != 0;
    }
    return result;
}

} // namespace kestrune
