/*
 * Installs a log sink that appends each line to a list under a mutex, so a test can read while
 * another thread logs.
 */
#pragma once
#include "core/Log.h"

#include <QStringList>
#include <mutex>

namespace kestrune::test {

// Collects the console lines written while it lives.
class LogCapture {
public:
    LogCapture()
    {
        // The sink keeps a bare pointer to this object, so the destructor must take it out before
        // the members go.
        setLogSink([this](const QString& l) {
            std::lock_guard lock(m_);
            lines_ << l;
        });
    }
    ~LogCapture() { setLogSink(nullptr); }
    QStringList lines() const
    {
        std::lock_guard lock(m_);
        return lines_;
    }
    bool contains(const QString& fragment) const
    {
        std::lock_guard lock(m_);
        for (const auto& l : lines_)
            if (l.contains(fragment))
                return true;
        return false;
    }
    // How many lines hold fragment.
    int count(const QString& fragment) const
    {
        std::lock_guard lock(m_);
        int n = 0;
        // A line that holds the fragment twice still counts once.
        for (const auto& l : lines_)
            n += l.contains(fragment) ? 1 : 0;
        return n;
    }
    void clear()
    {
        std::lock_guard lock(m_);
        lines_.clear();
    }

private:
    // Mutable so that the const readers can lock it.
    mutable std::mutex m_;
    QStringList lines_;
};

} // namespace kestrune::test
