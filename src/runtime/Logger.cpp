/*
 * Opens one log file in the constructor, heads it with a time stamp and then appends a flushed
 * line per Print. When the open fails, file_ stays null, which Print and the destructor check
 * before touching it.
 */
#include "runtime/Logger.h"

#include <chrono>
#include <ctime>
#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Console.h"

namespace wg::Util {

namespace {
// Seconds and milliseconds come from a single clock reading, so the two parts of a stamp belong
// together. The remainder by 1000 keeps the part within the second: 1234567 ms gives 567.
std::tm LocalNow(int* millis) {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    if (millis)
        *millis = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}
} // namespace

std::string FileStamp() {
    std::tm t = LocalNow(nullptr);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d_%H-%M-%S", &t);
    return buf;
}

std::string HeaderStamp() {
    int ms = 0;
    std::tm t = LocalNow(&ms);
    char buf[32], out[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &t);
    std::snprintf(out, sizeof out, "%s.%03d", buf, ms);
    return out;
}

Logger::Logger() {
    const std::string& root = eng::Application::PersistentDataPath();
    profilerFilePath = root + "/profiler.txt";
    std::string folder = root + "/log";
    std::error_code ec;
    // The error_code form reports failure without throwing. The result is not examined because a
    // missing folder makes the fopen below fail, and that case is handled.
    std::filesystem::create_directories(folder, ec);
    filePath = folder + "/log_" + FileStamp() + ".txt";
    file_ = std::fopen(filePath.c_str(), "a");
    if (!file_) {
        eng::Console::Warn("Cannot open the log file " + filePath + "; logging to the console only");
        return;
    }
    std::string header = "******startnewgame*****" + HeaderStamp() + "******\n";
    std::fputs(header.c_str(), file_);
    std::fflush(file_);
}

Logger::~Logger() {
    if (file_) std::fclose(file_);
}

void Logger::Print(std::string_view content) {
    if (!file_) return;
    // Holds the lock across prefix, text and line end, so lines from different threads do not mix.
    std::lock_guard<std::mutex> guard(mutex_);
    std::fputs("[LOG] ", file_);
    std::fwrite(content.data(), 1, content.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
}

} // namespace wg::Util
