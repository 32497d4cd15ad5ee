#pragma once
// The engine console: where information, warnings and errors appear (standard error by default).
// A sink can be installed to capture or redirect the lines, as tests and the log facade do.
#include <functional>
#include <string_view>

namespace eng {

enum class LogLevel { Info, Warning, Error };

class Console {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;
    static void Log(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warn(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);
    // Replaces the sink and returns the previous one; an empty sink restores standard error.
    static Sink SetSink(Sink sink);
    static void SetQuiet(bool quiet);  // information lines are dropped (warnings and errors stay)
};

} // namespace eng
