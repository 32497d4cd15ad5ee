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
        CloudUnavailable,       // the cloud save cannot be reached or read; this device's save is played
        CloudUnreadable,        // the cloud save holds no usable account; it is kept and not written over
        CloudConflictCloudWon,  // the cloud save played longer and is used; this device's save is kept aside (path)
        CloudConflictLocalWon,  // this device's save played longer and is used; the cloud save is kept aside (path)
        CloudWriteFailed,       // saved on this device, not in the cloud (raised once per kind of failure)
        CloudPlayedElsewhere,   // the cloud save was played longer elsewhere meanwhile; this device's is kept aside there (path)
    };
    Kind kind = Kind::WriteFailed;
    std::string reason;  // in the system's words, e.g. "No space left on device"
    std::string path;    // the file concerned, where there is one
};

struct SaveNotices {
    static inline std::function<void(const SaveNotice&)> show;
};

} // namespace wg
