/*
 * Defines shared() and setShared() for nine platform interfaces through one macro, which ties an
 * interface to its default factory. shared() goes through the slot's get(), which runs the factory
 * under the slot's mutex while no backend is held.
 */
#include "platform/AppCatalog.h"
#include "platform/AudioOutput.h"
#include "platform/BrowserTabSource.h"
#include "platform/InputSynth.h"
#include "platform/KeyCapture.h"
#include "platform/LoginItem.h"
#include "platform/Service.h"
#include "platform/SystemSettingsPanes.h"
#include "platform/UrlOpener.h"
#include "platform/WindowSystem.h"

namespace kestrune {

// The function-local static builds the slot on first call, whichever of the two functions comes
// first. setShared() destroys the previous backend, so references obtained earlier from shared()
// end there; after a null one, the next shared() runs the factory again.
#define KESTRUNE_SERVICE(Interface, factory)                                         \
    static ServiceSlot<Interface>& Interface##Slot()                                 \
    {                                                                                \
        static ServiceSlot<Interface> slot(&factory);                                \
        return slot;                                                                 \
    }                                                                                \
    Interface& Interface::shared() { return Interface##Slot().get(); }               \
    void Interface::setShared(std::unique_ptr<Interface> b) { Interface##Slot().set(std::move(b)); }

KESTRUNE_SERVICE(InputSynth, makeLinuxInputSynth)
KESTRUNE_SERVICE(WindowSystem, makeLinuxWindowSystem)
KESTRUNE_SERVICE(AppCatalog, makeLinuxAppCatalog)
KESTRUNE_SERVICE(AudioOutput, makeLinuxAudioOutput)
KESTRUNE_SERVICE(UrlOpener, makeDesktopUrlOpener)
KESTRUNE_SERVICE(BrowserTabSource, makeLinuxBrowserTabSource)
KESTRUNE_SERVICE(KeyCapture, makeLinuxKeyCapture)
KESTRUNE_SERVICE(LoginItemService, makeXdgAutostartLoginItem)
KESTRUNE_SERVICE(SystemSettingsPanes, makeLinuxSystemSettingsPanes)

} // namespace kestrune
