#pragma once
#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

namespace kestrune {

enum class HostTab { assign, settings };

struct HostTabInfo {
    static QList<HostTab> allCases() { return {HostTab::assign, HostTab::settings}; }
    static QString rawValue(HostTab tab) { return tab == HostTab::assign ? "Assign" : "Settings"; }
    static std::optional<HostTab> fromRawValue(const QString& raw);
    static QString icon(HostTab tab) { return tab == HostTab::assign ? "square.grid.3x3.fill" : "gearshape.fill"; }
};

struct MainHostPalette {
    static QColor accentRed() { return QColor(255, 45, 85); }
    static QColor screenBackground() { return QColor(8, 8, 12); }
    static QColor headerBackground() { return QColor(14, 14, 18); }
    static QColor progressCard() { return QColor(14, 14, 18); }
    static QColor bannerBackground() { return QColor(22, 22, 30); }
    static QColor grey() { return QColor(142, 142, 147); }
};

// What the main window decides from the state it observes.
struct MainHostRules {
    static constexpr int bankButtonCount = 5;
    static constexpr const char* dismissedBannerKey = "has_dismissed_launch_banner";
    static bool bannerVisible(bool hasDismissedBanner, bool loginItemEnabled)
    {
        return !hasDismissedBanner && !loginItemEnabled;
    }
    // The progress card's text, or nothing while it is not shown.
    static std::optional<QString> progressText(bool isProcessing, bool isRestartingNetwork)
    {
        if (!isProcessing && !isRestartingNetwork)
            return std::nullopt;
        return isRestartingNetwork ? QString("Restarting P2P Network...") : QString("Processing...");
    }
};

// The header's geometry for a width and a selection, in points.
struct MainHeaderLayout {
    static constexpr double height = 52;
    static constexpr double contentTop = 10;
    static constexpr double contentHeight = 36; // 52 less 10 above and 6 below

    QRectF logoSlot;
    QRectF logo;
    QRectF firstDivider;
    QList<QRectF> tabs;             // in HostTab order
    std::optional<QRectF> secondDivider;
    QList<QRectF> banks;            // BANK 1 to 5, only on the Assign tab
    std::optional<QRectF> sync;     // only on the Assign tab
    std::optional<QRectF> hostMenu; // the tray's stand-in when the desktop has no tray

    static MainHeaderLayout compute(double width, HostTab tab, bool withHostMenuButton);
};

// The login-item banner's geometry below the header.
struct MainBannerLayout {
    QRectF frame;
    QRectF icon;
    QRectF text;
    QRectF addButton;
    QRectF openSettingsButton;
    QRectF closeButton;
    static MainBannerLayout compute(double top, double width);
};

} // namespace kestrune
