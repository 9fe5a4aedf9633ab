/*
 * Points the XDG data and config variables at a temporary folder for the object's life, and adds
 * small file helpers. Both the constructor and the destructor reset the storage root and the
 * shared settings while the variables name the temporary home, so the order of these calls
 * matters.
 */
#include "TempHome.h"

#include "core/DataFolder.h"
#include "core/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace kestrune::test {

TempHome::TempHome()
    : oldData_(qgetenv("XDG_DATA_HOME"))
    , oldConfig_(qgetenv("XDG_CONFIG_HOME"))
    , hadData_(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    , hadConfig_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
{
    QDir().mkpath(dataHome());
    QDir().mkpath(configHome());
    qputenv("XDG_DATA_HOME", dataHome().toUtf8());
    qputenv("XDG_CONFIG_HOME", configHome().toUtf8());
    resetStorageRootPathForTesting();
    Settings::resetShared();
}

TempHome::~TempHome()
{
    Settings::resetShared();
    resetStorageRootPathForTesting();
    // qgetenv returns an empty array for an unset variable too, so the flag decides between
    // restoring and unsetting.
    if (hadData_)
        qputenv("XDG_DATA_HOME", oldData_);
    else
        qunsetenv("XDG_DATA_HOME");
    if (hadConfig_)
        qputenv("XDG_CONFIG_HOME", oldConfig_);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as failure.
    return f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool placeIrregularFile(const QString& path, const QString& kind)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (kind == u"fifo")
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    // Here kind is the link's target. Like mkfifo, this fails when path already exists.
    return QFile::link(kind, path);
}

} // namespace kestrune::test
