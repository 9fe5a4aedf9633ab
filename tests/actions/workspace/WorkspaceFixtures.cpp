/*
 * Creates real X windows for the tests, asks the window manager to change them and reads back the
 * result over a connection separate from the code under test. Both TestWindows and the child
 * process mode build their windows through makeWindow(). Requests are only flushed, not confirmed,
 * so a test has to poll the matching reader, such as minimized() after minimize(), before it
 * relies on the effect. A static object turns the test binary into a simple window program when an
 * environment variable is set.
 */
#include "WorkspaceFixtures.h"

#include <xcb/xcb_icccm.h>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace kestrune::test {

namespace {
// Format 8 means that the length is counted in bytes. No terminating zero is added, so callers put
// it into bytes where a property needs one.
void setText(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop, xcb_atom_t type, const QByteArray& bytes)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, prop, type, 8, uint32_t(bytes.size()), bytes.constData());
}

// The properties are set before the window is mapped, because the manager reads them when it takes
// the window over.
xcb_window_t makeWindow(xcb_connection_t* c, xcb_ewmh_connection_t* ewmh, xcb_screen_t* screen, const WindowSpec& s)
{
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(s.client.x()), int16_t(s.client.y()),
        uint16_t(s.client.width()), uint16_t(s.client.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        screen->root_visual, XCB_CW_BACK_PIXEL, values);
    const QByteArray title = s.title.toUtf8();
    setText(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
    // The title goes into both the old and the EWMH property, so a reader of either one finds it.
    xcb_ewmh_set_wm_name(ewmh, w, uint32_t(title.size()), title.constData());
    // WM_CLASS holds two zero-terminated strings in one property, the instance first: "alpha",
    // zero, "Alpha", zero.
    QByteArray cls = s.wmInstance.toUtf8();
    cls.append('\0');
    cls.append(s.wmClass.toUtf8());
    cls.append('\0');
    setText(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, cls);
    // With pid 0 the property is left out altogether, which is how a test gets a window that names
    // no process.
    if (s.pid)
        xcb_ewmh_set_wm_pid(ewmh, w, s.pid);
    if (s.dock) {
        xcb_atom_t type = ewmh->_NET_WM_WINDOW_TYPE_DOCK;
        xcb_ewmh_set_wm_window_type(ewmh, w, 1, &type);
    } else {
        xcb_atom_t type = ewmh->_NET_WM_WINDOW_TYPE_NORMAL;
        xcb_ewmh_set_wm_window_type(ewmh, w, 1, &type);
    }
    // A position the user chose: the manager keeps it.
    xcb_size_hints_t hints {};
    // The 1 marks position and size as given by the user rather than by the program.
    xcb_icccm_size_hints_set_position(&hints, 1, s.client.x(), s.client.y());
    xcb_icccm_size_hints_set_size(&hints, 1, s.client.width(), s.client.height());
    xcb_icccm_set_wm_normal_hints(c, w, &hints);
    xcb_map_window(c, w);
    // XCB buffers requests; without the flush the window might not appear until something else is
    // sent.
    xcb_flush(c);
    return w;
}

// A child process of the launch tests: the test binary started with
// KESTRUNE_WS_CHILD="delayMs;title;class" shows one window late, then waits
// until it is killed or the X server goes away.
struct ChildWindowMode {
    // Runs during static initialisation, before main(), so a child never starts the test
    // framework. Its exits go through _exit(), which skips destructors and exit handlers. The
    // codes 2, 3 and 4 tell a malformed spec, a missing X server and failed EWMH setup apart.
    ChildWindowMode()
    {
        const char* spec = std::getenv("KESTRUNE_WS_CHILD");
        // The normal test run: without the variable the object does nothing.
        if (!spec || !*spec)
            return;
        const QStringList parts = QString::fromUtf8(spec).split(';');
        if (parts.size() < 3)
            _exit(2);
        // Milliseconds to microseconds: a delay of 300 sleeps for 300000.
        usleep(useconds_t(parts[0].toInt()) * 1000);
        int screenNo = 0;
        // A null name takes the display from the DISPLAY variable that the child inherits.
        xcb_connection_t* c = xcb_connect(nullptr, &screenNo);
        if (xcb_connection_has_error(c))
            _exit(3);
        xcb_ewmh_connection_t ewmh {};
        if (!xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(c, &ewmh), nullptr))
            _exit(4);
        WindowSpec s {parts[1], QRect(30, 30, 240, 160), parts[2], parts[2].toLower(), uint32_t(::getpid())};
        makeWindow(c, &ewmh, ewmh.screens[screenNo], s);
        // The loop also ends by itself after 200 rounds of 50 ms, about ten seconds, so a
        // forgotten child does not stay around.
        for (int i = 0; i < 200 && !xcb_connection_has_error(c); ++i) {
            usleep(50 * 1000);
            // Events are allocated by XCB and belong to the caller. Draining them keeps the queue
            // from growing.
            while (xcb_generic_event_t* ev = xcb_poll_for_event(c))
                std::free(ev);
        }
        _exit(0);
    }
} childWindowMode;
} // namespace

// xcb_connect() reports failure through the connection's error state, not by returning null. After
// a failure root_ stays 0 and no screens are loaded, so check ok() before using the other methods.
TestWindows::TestWindows(const QString& display)
{
    conn_ = xcb_connect(display.toUtf8().constData(), &screen_);
    if (xcb_connection_has_error(conn_))
        return;
    xcb_ewmh_init_atoms_replies(&ewmh_, xcb_ewmh_init_atoms(conn_, &ewmh_), nullptr);
    root_ = ewmh_.screens[screen_]->root;
}

TestWindows::~TestWindows()
{
    // The X server removes the windows of a closed connection, so they need no loop of their own
    // here.
    if (conn_) {
        xcb_ewmh_connection_wipe(&ewmh_);
        xcb_disconnect(conn_);
    }
}

// Returns as soon as the requests are sent. Use waitManaged() before reading the frame, the
// desktop or the stacking.
xcb_window_t TestWindows::create(const WindowSpec& spec)
{
    const xcb_window_t w = makeWindow(conn_, &ewmh_, ewmh_.screens[screen_], spec);
    created_.push_back(w);
    return w;
}

// All three conditions have to hold in the same poll: the window is listed, has frame extents and
// has a desktop. Without the last one, desktopOf() could still return -2 right after the wait.
bool TestWindows::waitManaged(xcb_window_t w, int timeoutMs)
{
    return waitFor(
        [&] {
            const auto list = stackingFrontToBack();
            if (std::find(list.begin(), list.end(), w) == list.end())
                return false;
            xcb_ewmh_get_extents_reply_t e {};
            if (!xcb_ewmh_get_frame_extents_reply(&ewmh_, xcb_ewmh_get_frame_extents(&ewmh_, w), &e, nullptr))
                return false;
            // The manager names the window's desktop a moment after framing it.
            uint32_t desktop = 0;
            return xcb_ewmh_get_wm_desktop_reply(&ewmh_, xcb_ewmh_get_wm_desktop(&ewmh_, w), &desktop, nullptr) != 0;
        },
        timeoutMs);
}

// Once framed, a window has a position relative to its frame, so its origin is translated to the
// root first. A 300 x 200 client at (105, 125) with borders of 5 and a top of 25 gives the frame
// (100, 100, 310, 230). A window that cannot be read gives a null rectangle.
QRect TestWindows::outerFrame(xcb_window_t w)
{
    xcb_get_geometry_reply_t* geo = xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, w), nullptr);
    xcb_translate_coordinates_reply_t* org
        = xcb_translate_coordinates_reply(conn_, xcb_translate_coordinates(conn_, w, root_, 0, 0), nullptr);
    xcb_ewmh_get_extents_reply_t e {};
    // If the manager set no extents, e stays zero and the client rectangle is returned.
    xcb_ewmh_get_frame_extents_reply(&ewmh_, xcb_ewmh_get_frame_extents(&ewmh_, w), &e, nullptr);
    QRect r;
    if (geo && org)
        r = QRect(org->dst_x - int(e.left), org->dst_y - int(e.top), geo->width + int(e.left + e.right),
            geo->height + int(e.top + e.bottom));
    std::free(geo);
    std::free(org);
    return r;
}

std::vector<xcb_window_t> TestWindows::stackingFrontToBack()
{
    std::vector<xcb_window_t> out;
    xcb_ewmh_get_windows_reply_t list;
    if (xcb_ewmh_get_client_list_stacking_reply(&ewmh_, xcb_ewmh_get_client_list_stacking(&ewmh_, screen_), &list, nullptr)) {
        out.assign(list.windows, list.windows + list.windows_len);
        xcb_ewmh_get_windows_reply_wipe(&list);
    }
    // The property lists windows from bottom to top.
    std::reverse(out.begin(), out.end());
    return out;
}

// False can also mean that the state could not be read, so waiting for true is the reliable use.
bool TestWindows::minimized(xcb_window_t w)
{
    xcb_ewmh_get_atoms_reply_t states;
    if (!xcb_ewmh_get_wm_state_reply(&ewmh_, xcb_ewmh_get_wm_state(&ewmh_, w), &states, nullptr))
        return false;
    bool hidden = false;
    for (uint32_t i = 0; i < states.atoms_len; ++i)
        hidden = hidden || states.atoms[i] == ewmh_._NET_WM_STATE_HIDDEN;
    xcb_ewmh_get_atoms_reply_wipe(&states);
    return hidden;
}

// Returns -2 when the property cannot be read and -1 for a window shown on all desktops, which
// EWMH writes as 0xFFFFFFFF.
int TestWindows::desktopOf(xcb_window_t w)
{
    uint32_t d = 0;
    if (!xcb_ewmh_get_wm_desktop_reply(&ewmh_, xcb_ewmh_get_wm_desktop(&ewmh_, w), &d, nullptr))
        return -2;
    return d == 0xFFFFFFFFu ? -1 : int(d);
}

int TestWindows::currentDesktop()
{
    uint32_t d = 0;
    if (!xcb_ewmh_get_current_desktop_reply(&ewmh_, xcb_ewmh_get_current_desktop(&ewmh_, screen_), &d, nullptr))
        return -1;
    return int(d);
}

void TestWindows::destroy(xcb_window_t w)
{
    xcb_destroy_window(conn_, w);
    xcb_flush(conn_);
}

// Takes an outer frame and requests a client size: with borders of 5 and a top of 25, a 310 x 230
// frame asks for 300 x 200. The position is passed on unchanged, since north-west gravity refers
// it to the frame's corner.
void TestWindows::moveResize(xcb_window_t w, QRect frame)
{
    xcb_ewmh_get_extents_reply_t e {};
    xcb_ewmh_get_frame_extents_reply(&ewmh_, xcb_ewmh_get_frame_extents(&ewmh_, w), &e, nullptr);
    xcb_ewmh_request_moveresize_window(&ewmh_, screen_, w, XCB_GRAVITY_NORTH_WEST, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
        xcb_ewmh_moveresize_window_opt_flags_t(XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y
            | XCB_EWMH_MOVERESIZE_WINDOW_WIDTH | XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT),
        uint32_t(frame.x()), uint32_t(frame.y()), uint32_t(frame.width() - int(e.left + e.right)),
        uint32_t(frame.height() - int(e.top + e.bottom)));
    xcb_flush(conn_);
}

// Follows the ICCCM way to iconify: a WM_CHANGE_STATE message sent to the root window, with the
// event masks that let the window manager receive it.
void TestWindows::minimize(xcb_window_t w)
{
    xcb_client_message_event_t ev {};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    const char* name = "WM_CHANGE_STATE";
    xcb_intern_atom_reply_t* a
        = xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, uint16_t(std::strlen(name)), name), nullptr);
    ev.type = a ? a->atom : 0;
    std::free(a);
    ev.data.data32[0] = XCB_ICCCM_WM_STATE_ICONIC;
    xcb_send_event(conn_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&ev));
    xcb_flush(conn_);
}

// The desktop counts from zero, as in desktopOf().
void TestWindows::setDesktop(xcb_window_t w, int desktop)
{
    xcb_ewmh_request_change_wm_desktop(&ewmh_, screen_, w, uint32_t(desktop), XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    xcb_flush(conn_);
}

void TestWindows::switchDesktop(int desktop)
{
    xcb_ewmh_request_change_current_desktop(&ewmh_, screen_, uint32_t(desktop), XCB_CURRENT_TIME);
    xcb_flush(conn_);
}

} // namespace kestrune::test
