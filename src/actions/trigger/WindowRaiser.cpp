/*
 * Finds a window for an application given as a path, name or identifier, activates it and reports
 * its frame. raiseAppWindow reduces the text with searchName, looks for a running application, and
 * takes the first fitting window in front-to-back order. It then activates that window, starts the
 * shake if it was already active, emits raised and finally offers the frame to
 * centerCursorOnWindow. The frame travels as "x,y,w,h" text, so the code that writes it and the
 * code that parses it must agree.
 */
#include "actions/trigger/WindowRaiser.h"

#include "core/Settings.h"
#include "model/NumberText.h"
#include "platform/AppCatalog.h"
#include "platform/InputSynth.h"
#include "platform/WindowSystem.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

namespace kestrune {

WindowRaiser::WindowRaiser(QObject* parent)
    : QObject(parent)
{
}

// A path such as "/Applications/Safari.app/" loses its trailing slash and then its last extension,
// giving "Safari". Text that is not a path keeps its dots, apart from a bundle or ".desktop"
// ending.
QString WindowRaiser::searchName(const QString& applicationText)
{
    const QString trimmed = trimmedWhitespaceAndNewlines(applicationText);
    QString name = trimmed;
    if (trimmed.startsWith('/')) {
        QString path = trimmed;
        // The size test keeps a lone "/" from being cut down to nothing.
        while (path.size() > 1 && path.endsWith('/'))
            path.chop(1);
        name = QFileInfo(path).completeBaseName();
        // A name like ".tool" has an empty base name, so the full file name is used instead.
        if (name.isEmpty())
            name = QFileInfo(path).fileName();
    }
    // Only the bundle extension goes: "com.apple.Safari" keeps its ".apple".
    static const QRegularExpression bundleExtension(QStringLiteral("\\.app(?=/|$)"));
    name.remove(bundleExtension);
    if (name.endsWith(".desktop"))
        name.chop(8);
    return name;
}

namespace {
// lowerName must already be lower case, since only the application's side is lowered here. A dot
// switches the test to the entry id alone.
bool matchesName(const RunningApp& app, const QString& lowerName)
{
    if (lowerName.contains('.')) // a bundle identifier or desktop id
        return app.entryId.toLower() == lowerName || app.entryId.toLower() == lowerName + ".desktop";
    return app.name.toLower() == lowerName || app.processName.toLower() == lowerName
        || app.wmClass.toLower() == lowerName;
}
// Tries the process id first, then the window class and instance. The emptiness checks matter
// because every string contains the empty string, so a blank name would otherwise match all
// windows.
bool windowOf(const WindowInfo& w, const std::optional<RunningApp>& app, const QString& resolved,
    const QString& fallback)
{
    if (app && app->pid > 0 && w.pid == app->pid)
        return true;
    const QString cls = w.wmClass.toLower(), inst = w.wmInstance.toLower();
    const QString r = resolved.toLower(), f = fallback.toLower();
    if (!r.isEmpty() && (cls == r || inst == r))
        return true;
    // The partial search: a process whose name only contains the resolved one.
    return (!r.isEmpty() && (cls.contains(r) || inst.contains(r))) || (!f.isEmpty() && (cls.contains(f) || inst.contains(f)));
}
} // namespace

void WindowRaiser::raiseAppWindow(const QString& applicationText)
{
    auto& windows = WindowSystem::shared();
    if (!windows.available())
        return;
    const QString fallback = trimmedWhitespaceAndNewlines(applicationText);
    const QString name = searchName(applicationText);
    std::optional<RunningApp> match;
    for (const RunningApp& app : AppCatalog::shared().running())
        if (matchesName(app, name.toLower())) {
            match = app;
            break;
        }
    // Without a running match, the trimmed input itself serves as the fallback name below, and
    // searchName's result as the main one.
    const QString resolved = match ? (match->name.isEmpty() ? name : match->name) : fallback;

    std::optional<WindowInfo> first;
    for (const WindowInfo& w : windows.windowsFrontToBack())
        if (w.normalOrDialog && windowOf(w, match, match ? match->processName : name, resolved)) {
            first = w;
            break;
        }
    if (!first)
        return;
    // Read before activate, because afterwards the window could look as if it had been in front
    // all along.
    const auto active = windows.activeWindow();
    const bool wasFrontmost = active && *active == first->id;
    windows.activate(first->id);
    const QRect frame = first->frame;
    const QString frameText = QString("%1,%2,%3,%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
    if (wasFrontmost)
        shake(first->id, frame, 0);
    emit raised(frameText);
    centerCursorOnWindow(frameText);
}

// Each step is an offset from the original frame, not from the last position. A window at x 100
// goes to 120, 80, 115 and back to 100, with 30 ms between moves. The final zero offset is what
// restores it, so it must stay last.
void WindowRaiser::shake(uint64_t window, QRect frame, int step)
{
    static const int offsets[] = {20, -20, 15, 0};
    if (step >= 4)
        return;
    WindowSystem::shared().moveResize(window, frame.translated(offsets[step], 0));
    // With this as the timer's context, a pending step is dropped when the raiser is destroyed.
    if (step < 3)
        QTimer::singleShot(30, this, [this, window, frame, step] { shake(window, frame, step + 1); });
}

bool WindowRaiser::centerCursorOnWindow(const std::optional<QString>& frameText)
{
    if (!frameText)
        return false;
    const QStringList parts = frameText->split(',');
    if (parts.size() != 4)
        return false;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        const auto d = parseCDouble(parts[i]);
        if (!d)
            return false;
        v[i] = *d;
    }
    if (!Settings::shared().value(autofocusKey, false).toBool())
        return false;
    // The frame "100,50,800,600" gives the point 500, 350.
    return InputSynth::shared().movePointer(QPointF(v[0] + v[2] * 0.5, v[1] + v[3] * 0.5), false);
}

} // namespace kestrune
