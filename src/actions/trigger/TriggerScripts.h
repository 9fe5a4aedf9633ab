#pragma once
#include <QString>

namespace kestrune::trigger_scripts {

// The host name of the web music player whose Chrome app windows never get
// an ordinary page's new tab, and whose name makes a bare name worth a
// Chrome window search.
inline constexpr const char* musicPlayerHost = "music.youtube.com";
inline constexpr const char* musicPlayerName = "youtube music";

// Finds an open browser tab showing the page and brings it forward, else
// opens it in a running browser. Prints the browser's name, or "not-found".
// Every value is inserted as the content of a string literal.
QString webPage(const QString& url, const QString& defaultBrowser, const QString& frontApplication);

// Asks the named application to activate and reopen (which starts it).
QString activateApplication(const QString& name);

} // namespace kestrune::trigger_scripts
