#pragma once
// The games service: sign-in, the player's name and saved games. On a phone it is the platform's;
// on the desktop it is a folder of saved games on a WebDAV server (a cloud drive, a NAS) or a
// local folder given as a file:// URL (one a sync tool mirrors), both spoken through libcurl.
//
// A saved game "NAME" is the resource "<folder>/NAME" holding exactly the bytes committed, with its
// metadata (played time, description) beside it in "<folder>/NAME.json". A commit uploads both
// under temporary names and then moves them into place, so a reader sees the old game or the new
// one, never half of one.
//
// Credentials come only from the user's netrc file ($NETRC, else ~/.netrc), read by libcurl; the
// player's name is the netrc login for the server. They never appear in a URL the game keeps, in
// the preferences or in the log.
//
// Every call here may wait on the network: call them off the main thread (GameCloudSave runs them
// on its own worker).
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wg::platform {

// The statuses a sign-in reports.
enum class SignInStatus : int { Success = 0, InternalError = 1, Canceled = 2 };
const char* SignInStatusName(SignInStatus s);

struct SavedGameInfo {
    std::string name;
    std::int64_t playedSeconds = 0;  // total played time of the game saved
    std::string description;
    std::int64_t savedAt = 0;  // Unix seconds of the commit (0: unknown)
};

struct SavedGameRead {
    enum class Status { Ok, Missing, Failed };
    Status status = Status::Failed;
    std::vector<std::uint8_t> bytes;
    SavedGameInfo info;
    std::string error;  // why it failed, in the system's words
};

class IGamesService {
public:
    virtual ~IGamesService() = default;
    // Checks that the service answers and that its folder can be written.
    virtual SignInStatus SignIn(std::string* error) = 0;
    virtual void SignOut() = 0;
    virtual bool IsSignedIn() const = 0;  // any thread
    virtual std::string PlayerName() const = 0;  // any thread
    // The saved games of the folder, newest first.
    virtual bool ListSavedGames(std::vector<SavedGameInfo>& out, std::string* error) = 0;
    virtual SavedGameRead ReadSavedGame(const std::string& name) = 0;
    virtual bool CommitSavedGame(const std::string& name, std::span<const std::uint8_t> bytes, const SavedGameInfo& meta,
                                 std::string* error) = 0;
    // Copies the saved game (and its metadata) to a name of its own that nothing writes to again;
    // the new name, or "" (with `error`) when it failed. Nothing is deleted.
    virtual std::string KeepAside(const std::string& name, const std::string& label, std::string* error) = 0;
};

// The desktop service over libcurl.
class WebDavGamesService final : public IGamesService {
public:
    // `url`: "http://", "https://" or "file://" folder. A URL with a user name or password in it
    // is refused (ValidUrl says why): credentials belong in netrc.
    explicit WebDavGamesService(std::string url);
    // "" when `url` can be used, else why not.
    static std::string ValidUrl(const std::string& url);

    SignInStatus SignIn(std::string* error) override;
    void SignOut() override;
    bool IsSignedIn() const override { return signedIn_.load(); }
    std::string PlayerName() const override;
    bool ListSavedGames(std::vector<SavedGameInfo>& out, std::string* error) override;
    SavedGameRead ReadSavedGame(const std::string& name) override;
    bool CommitSavedGame(const std::string& name, std::span<const std::uint8_t> bytes, const SavedGameInfo& meta,
                         std::string* error) override;
    std::string KeepAside(const std::string& name, const std::string& label, std::string* error) override;

    const std::string& Url() const { return url_; }
    // Upload speed cap in bytes per second (0: none); a slow line, for trying out long writes.
    void SetMaxSendSpeed(std::int64_t bytesPerSecond) { maxSendSpeed_ = bytesPerSecond; }

    // The login of the netrc entry for `host` (else of its "default" entry), or "". Only the login
    // is taken; the password is left to libcurl.
    static std::string NetrcLogin(const std::string& netrcText, const std::string& host);
    // The file names of a PROPFIND answer's entries (folders left out), decoded.
    static std::vector<std::string> ListingNames(std::string_view xml);
    // The metadata of a saved game from its JSON; what is missing or malformed keeps its default.
    static void ParseMetadata(std::span<const std::uint8_t> json, SavedGameInfo& info);

private:
    struct Response {
        long status = 0;
        std::vector<std::uint8_t> body;
        std::string error;  // transport failure
    };
    Response Request(const std::string& method, const std::string& url, std::span<const std::uint8_t> upload,
                     const std::vector<std::string>& headers, bool withBody = true) const;
    bool IsFile() const { return file_; }
    std::string FolderPath() const;  // file:// only
    std::string ResourceUrl(const std::string& name) const;
    bool Put(const std::string& name, std::span<const std::uint8_t> bytes, std::string* error) const;
    bool Move(const std::string& from, const std::string& to, std::string* error) const;
    bool Copy(const std::string& from, const std::string& to, std::string* error) const;
    void Delete(const std::string& name) const;
    std::optional<std::vector<std::uint8_t>> Get(const std::string& name, bool& missing, std::string* error) const;

    std::string url_;  // with a trailing "/"
    bool file_ = false;
    std::atomic<bool> signedIn_{false};
    mutable std::mutex nameMutex_;
    std::string playerName_;
    std::atomic<std::int64_t> maxSendSpeed_{0};
    mutable std::atomic<std::uint64_t> counter_{0};
};

// The UTC time as "YYYYmmdd-HHMMSS", for the names of copies kept aside.
std::string UtcStamp();

} // namespace wg::platform
