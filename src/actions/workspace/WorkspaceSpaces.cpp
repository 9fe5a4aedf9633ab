/*
 * Reads and switches virtual desktops through the shared WindowSystem. Each function checks
 * available() first and falls back to an empty or "not available" result. Desktop numbers count
 * from 0, while the texts show them from 1 beside the raw ID.
 */
#include "actions/workspace/WorkspaceSpaces.h"

#include "core/Log.h"
#include "platform/WindowSystem.h"

#include <QElapsedTimer>
#include <QThread>

namespace kestrune {

std::optional<uint64_t> spaceIdOfWindow(uint64_t windowNumber)
{
    auto& ws = WindowSystem::shared();
    if (!ws.available())
        return std::nullopt;
    auto w = ws.window(windowNumber);
    // Negative desktops stop here, so the unsigned cast cannot wrap.
    if (!w || w->desktop < 0)
        return std::nullopt;
    return uint64_t(w->desktop);
}

QString spacesSummary()
{
    auto& ws = WindowSystem::shared();
    if (!ws.available())
        return QStringLiteral("取得不可");
    const int current = ws.currentDesktop();
    if (current < 0 || ws.desktopCount() <= 0)
        return QStringLiteral("取得不可");
    return QStringLiteral("画面#1:Space#%1(ID:%2)").arg(current + 1).arg(current);
}

bool moveToFirstSpace(std::chrono::milliseconds settle)
{
    logLine(QStringLiteral("🖥️ リコール時デスクトップ状況: [") + spacesSummary() + QStringLiteral("]"));
    auto& ws = WindowSystem::shared();
    if (!ws.available())
        return false;
    const int current = ws.currentDesktop();
    if (current < 0 || ws.desktopCount() <= 0)
        return false;
    if (current == 0) {
        logLine(QStringLiteral("✅ 全画面が先頭デスクトップのためSpace移動不要"));
        return false;
    }
    logLine(QStringLiteral("🧭 画面#1: 先頭デスクトップへ移動 (Space#%1 → Space#1)...").arg(current + 1));
    ws.setCurrentDesktop(0);
    QElapsedTimer clock;
    clock.start();
    // Polls every 10 ms until desktop 0 is reported or settle has elapsed. Running out of time
    // still returns true, so the result means a switch was requested, not confirmed.
    while (ws.currentDesktop() != 0 && clock.elapsed() < settle.count())
        QThread::msleep(10);
    logLine(QStringLiteral("🛬 デスクトップ 1 着地完了: ウィンドウ整列開始"));
    return true;
}

} // namespace kestrune
