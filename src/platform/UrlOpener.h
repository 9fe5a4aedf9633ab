#pragma once
#include <QUrl>
#include <memory>

namespace kestrune {

// Opens a URL, file or folder with the desktop's default handler.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool open(const QUrl& url) = 0;

    static UrlOpener& shared();
    static void setShared(std::unique_ptr<UrlOpener> backend);
};

std::unique_ptr<UrlOpener> makeDesktopUrlOpener();

} // namespace kestrune
