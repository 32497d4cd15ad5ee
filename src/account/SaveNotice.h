#pragma once
// What the player must be told about their save. The account service raises these (on the main
// thread); the screens show them. Unset, they reach the log only.
#include <functional>
#include <string>

namespace wg {

struct SaveNotice {
    enum class Kind {
        WriteFailed,     // a save could not be written (raised once per kind of failure)
        WriteRecovered,  // saves are written again after a failure
        DamagedSetAside, // a damaged save was moved aside at start (a backup or a new account took over)
        UnreadableKept,  // a save exists but cannot be read; it is kept and not written over
    };
    Kind kind = Kind::WriteFailed;
    std::string reason;  // in the system's words, e.g. "No space left on device"
    std::string path;    // the file concerned, where there is one
};

struct SaveNotices {
    static inline std::function<void(const SaveNotice&)> show;
};

} // namespace wg
