/*
 * Opens URLs through QDesktopServices; an invalid one returns false before Qt is asked, and Qt's
 * own result is passed on.
 */
#include "platform/UrlOpener.h"

#include <QDesktopServices>

namespace kestrune {

namespace {
class DesktopUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override { return url.isValid() && QDesktopServices::openUrl(url); }
};
} // namespace

std::unique_ptr<UrlOpener> makeDesktopUrlOpener() { return std::make_unique<DesktopUrlOpener>(); }

} // namespace kestrune
