/*
 * Sends each message to the installed sink, or else to standard error with a prefix for its level;
 * the sink and quiet flag are function-local statics, created on first use.
 */
#include "engine/core/Console.h"

#include <cstdio>
#include <string>

namespace eng {

namespace {
Console::Sink& CurrentSink() {
    static Console::Sink sink;
    return sink;
}
bool& Quiet() {
    static bool quiet = false;
    return quiet;
}
} // namespace

void Console::Write(LogLevel level, std::string_view message) {
    // A sink receives information lines even in quiet mode.
    if (auto& sink = CurrentSink()) {
        sink(level, message);
        return;
    }
    if (level == LogLevel::Info && Quiet()) return;
    const char* tag = level == LogLevel::Info ? "" : level == LogLevel::Warning ? "warning: " : "error: ";
    std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(message.size()), message.data());
}

Console::Sink Console::SetSink(Sink sink) {
    Sink old = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return old;
}

void Console::SetQuiet(bool quiet) { Quiet() = quiet; }

} // namespace eng
