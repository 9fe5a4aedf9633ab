#pragma once
#include <QString>
#include <functional>
#include <optional>

namespace kestrune {

struct ScriptResult {
    std::optional<QString> output; // stdout, UTF-8, trimmed
    std::optional<QString> error; // absent on success
};

// Runs one script through the script interpreter (by default
// "/usr/bin/osascript", the setting "kestrune_script_interpreter_path"
// overrides it) as "-e <script>": one argument, never a shell. Without an
// interpreter every call fails, so each caller's own failure path runs.
class SafeAppleScriptRunner {
public:
    static constexpr const char* interpreterSettingKey = "kestrune_script_interpreter_path";
    static QString interpreterPath();
    static bool interpreterAvailable();

    // Blocks the calling thread for at most the time-out (plus reaping).
    static ScriptResult run(const QString& script, double timeoutSeconds);
    // Returns at once; the completion runs on a pool thread, not on the main thread.
    static void runAsync(const QString& script, double timeoutSeconds,
        std::function<void(std::optional<QString> output, std::optional<QString> error)> completion);

    // The content of an AppleScript string literal: backslash and double quote escaped.
    static QString escapeStringLiteral(const QString& value);
};

} // namespace kestrune
