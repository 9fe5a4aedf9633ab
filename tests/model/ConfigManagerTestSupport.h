#pragma once
// Shared fixture of the configuration store tests: a fresh data folder and
// user defaults, private XDG application folders, helpers for real PNGs and
// an independent check of written files by python3.
#include "support/DesktopFixture.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"
#include "core/DataFolder.h"
#include "model/ConfigManager.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace kestrune::test {

// Caps the size of files this process may write while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

class StoreTest : public ::testing::Test {
protected:
    StoreTest() : desktop_(std::make_unique<DesktopFixture>()) {}

    QString data() const { return home_.dataFolder(); }
    QString icons() const { return home_.dataFolder() + "/uploads/icons"; }

    // A real PNG of the given size and colour; returns its bytes.
    static QByteArray writePng(const QString& path, QColor color = Qt::red, int size = 32)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(color);
        image.setPixelColor(0, 0, QColor(1, 2, 3)); // not one solid colour
        EXPECT_TRUE(image.save(path, "PNG"));
        return readFile(path);
    }

    static QStringList entries(const QString& dir)
    {
        return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Runs a python3 program with the arguments; its standard output, trimmed.
    static QString python(const QString& program, const QStringList& args = {})
    {
        QProcess p;
        p.start("python3", QStringList{"-c", program} + args);
        EXPECT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // Writes a config.json holding the given PAD objects (JSON text) under "pads".
    void writeConfig(const QString& padsJson, const QString& key = "pads")
    {
        ASSERT_TRUE(writeFile(data() + "/config.json",
                              ("{\"type\":\"sync\",\"" + key + "\":[" + padsJson + "]}").toUtf8()));
    }

    TempHome home_;
    std::unique_ptr<DesktopFixture> desktop_;
};

} // namespace kestrune::test
