#pragma once
// The game's logging facade. Every line goes to the engine console and, except LogInfo, to the
// log file under the persistent folder, as "[LOG] [HH:mm:ss zz] " + a level word + the message.
#include <exception>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace wg {

class Debug {
public:
    static void Log(std::string_view message);
    static void LogInfo(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void LogException(const std::exception& e);

    // A null text counts as empty.
    static void Log(const char* message) { Log(std::string_view(message ? message : "")); }
    static void LogWarning(const char* message) { LogWarning(std::string_view(message ? message : "")); }
    static void LogError(const char* message) { LogError(std::string_view(message ? message : "")); }
    static void Log(const std::string& message) { Log(std::string_view(message)); }
    static void LogWarning(const std::string& message) { LogWarning(std::string_view(message)); }
    static void LogError(const std::string& message) { LogError(std::string_view(message)); }
    static void LogInfo(const std::string& message) { LogInfo(std::string_view(message)); }
    static void LogInfo(const char* message) { LogInfo(std::string_view(message ? message : "")); }
    // Any other value is logged through its text form.
    template <class T>
        requires(!std::is_convertible_v<T, std::string_view>)
    static void Log(const T& value) {
        std::ostringstream s;
        s << value;
        Log(std::string_view(s.str()));
    }

    // "[HH:mm:ss zz] " for the current local time; zz is the signed hour offset from UTC.
    static std::string TimePrefix();
};

} // namespace wg
