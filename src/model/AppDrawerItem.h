#pragma once
#include <QImage>
#include <QString>
#include <optional>

namespace kestrune {

// One installed application of the application drawer.
struct AppDrawerItem {
    QString name;
    QString path; // the desktop entry's file
    std::optional<QImage> icon;
};

} // namespace kestrune
