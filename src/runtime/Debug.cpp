/*
 * Formats log lines and hands them to the console and the file logger. Log sends the same stamped
 * line to both. Warnings, errors and exceptions reach the console bare, through its own call for
 * the level, and only the logger's line gets the time and the level word.
 */
#include "runtime/Debug.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "engine/core/Console.h"
#include "runtime/Logger.h"

namespace wg {

std::string Debug::TimePrefix() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    long offset = local.tm_gmtoff;
    // Takes the hours from the magnitude, as the sign is printed separately. Minutes are dropped:
    // an offset of -12600 seconds prints as "-03".
    int hours = static_cast<int>((offset < 0 ? -offset : offset) / 3600);
    char buf[32];
    std::snprintf(buf, sizeof buf, "[%02d:%02d:%02d %c%02d] ", local.tm_hour, local.tm_min, local.tm_sec,
                  offset < 0 ? '-' : '+', hours);
    return buf;
}

void Debug::Log(std::string_view message) {
    std::string line = TimePrefix();
    line += message;
    eng::Console::Log(line);
    Util::Logger::Instance().Print(line);
}

void Debug::LogInfo(std::string_view message) { eng::Console::Log(message); }

void Debug::LogWarning(std::string_view message) {
    eng::Console::Warn(message);
    std::string line = TimePrefix() + "WARN ";
    line += message;
    Util::Logger::Instance().Print(line);
}

void Debug::LogError(std::string_view message) {
    eng::Console::Error(message);
    std::string line = TimePrefix() + "ERR ";
    line += message;
    Util::Logger::Instance().Print(line);
}

void Debug::LogException(const std::exception& e) {
    eng::Console::Error(e.what());
    Util::Logger::Instance().Print(TimePrefix() + "EXC " + e.what());
}

} // namespace wg
