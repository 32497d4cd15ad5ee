#pragma once
// The account in a saved game of the games service, beside the local save file.
//
// Every save writes the local file first (as the file store always does, so nothing depends on
// the network), then commits the plain save container (not scrambled) to the saved game "dat"
// with its played time and a description. Commits run one at a time on a worker thread; a save
// asked for while one runs is remembered, and however many are asked for, exactly one more commit
// follows, with the account as it is when that commit starts. A failed commit leaves the local
// file as it is; the next save tries again.
//
// Opening at start resolves a disagreement between this device's save and the saved game by the
// longer played time: the other one is kept aside (a copy on the server, or a copy of the local
// file), never deleted, and the player is told. When the saved game cannot be reached or read,
// the local save is played, the player is told, and nothing is committed over the saved game until
// the player chooses (the options' cloud save or cloud load).
//
// Results of the worker come back on the main thread through Pump(), which the game calls once a
// frame.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "account/SaveLoad.h"
#include "platform/GamesService.h"

namespace wg {

class Account;

// What the options screen shows of the cloud.
enum class CloudState { SignedOut, SigningIn, SignedIn, Failed };

class GameCloudSave final : public ISaveLoad {
public:
    static constexpr const char* k_SaveFileName = "dat";
    // Stored preferences: the service's folder URL, and whether to sign in at start.
    static constexpr const char* kUrlKey = "CloudURL";
    static constexpr const char* kAutoLogInKey = "CloudAutoLogIn";

    // The one instance of the game (null until Install).
    static std::shared_ptr<GameCloudSave> Instance;
    // Makes the instance for the stored URL (none without one) and connects it to the account.
    static void Install(Account& account);
    // Forgets the instance (its worker ends).
    static void Uninstall();

    GameCloudSave(Account& account, std::shared_ptr<platform::IGamesService> service);
    ~GameCloudSave() override;
    GameCloudSave(const GameCloudSave&) = delete;
    GameCloudSave& operator=(const GameCloudSave&) = delete;

    bool AutoLogIn = true;
    // The saved game later saves go to (the one opened last, or picked).
    struct Handle {
        std::string name;
        bool open = false;
    };
    std::optional<Handle> SavedGame;

    // Reads AutoLogIn from the preferences and, when set, signs in.
    void Init();
    void SignIn();
    // Sign-in asked for by the player; on success the saved games are listed and the first opened.
    void ManualSignIn(std::function<void(platform::SignInStatus)> done = {});
    void SignOut();
    void FetchAllSavedGames();

    // Start-up (with `onLoad`): sign in when needed, then open "dat" against the local save. From
    // the options (no completion): the saved game replaces the account; the account played so far
    // is kept aside first.
    void Load(std::function<void()> onLoad) override;
    void Save() override;
    // The player's own "save to the cloud": lifts the hold after a failed start (the saved game
    // that could not be read is kept aside on the server first).
    void SaveByChoice();
    // Lists the saved games of the folder and hands them to the picker; a pick opens that game
    // for later saves (the account is not changed).
    void ShowSelectUI();
    void OpenPicked(const std::string& name);

    // Runs the results that came back from the worker (main thread).
    void Pump();
    // Waits (pumping) until no work is queued or running, at most `seconds`; true when idle.
    bool WaitIdle(double seconds);

    platform::IGamesService& Service() { return *service_; }
    CloudState State() const { return state_; }
    const std::string& LastError() const { return lastError_; }
    // Whether commits are held back until the player chooses (the start could not read the cloud).
    bool HeldBack() const { return heldBack_; }
    // Total played seconds of the account (carried over from the save it came from).
    std::int64_t PlayedSeconds() const;
    // Commits started (and of them, failed) since the instance was made.
    int Commits() const { return commits_; }
    int FailedCommits() const { return failedCommits_; }

    // Seconds of play of this run (default: the game clock, scaled time).
    std::function<double()> sessionClock;
    // Called when the state or the panel's words change (the options screen listens).
    std::function<void()> changed;
    // The picker: title, the saved games, and what to do with a pick (never called on a cancel).
    static inline std::function<void(const std::string& title, const std::vector<platform::SavedGameInfo>&,
                                      std::function<void(const std::string&)>)>
        picker;

    // The played time remembered beside the local save (0 without one).
    static std::int64_t LocalPlayedSeconds();
    static void StoreLocalPlayedSeconds(std::int64_t seconds);

private:
    void Post(std::function<void()> work);            // to the worker
    void Deliver(std::function<void()> result);       // from the worker, for Pump
    void Commit();
    void StartFromCloud(platform::SavedGameRead read, bool signedIn, std::string why);
    void LoadByChoice(platform::SavedGameRead read);
    void Notice(const std::string& text) const;
    void Changed() const;
    void Hold(const std::string& why);
    platform::SavedGameInfo Meta() const;
    std::string KeepLocalAside(const std::string& label) const;

    Account& account_;
    std::shared_ptr<platform::IGamesService> service_;
    FileSaveLoad local_;
    std::function<void()> m_OnLoad;
    CloudState state_ = CloudState::SignedOut;
    std::string lastError_;
    bool heldBack_ = false;
    bool signingIn_ = false;
    bool overwriteNext_ = false;  // the saved game was just kept aside: the next commit may replace it
    std::string failingReason_;
    std::int64_t playedBase_ = 0;
    double sessionStart_ = 0;
    int commits_ = 0, failedCommits_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::deque<std::function<void()>> results_;
    int busy_ = 0;  // jobs queued or running, plus results not yet run
    bool stop_ = false;
    std::thread worker_;
    // Set to false when the instance goes: results of jobs still running are then dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace wg
