// Which way keys, pointer and wheel go, chosen once at start-up.
#include "core/Log.h"
#include "platform/InputSynth.h"

#include <QtGlobal>

namespace kestrune {

// A non-empty WAYLAND_DISPLAY is enough by itself. XDG_SESSION_TYPE is read only when that
// variable is unset or empty, and has to be exactly "wayland".
bool isWaylandSession()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
}

// Each factory answers null when its interface can't be used, and the first one that yields a
// synth wins. XTest closes the chain, so a Wayland desktop without either interface still gets a
// synth, one that carries the limitation text.
std::unique_ptr<InputSynth> chooseLinuxInputSynth(bool waylandSession, const QString& busAddress)
{
    if (!waylandSession) {
        logLine("⌨️ [InputSynth] Keys, pointer and scrolling go through XTest.");
        return makeXTestInputSynth();
    }
    if (auto mutter = makeMutterInputSynth(busAddress)) {
        logLine("⌨️ [InputSynth] Keys, pointer and scrolling go through Mutter's remote desktop interface "
                "(GNOME on Wayland).");
        return mutter;
    }
    if (auto portal = makePortalInputSynth(busAddress)) {
        logLine("⌨️ [InputSynth] Keys, pointer and scrolling go through the desktop portal's remote desktop "
                "interface; the desktop asks once for consent.");
        return portal;
    }
    const QString limitation = QStringLiteral("Native Wayland windows are not reached: this desktop offers no "
                                              "remote desktop interface, so keys, pointer and scrolling reach "
                                              "XWayland windows only.");
    logLine("⚠️ [InputSynth] No remote desktop interface answers on this Wayland desktop; keys, pointer and "
            "scrolling go through XTest to XWayland windows only. Native Wayland windows are not reached.");
    return makeXTestInputSynth(limitation);
}

// The session kind and the bus address are parameters of the chooser, so it reads no environment
// itself; only this wrapper does.
std::unique_ptr<InputSynth> makeLinuxInputSynth() { return chooseLinuxInputSynth(isWaylandSession(), {}); }

} // namespace kestrune
