#pragma once
#include "platform/AppCatalog.h"
#include "platform/WindowSystem.h"

#include <QList>
#include <QString>
#include <optional>

namespace kestrune {

// Web apps installed from Chrome or Chromium are desktop entries that start
// the browser with "--app-id=<id>" (their windows' WM_CLASS instance is
// "crx_<id>", named by StartupWMClass) or with "--app=<url>".
struct ChromeAppFacts {
    bool isChromeApp = false;
    QString startURL; // the "--app=" address
    QString appId; // the "--app-id=" value, or the id in a "crx_" class
    QString shortName; // the entry's name, for a Chrome app
    QString windowClass; // StartupWMClass
};

ChromeAppFacts chromeAppFacts(const QString& bundlePath, const std::optional<AppEntry>& entry);

// A window of Chrome or Chromium (browser or app window).
bool isChromiumWindow(const WindowInfo& window);

// The first window, front to back, that shows the app: its class names the
// app, or its title contains the search name (case-insensitive).
std::optional<WindowInfo> findChromeAppWindow(const QList<WindowInfo>& windowsFrontToBack,
    const ChromeAppFacts& facts, const QString& searchName);

} // namespace kestrune
