#pragma once
#include "platform/BrowserTabSource.h"

#include <QString>

namespace kestrune {

// Safari and Google Chrome, asked for their tabs by one AppleScript program
// through the script runner; used where a script interpreter is configured.
class ScriptBrowserTabSource final : public BrowserTabSource {
public:
    QStringList browserNames() const override; // "Safari", "Chrome"
    // Looks for the two browsers among the running applications; the script
    // holds a block for each one that runs.
    bool scan(double timeoutSeconds, Completion done) override;

    // The program: the Safari block when Safari runs, then the Chrome block.
    static QString script(bool safari, bool chrome);
};

// The script's answer: a record a line, "title||address||browser". Lines are
// read from the right, so a title holding "||" stays whole in the title;
// lines with fewer than three parts are left out.
QList<BrowserTabRecord> parseBrowserTabRecords(const QString& output);

} // namespace kestrune
