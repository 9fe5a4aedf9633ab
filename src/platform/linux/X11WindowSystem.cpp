// Windows and desktops through EWMH over xcb. The window manager owns the
// real state; this backend reads its properties and sends it the client
// messages a pager would send (source indication "other").
#include "platform/WindowSystem.h"

#include <QByteArray>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

namespace kestrune {

namespace {

// xcb returns replies as malloc memory that the caller must free, so the deleter calls std::free
// rather than delete.
template <class T>
struct FreeDeleter {
    void operator()(T* p) const { std::free(p); }
};
// A null Reply means the request failed or the connection broke, so test it before reading a
// field.
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter<T>>;

// One live connection; shared by the calls that use it, dropped when the
// server goes away so the next call reconnects.
struct Connection {
    xcb_connection_t* conn = nullptr;
    xcb_ewmh_connection_t ewmh {};
    // Set once the EWMH atoms have been read; it tells the destructor whether ewmh holds memory to
    // wipe.
    bool ewmhReady = false;
    // xcb_connect fills this from the display name, so ":0.1" gives 1. openConnection checks it
    // against nb_screens before using it as an index.
    int screen = 0;
    xcb_window_t root = 0;
    // Stays XCB_ATOM_NONE when interning fails, which minimize() tests before it sends anything.
    xcb_atom_t wmChangeState = XCB_ATOM_NONE;
    xcb_atom_t wmState = XCB_ATOM_NONE;

    // Runs when the last shared_ptr goes, which may be in a call that outlived a reconnect. The
    // early returns of openConnection end here too, so a half-opened connection is closed without
    // extra code.
    ~Connection()
    {
        if (ewmhReady)
            xcb_ewmh_connection_wipe(&ewmh);
        if (conn)
            xcb_disconnect(conn);
    }
    // An xcb connection that has failed stays in error for good, so a broken one has to be
    // replaced and cannot be retried.
    bool broken() const { return !conn || xcb_connection_has_error(conn); }
};

// Waits for one round trip. The 0 asks the server to create the atom if nobody has yet, so
// XCB_ATOM_NONE comes back only when the reply itself is missing.
xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    auto cookie = xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, cookie, nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Returns null as soon as a step fails. connection() stores that null and tries again on the next
// call, so a failure here is not final.
std::shared_ptr<Connection> openConnection()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    auto c = std::make_shared<Connection>();
    c->conn = xcb_connect(nullptr, &c->screen);
    if (!c->conn || xcb_connection_has_error(c->conn))
        return nullptr;
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(c->conn, &c->ewmh);
    if (!cookies || !xcb_ewmh_init_atoms_replies(&c->ewmh, cookies, nullptr))
        return nullptr;
    c->ewmhReady = true;
    // With one screen, ":0.1" fails this test (1 >= 1), and the index into screens below is not
    // reached.
    if (c->screen < 0 || c->screen >= c->ewmh.nb_screens)
        return nullptr;
    c->root = c->ewmh.screens[c->screen]->root;
    c->wmChangeState = internAtom(c->conn, "WM_CHANGE_STATE");
    c->wmState = internAtom(c->conn, "WM_STATE");
    return c;
}

// Reads memory that the caller still owns, so callers wipe the reply after this returns and not
// before.
bool hasAtom(const xcb_ewmh_get_atoms_reply_t& atoms, xcb_atom_t a)
{
    for (uint32_t i = 0; i < atoms.atoms_len; ++i)
        if (atoms.atoms[i] == a)
            return true;
    return false;
}

// Property text has no terminating NUL, so the length must travel with the pointer.
QString textOf(const char* data, uint32_t len) { return QString::fromUtf8(data, qsizetype(len)); }

// Each public method takes its own shared_ptr to the connection and works on that, so a reconnect
// by another thread cannot destroy it halfway through. A true result from the methods that change
// something means the request was sent; whether the window manager complied is not checked.
class X11WindowSystem final : public WindowSystem {
public:
    // Asks the server each time and remembers nothing, so the answer can change when a window
    // manager starts or is replaced.
    bool available() const override
    {
        auto c = connection();
        if (!c)
            return false;
        // A manager that keeps a stacking list is what every call here needs.
        xcb_ewmh_get_atoms_reply_t supported;
        if (!xcb_ewmh_get_supported_reply(&c->ewmh, xcb_ewmh_get_supported(&c->ewmh, c->screen), &supported, nullptr))
            return false;
        const bool ok = hasAtom(supported, c->ewmh._NET_CLIENT_LIST_STACKING);
        xcb_ewmh_get_atoms_reply_wipe(&supported);
        return ok;
    }

    // An empty list stands for no connection, an unreadable property or no windows alike. Windows
    // that close during the query are dropped by describe(), so the result may be shorter than the
    // property.
    QList<WindowInfo> windowsFrontToBack() override
    {
        QList<WindowInfo> result;
        auto c = connection();
        if (!c)
            return result;
        xcb_ewmh_get_windows_reply_t list;
        if (!xcb_ewmh_get_client_list_stacking_reply(&c->ewmh, xcb_ewmh_get_client_list_stacking(&c->ewmh, c->screen), &list, nullptr))
            return result;
        // Copied because the wipe on the next line frees the memory list.windows points into.
        std::vector<xcb_window_t> ids(list.windows, list.windows + list.windows_len);
        xcb_ewmh_get_windows_reply_wipe(&list);
        // The property lists bottom to top.
        std::reverse(ids.begin(), ids.end());
        for (auto& w : describe(*c, ids))
            result.append(std::move(w));
        return result;
    }

    std::optional<WindowInfo> window(uint64_t id) override
    {
        auto c = connection();
        // X ids have 32 bits while the interface carries 64. Without the upper bound 0x100000005
        // would be cast to 5 and name some other window.
        if (!c || id == 0 || id > UINT32_MAX)
            return std::nullopt;
        auto one = describe(*c, {xcb_window_t(id)});
        if (one.empty())
            return std::nullopt;
        return one.front();
    }

    std::optional<uint64_t> activeWindow() override
    {
        auto c = connection();
        if (!c)
            return std::nullopt;
        xcb_window_t w = 0;
        // A property value of 0 means that no window is active, which is reported the same way as
        // a failed read.
        if (!xcb_ewmh_get_active_window_reply(&c->ewmh, xcb_ewmh_get_active_window(&c->ewmh, c->screen), &w, nullptr) || w == 0)
            return std::nullopt;
        return w;
    }

    bool activate(uint64_t window) override
    {
        auto c = usable(window);
        if (!c)
            return false;
        // XCB_CURRENT_TIME carries no real user timestamp, and XCB_NONE says that the caller has
        // no active window of its own to name.
        xcb_ewmh_request_change_active_window(&c->ewmh, c->screen, xcb_window_t(window),
            XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME, XCB_NONE);
        return flush(*c);
    }

    bool minimize(uint64_t window) override
    {
        auto c = usable(window);
        if (!c || c->wmChangeState == XCB_ATOM_NONE)
            return false;
        // Zeroed so that the four data words not set below go out as 0.
        xcb_client_message_event_t ev {};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = xcb_window_t(window);
        ev.type = c->wmChangeState;
        ev.data.data32[0] = XCB_ICCCM_WM_STATE_ICONIC;
        sendToRoot(*c, ev);
        return flush(*c);
    }

    bool unminimize(uint64_t window) override
    {
        auto c = usable(window);
        if (!c)
            return false;
        // ICCCM: a client leaves the iconic state by mapping its window;
        // the hidden state is also dropped for managers that honour it.
        xcb_ewmh_request_change_wm_state(&c->ewmh, c->screen, xcb_window_t(window), XCB_EWMH_WM_STATE_REMOVE,
            c->ewmh._NET_WM_STATE_HIDDEN, 0, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        // Mapping a window that is already mapped has no effect in X, so a window that was not
        // minimised stays as it is.
        xcb_map_window(c->conn, xcb_window_t(window));
        return flush(*c);
    }

    bool raise(uint64_t window) override
    {
        auto c = usable(window);
        if (!c)
            return false;
        // Costs a round trip per call. Without the EWMH message a plain configure request is sent,
        // which a window manager that redirects the root's substructure receives and decides on.
        // Both forms name no sibling, so the window goes above the whole stack.
        if (supports(*c, c->ewmh._NET_RESTACK_WINDOW)) {
            xcb_ewmh_request_restack_window(&c->ewmh, c->screen, xcb_window_t(window), XCB_NONE, XCB_STACK_MODE_ABOVE);
        } else {
            const uint32_t mode = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(c->conn, xcb_window_t(window), XCB_CONFIG_WINDOW_STACK_MODE, &mode);
        }
        return flush(*c);
    }

    // The frame is the outer rectangle, decorations included, as describe() reports it. With
    // extents of 2 left, 2 right, 30 top and 2 bottom, a frame of 800x600 asks for a client area
    // of 796x568. Without known extents the margins are 0 and the frame size is used unchanged.
    bool moveResize(uint64_t window, QRect frame) override
    {
        auto c = usable(window);
        if (!c || !frame.isValid())
            return false;
        const QMargins e = extents(*c, xcb_window_t(window));
        const int w = frame.width() - e.left() - e.right();
        const int h = frame.height() - e.top() - e.bottom();
        // Tested before the first message goes out, so a refused call leaves a maximised window
        // maximised.
        if (w < 1 || h < 1)
            return false;
        // A maximised window ignores placement in most managers.
        xcb_ewmh_request_change_wm_state(&c->ewmh, c->screen, xcb_window_t(window), XCB_EWMH_WM_STATE_REMOVE,
            c->ewmh._NET_WM_STATE_MAXIMIZED_VERT, c->ewmh._NET_WM_STATE_MAXIMIZED_HORZ,
            XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        // North-west gravity: (x, y) is where the frame's outer corner goes;
        // width and height are the client's.
        const auto flags = xcb_ewmh_moveresize_window_opt_flags_t(XCB_EWMH_MOVERESIZE_WINDOW_X
            | XCB_EWMH_MOVERESIZE_WINDOW_Y | XCB_EWMH_MOVERESIZE_WINDOW_WIDTH | XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT);
        // A negative position, as on a monitor left of the origin, travels as its two's complement
        // bits: -10 becomes 0xFFFFFFF6, which the receiver reads as signed. The flags mark which
        // of the four values count.
        xcb_ewmh_request_moveresize_window(&c->ewmh, c->screen, xcb_window_t(window), XCB_GRAVITY_NORTH_WEST,
            XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, flags, uint32_t(frame.x()), uint32_t(frame.y()), uint32_t(w),
            uint32_t(h));
        return flush(*c);
    }

    // Zero margins can mean an undecorated window, an invalid id or a property that could not be
    // read.
    QMargins frameExtents(uint64_t window) override
    {
        auto c = usable(window);
        return c ? extents(*c, xcb_window_t(window)) : QMargins();
    }

    int desktopCount() override
    {
        auto c = connection();
        uint32_t n = 0;
        if (!c || !xcb_ewmh_get_number_of_desktops_reply(&c->ewmh, xcb_ewmh_get_number_of_desktops(&c->ewmh, c->screen), &n, nullptr))
            return 0;
        // Capped at 65536 so that a wild property value such as 0xFFFFFFFF cannot turn into a
        // negative int.
        return int(std::min<uint32_t>(n, 1 << 16));
    }

    int currentDesktop() override
    {
        auto c = connection();
        uint32_t d = 0;
        if (!c || !xcb_ewmh_get_current_desktop_reply(&c->ewmh, xcb_ewmh_get_current_desktop(&c->ewmh, c->screen), &d, nullptr))
            return -1;
        // -1 means unknown. 65536 still passes; 65537 and above do not.
        return d > (1u << 16) ? -1 : int(d);
    }

    // Desktops count from 0. The number is not compared with desktopCount(), so one beyond the end
    // is left to the window manager.
    bool setCurrentDesktop(int desktop) override
    {
        auto c = connection();
        if (!c || desktop < 0)
            return false;
        xcb_ewmh_request_change_current_desktop(&c->ewmh, c->screen, uint32_t(desktop), XCB_CURRENT_TIME);
        return flush(*c);
    }

    // Here -1 means all desktops, which EWMH writes as 0xFFFFFFFF; describe() turns that value
    // back into -1.
    bool moveToDesktop(uint64_t window, int desktop) override
    {
        auto c = usable(window);
        if (!c || desktop < -1)
            return false;
        xcb_ewmh_request_change_wm_desktop(&c->ewmh, c->screen, xcb_window_t(window),
            desktop < 0 ? 0xFFFFFFFFu : uint32_t(desktop), XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        return flush(*c);
    }

    bool showDesktop(bool show) override
    {
        auto c = connection();
        if (!c)
            return false;
        xcb_ewmh_request_change_showing_desktop(&c->ewmh, c->screen, show ? 1 : 0);
        return flush(*c);
    }

private:
    // The lock is held while reconnecting, so two threads that find the connection broken open one
    // new connection between them. Returning a copy of the pointer keeps the old one alive for
    // calls still using it.
    std::shared_ptr<Connection> connection() const
    {
        std::lock_guard lock(mutex_);
        if (!conn_ || conn_->broken())
            conn_ = openConnection();
        return conn_;
    }

    // Checks the range of the id and that there is a connection. It does not ask the server
    // whether the window exists.
    std::shared_ptr<Connection> usable(uint64_t window) const
    {
        if (window == 0 || window > UINT32_MAX)
            return nullptr;
        return connection();
    }

    // xcb buffers requests, so nothing sent before this is sure to reach the server without it.
    // xcb_flush returns a positive number on success.
    static bool flush(Connection& c) { return xcb_flush(c.conn) > 0 && !c.broken(); }

    // Window managers listen on the root with these two masks, so the event goes there while
    // ev.window still names the window meant. The event struct is exactly the 32 bytes that
    // xcb_send_event copies.
    static void sendToRoot(Connection& c, const xcb_client_message_event_t& ev)
    {
        xcb_send_event(c.conn, 0, c.root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&ev));
    }

    // An unreadable list counts as not supported, which sends raise() down its plain X path.
    static bool supports(Connection& c, xcb_atom_t atom)
    {
        xcb_ewmh_get_atoms_reply_t supported;
        if (!xcb_ewmh_get_supported_reply(&c.ewmh, xcb_ewmh_get_supported(&c.ewmh, c.screen), &supported, nullptr))
            return false;
        const bool ok = hasAtom(supported, atom);
        xcb_ewmh_get_atoms_reply_wipe(&supported);
        return ok;
    }

    static QMargins extents(Connection& c, xcb_window_t w)
    {
        xcb_ewmh_get_extents_reply_t e {};
        if (!xcb_ewmh_get_frame_extents_reply(&c.ewmh, xcb_ewmh_get_frame_extents(&c.ewmh, w), &e, nullptr))
            return {};
        return QMargins(int(e.left), int(e.top), int(e.right), int(e.bottom));
    }

    // All requests of all windows go out first, then the replies are read:
    // one round trip for the whole list.
    static std::vector<WindowInfo> describe(Connection& c, const std::vector<xcb_window_t>& ids)
    {
        // Holds the cookies of one window between the sending pass and the reading pass. Each must
        // be redeemed once, with the reply function that belongs to its request.
        struct Pending {
            xcb_window_t id;
            xcb_get_geometry_cookie_t geometry;
            xcb_translate_coordinates_cookie_t origin;
            xcb_get_property_cookie_t type, state, pid, wmClass, netName, name, desktop, frame;
        };
        std::vector<Pending> pending;
        pending.reserve(ids.size());
        for (xcb_window_t id : ids) {
            Pending p {};
            p.id = id;
            p.geometry = xcb_get_geometry(c.conn, id);
            // The geometry's own x and y are relative to the parent, which is usually the
            // manager's frame window. Translating the window's (0, 0) to the root gives the screen
            // position.
            p.origin = xcb_translate_coordinates(c.conn, id, c.root, 0, 0);
            p.type = xcb_ewmh_get_wm_window_type(&c.ewmh, id);
            p.state = xcb_ewmh_get_wm_state(&c.ewmh, id);
            p.pid = xcb_ewmh_get_wm_pid(&c.ewmh, id);
            p.wmClass = xcb_icccm_get_wm_class(c.conn, id);
            p.netName = xcb_ewmh_get_wm_name(&c.ewmh, id);
            p.name = xcb_icccm_get_wm_name(c.conn, id);
            p.desktop = xcb_ewmh_get_wm_desktop(&c.ewmh, id);
            p.frame = xcb_ewmh_get_frame_extents(&c.ewmh, id);
            pending.push_back(p);
        }
        std::vector<WindowInfo> out;
        out.reserve(ids.size());
        for (auto& p : pending) {
            Reply<xcb_get_geometry_reply_t> geo(xcb_get_geometry_reply(c.conn, p.geometry, nullptr));
            Reply<xcb_translate_coordinates_reply_t> org(xcb_translate_coordinates_reply(c.conn, p.origin, nullptr));
            WindowInfo info;
            info.id = p.id;

            xcb_ewmh_get_atoms_reply_t types;
            // types is filled only on success, so both reading and wiping it stay inside the
            // branch. Otherwise normalOrDialog keeps its default.
            if (xcb_ewmh_get_wm_window_type_reply(&c.ewmh, p.type, &types, nullptr)) {
                info.normalOrDialog = hasAtom(types, c.ewmh._NET_WM_WINDOW_TYPE_NORMAL)
                    || hasAtom(types, c.ewmh._NET_WM_WINDOW_TYPE_DIALOG);
                xcb_ewmh_get_atoms_reply_wipe(&types);
            }
            xcb_ewmh_get_atoms_reply_t states;
            if (xcb_ewmh_get_wm_state_reply(&c.ewmh, p.state, &states, nullptr)) {
                info.minimized = hasAtom(states, c.ewmh._NET_WM_STATE_HIDDEN);
                xcb_ewmh_get_atoms_reply_wipe(&states);
            }
            uint32_t pid = 0;
            if (xcb_ewmh_get_wm_pid_reply(&c.ewmh, p.pid, &pid, nullptr))
                info.pid = int64_t(pid);
            xcb_icccm_get_wm_class_reply_t cls;
            if (xcb_icccm_get_wm_class_reply(c.conn, p.wmClass, &cls, nullptr)) {
                info.wmInstance = QString::fromUtf8(cls.instance_name ? cls.instance_name : "");
                info.wmClass = QString::fromUtf8(cls.class_name ? cls.class_name : "");
                xcb_icccm_get_wm_class_reply_wipe(&cls);
            }
            xcb_ewmh_get_utf8_strings_reply_t netName;
            const bool haveNetName = xcb_ewmh_get_wm_name_reply(&c.ewmh, p.netName, &netName, nullptr);
            if (haveNetName) {
                info.title = textOf(netName.strings, netName.strings_len);
                xcb_ewmh_get_utf8_strings_reply_wipe(&netName);
            }
            xcb_icccm_get_text_property_reply_t name;
            // Redeemed even when the UTF-8 title was found, so that the reply does not stay
            // queued. Its text is then ignored, since _NET_WM_NAME takes precedence.
            if (xcb_icccm_get_wm_name_reply(c.conn, p.name, &name, nullptr)) {
                if (!haveNetName)
                    info.title = QString::fromLatin1(name.name, qsizetype(name.name_len));
                xcb_icccm_get_text_property_reply_wipe(&name);
            }
            uint32_t desktop = 0;
            // The all-desktops value 0xFFFFFFFF is above the limit and so becomes -1, the value
            // moveToDesktop() takes for it.
            if (xcb_ewmh_get_wm_desktop_reply(&c.ewmh, p.desktop, &desktop, nullptr))
                info.desktop = desktop > (1u << 16) ? -1 : int(desktop);
            xcb_ewmh_get_extents_reply_t e {};
            if (!xcb_ewmh_get_frame_extents_reply(&c.ewmh, p.frame, &e, nullptr))
                e = {};
            // Tested after all cookies of this window were redeemed; skipping earlier would leave
            // unread replies queued in the connection.
            if (!geo || !org)
                continue; // gone meanwhile
            // Grows the client area to the outer frame, the reverse of moveResize(). A client at
            // (102, 130) of 796x568 with extents 2, 2, 30 and 2 (left, right, top, bottom) gives
            // (100, 100) and 800x600.
            info.frame = QRect(org->dst_x - int(e.left), org->dst_y - int(e.top),
                int(geo->width) + int(e.left) + int(e.right), int(geo->height) + int(e.top) + int(e.bottom));
            out.push_back(std::move(info));
        }
        return out;
    }

    // Guards the pointer conn_ and not the requests made through it. Both are mutable because
    // available() is const yet may have to reconnect.
    mutable std::mutex mutex_;
    mutable std::shared_ptr<Connection> conn_;
};

} // namespace

// Opens no connection yet; the first call that needs one does.
std::unique_ptr<WindowSystem> makeLinuxWindowSystem() { return std::make_unique<X11WindowSystem>(); }

} // namespace kestrune
