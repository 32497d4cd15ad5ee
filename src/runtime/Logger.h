#pragma once
// The log file: one per run, "log/log_yyyy-MM-dd_HH-mm-ss.txt" under the persistent folder, opened
// on the first logging call. Each line is flushed as soon as it is written. The file is opened for
// appending, so a second run started within the same second adds to the file instead of writing
// over the first run's lines; a folder or file that cannot be created leaves the game logging to
// the console only.
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "runtime/Singleton.h"

namespace wg::Util {

class Logger {
public:
    Logger();
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    static Logger& Instance() { return Singleton<Logger>::Instance(); }
    // Writes "[LOG] " + content as one line and flushes it.
    void Print(std::string_view content);
    bool IsOpen() const { return file_ != nullptr; }

    std::string filePath;
    std::string profilerFilePath;

private:
    std::FILE* file_ = nullptr;
    std::mutex mutex_;
};

// Local time formats shared by the log: "yyyy-MM-dd_HH-mm-ss" and "yyyy-MM-dd HH:mm:ss.fff".
std::string FileStamp();
std::string HeaderStamp();

} // namespace wg::Util
