/*
 * Keeps an account both on this device and as a saved game on a games service, and settles which
 * copy is played when they differ. Reads, commits and sign-ins are queued with Post for one worker
 * thread, which passes each outcome to Deliver; the outcome touches the account only when Pump
 * runs it. Load with a callback takes the local save first, then StartFromCloud compares played
 * seconds. Save writes locally, then calls Commit unless heldBack_, a missing sign-in or a running
 * commit prevents it. Without regular Pump calls no load or commit finishes.
 */
#include "account/GameCloudSave.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <exception>
#include <filesystem>
#include <utility>

#include "account/Account.h"
#include "account/FileStore.h"
#include "account/SaveCodec.h"
#include "account/SaveNotice.h"
#include "engine/core/FileIO.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/serial/Json.h"
#include "runtime/Debug.h"

namespace wg {

using platform::SavedGameInfo;
using platform::SavedGameRead;
using platform::SignInStatus;

// The account's hooks look this up at each call instead of holding a copy, so after Uninstall they
// see null and the cloud counts as absent.
std::shared_ptr<GameCloudSave> GameCloudSave::Instance;

namespace {

// Holds this device's played seconds as JSON next to the save. It is the local side of the
// comparison in StartFromCloud.
constexpr const char* kPlayedFile = "cloud-played.json";

void Raise(SaveNotice::Kind kind, const std::string& reason, const std::string& path) {
    if (SaveNotices::show) SaveNotices::show(SaveNotice{kind, reason, path});
}

std::string LocalStamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%c", &tm);
    return buf;
}


// The account in a saved game's bytes, or null (with `why`) when they are no save container.
std::unique_ptr<Server::User> UserFromBytes(const std::vector<std::uint8_t>& bytes, std::string& why) {
    // Whatever the decoder throws on damaged bytes ends up as text in `why`, so callers have one
    // failure path: a null result.
    try {
        std::vector<std::string> issues;
        SaveData save = DecodeSave(bytes, &issues);
        // Issues are logged but do not reject the save; only a wrong container name, a missing
        // account or an exception does.
        for (const auto& i : issues) Debug::LogWarning("Cloud save: " + i);
        if (!save.dataName || *save.dataName != kSaveName) {
            why = "it holds another container (\"" + save.dataName.value_or("") + "\")";
            return nullptr;
        }
        if (!save.data) {
            why = "it holds no account";
            return nullptr;
        }
        return std::move(save.data);
    } catch (const std::exception& e) {
        why = e.what();
        return nullptr;
    }
}

} // namespace

GameCloudSave::GameCloudSave(Account& account, std::shared_ptr<platform::IGamesService> service)
    : account_(account), service_(std::move(service)), local_(account) {
    sessionClock = [] { return static_cast<double>(eng::Time::time()); };
    // The thread starts in the constructor body, when the members it uses are already built. It
    // runs jobs one at a time in the order they were posted, so a read queued before a commit also
    // finishes before it.
    worker_ = std::thread([this] {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
                // Stopping goes before remaining work: a job still queued at destruction is not
                // run.
                if (stop_) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // The job runs without the lock because it calls Deliver, which takes the same mutex.
            // An exception leaving a job would end the process, so jobs report failure through
            // their captured values.
            job();
            std::lock_guard lock(mutex_);
            // Lowered only after the job has returned. A result it delivered is already counted by
            // then, so busy_ cannot touch zero between a job and its result.
            --busy_;
        }
    });
}

// Jobs and results hold a bare `this`. Joining here waits for the job in progress to finish, so
// the worker cannot use the object after its members are gone; results not yet pumped are dropped
// with it.
GameCloudSave::~GameCloudSave() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

void GameCloudSave::Install(Account& account) {
    // Drops the earlier instance first, so when the stored address is empty or refused below, no
    // cloud save stays active.
    Uninstall();
    const std::string url = eng::Prefs::GetString(kUrlKey, "");
    if (url.empty()) return;
    // ValidUrl answers with the reason for refusal; an empty text means the address can be used.
    if (const std::string why = platform::WebDavGamesService::ValidUrl(url); !why.empty()) {
        Debug::LogError("Cloud save: the stored folder cannot be used: " + why);
        return;
    }
    Instance = std::make_shared<GameCloudSave>(account, std::make_shared<platform::WebDavGamesService>(url));
    Instance->Init();
    // The start signs in by itself (inside the cloud's load) when the preference says so.
    account.Hooks.isSignedIn = [] { return Instance && Instance->AutoLogIn; };
    account.Hooks.cloudSave = []() -> std::shared_ptr<ISaveLoad> { return Instance; };
}

void GameCloudSave::Uninstall() { Instance.reset(); }

void GameCloudSave::Init() {
    // A preference that was never stored reads as 1, so automatic sign-in is on until it is
    // switched off.
    AutoLogIn = eng::Prefs::GetInt(kAutoLogInKey, 1) == 1;
}

void GameCloudSave::Post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        // Counted under the same lock as the push, so WaitIdle cannot see the queue filled while
        // busy_ is still zero.
        ++busy_;
        jobs_.push_back(std::move(work));
    }
    wake_.notify_one();
}

// Called from the worker. Nothing is woken, because the result waits in the queue until the next
// Pump.
void GameCloudSave::Deliver(std::function<void()> result) {
    std::lock_guard lock(mutex_);
    ++busy_;
    results_.push_back(std::move(result));
}

// Runs the waiting results on the calling thread until the queue is empty. This is what lets
// results change the account without a lock of their own.
void GameCloudSave::Pump() {
    for (;;) {
        std::function<void()> r;
        {
            std::lock_guard lock(mutex_);
            if (results_.empty()) return;
            r = std::move(results_.front());
            results_.pop_front();
        }
        // Run unlocked, since a result may call Post. Such a follow-up job is counted before this
        // result is taken off busy_, so WaitIdle waits for whole chains, such as a sign-in
        // followed by a read.
        r();
        std::lock_guard lock(mutex_);
        --busy_;
    }
}

// Pumps and polls every 2 ms until no job or result is left. The deadline is checked after
// pumping, so even 0 seconds runs the results that are ready; false means work was still pending.
bool GameCloudSave::WaitIdle(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        Pump();
        {
            std::lock_guard lock(mutex_);
            if (busy_ == 0) return true;
        }
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void GameCloudSave::Notice(const std::string& text) const {
    Debug::Log("Cloud save: " + text);
    if (account_.Hooks.debugNotice) account_.Hooks.debugNotice(text);
}

void GameCloudSave::Changed() const {
    if (changed) changed();
}

std::int64_t GameCloudSave::PlayedSeconds() const {
    const double session = sessionClock ? sessionClock() - sessionStart_ : 0.0;
    // Whole seconds, rounded down: a base of 3600 with 90.7 s in this session gives 3690. A clock
    // that runs backwards adds 0 instead of shrinking the total.
    return playedBase_ + static_cast<std::int64_t>(std::floor(std::max(0.0, session)));
}

// Falls back to 0 when the file is absent, unreadable or not the expected JSON, and raises a
// negative number to 0. With 0 here, a different account in the cloud wins even at 0 played
// seconds.
std::int64_t GameCloudSave::LocalPlayedSeconds() {
    try {
        auto bytes = eng::ReadRegularFile(FileStore::Directory() + kPlayedFile, eng::kMaxTextBytes);
        if (!bytes) return 0;
        // The last argument turns parse exceptions off; bad text gives a discarded value, which
        // fails the is_object test.
        const eng::Json j = eng::Json::parse(bytes->begin(), bytes->end(), nullptr, false);
        if (j.is_object())
            if (auto it = j.find("playedSeconds"); it != j.end() && it->is_number_integer())
                return std::max<std::int64_t>(0, it->get<std::int64_t>());
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("Cloud save: the played time beside the save cannot be read: ") + e.what());
    }
    return 0;
}

void GameCloudSave::StoreLocalPlayedSeconds(std::int64_t seconds) {
    eng::Json j = eng::Json::object();
    j["playedSeconds"] = seconds;
    const std::string text = j.dump() + "\n";
    std::string error;
    // A failure is only logged: the save itself is already written, and the next save stores the
    // time again.
    if (!eng::WriteFileAtomic(FileStore::Directory() + kPlayedFile, text.data(), text.size(), &error))
        Debug::LogWarning("Cloud save: the played time could not be stored: " + error);
}

// Built on the calling thread before a job is posted, because it reads SavedGame and the session
// clock, which the worker must not touch.
SavedGameInfo GameCloudSave::Meta() const {
    SavedGameInfo m;
    m.name = SavedGame ? SavedGame->name : k_SaveFileName;
    m.playedSeconds = PlayedSeconds();
    m.description = "Saved game at " + LocalStamp();
    m.savedAt = static_cast<std::int64_t>(std::time(nullptr));
    return m;
}

// Copies rather than moves, so the save stays at its usual path for the code that runs next. An
// empty result means there was no save or the copy failed.
std::string GameCloudSave::KeepLocalAside(const std::string& label) const {
    const std::string path = FileStore::PathOf(kSaveName);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {};
    std::string aside = path + "." + label + "-" + platform::UtcStamp();
    // Two copies within one second would share a stamp, so "-1", "-2" and so on is added until the
    // name is free.
    for (int n = 1; std::filesystem::exists(aside, ec); ++n) aside = path + "." + label + "-" + platform::UtcStamp() + "-" + std::to_string(n);
    std::filesystem::copy_file(path, aside, ec);
    if (ec) {
        Debug::LogError("Cloud save: this device's save could not be kept aside: " + ec.message());
        return {};
    }
    return aside;
}

// Blocks commits while local saving goes on. The block ends when a usable cloud copy is settled in
// StartFromCloud, when LoadByChoice succeeds, or when SaveByChoice gets through.
void GameCloudSave::Hold(const std::string& why) {
    heldBack_ = true;
    lastError_ = why;
    Debug::LogWarning("Cloud save: " + why + "; this device's save is played and the cloud copy is not written until the player chooses");
}

// ---- sign-in ----------------------------------------------------------------------------------

void GameCloudSave::SignIn() {
    // Save calls this each time it finds no sign-in, so the flag keeps frequent saves from
    // queueing several attempts.
    if (service_->IsSignedIn() || signingIn_) return;
    signingIn_ = true;
    state_ = CloudState::SigningIn;
    Changed();
    auto svc = service_;
    Post([this, svc] {
        std::string why;
        const SignInStatus st = svc->SignIn(&why);
        // Only the state changes here; no saved game is read. ManualSignIn is the variant that
        // goes on to compare accounts.
        Deliver([this, st, why, svc] {
            signingIn_ = false;
            state_ = st == SignInStatus::Success ? CloudState::SignedIn : CloudState::Failed;
            lastError_ = why;
            if (st == SignInStatus::Success) Notice("Hello, " + svc->PlayerName());
            else Notice(std::string("LogIn failed. ") + platform::SignInStatusName(st) + (why.empty() ? "" : " (" + why + ")"));
            Changed();
        });
    });
}

// The player's own sign-in. While another attempt is running the call is ignored and `done` is not
// called.
void GameCloudSave::ManualSignIn(std::function<void(SignInStatus)> done) {
    if (signingIn_) return;
    signingIn_ = true;
    state_ = CloudState::SigningIn;
    Changed();
    auto svc = service_;
    Post([this, svc, done] {
        std::string why;
        // A service that is already signed in counts as success without a second attempt.
        const SignInStatus st = svc->IsSignedIn() ? SignInStatus::Success : svc->SignIn(&why);
        Deliver([this, st, why, svc, done] {
            signingIn_ = false;
            lastError_ = why;
            if (st == SignInStatus::Success) {
                state_ = CloudState::SignedIn;
                Notice("Hello, " + svc->PlayerName());
                // This only queues the read, so `done` below runs before the cloud copy has been
                // compared with the local one.
                FetchAllSavedGames();
            } else {
                state_ = CloudState::Failed;
                Notice(std::string("LogIn failed. ") + platform::SignInStatusName(st) + (why.empty() ? "" : " (" + why + ")"));
            }
            Changed();
            if (done) done(st);
        });
    });
}

void GameCloudSave::SignOut() {
    service_->SignOut();
    state_ = CloudState::SignedOut;
    Notice("Signed Out");
    Changed();
}

void GameCloudSave::FetchAllSavedGames() {
    // The saved game of this account is opened against the account played here, by the same rule
    // as at start: the longer played time wins, the other is kept aside.
    auto svc = service_;
    Post([this, svc] {
        SavedGameRead read = svc->ReadSavedGame(k_SaveFileName);
        // The sign-in has just succeeded, hence `true` and an empty reason.
        Deliver([this, read = std::move(read)]() mutable { StartFromCloud(std::move(read), true, {}); });
    });
}

// ---- loading ----------------------------------------------------------------------------------

void GameCloudSave::Load(std::function<void()> onLoad) {
    auto svc = service_;
    // The argument selects the mode: without a callback the player asked for the chosen saved
    // game, and LoadByChoice takes it without comparing played time; with a callback this is the
    // start of the game.
    if (!onLoad) {
        const std::string name = SavedGame ? SavedGame->name : k_SaveFileName;
        Post([this, svc, name] {
            std::string why;
            if (!svc->IsSignedIn() && svc->SignIn(&why) != SignInStatus::Success) {
                // A failed sign-in is passed on as a read that carries only an error, so
                // LoadByChoice can report both kinds of failure in one place.
                SavedGameRead failed;
                failed.error = why;
                Deliver([this, failed] { LoadByChoice(failed); });
                return;
            }
            SavedGameRead read = svc->ReadSavedGame(name);
            Deliver([this, read = std::move(read)]() mutable { LoadByChoice(std::move(read)); });
        });
        return;
    }
    // Kept as a member because the answer arrives in a later Pump; StartFromCloud calls it once
    // and clears it.
    m_OnLoad = std::move(onLoad);
    // This device's save first: it is what is played when the cloud cannot be reached.
    local_.Load(nullptr);
    state_ = CloudState::SigningIn;
    // Set although SignIn is not used here, so that a Save during the start does not queue a
    // second sign-in.
    signingIn_ = true;
    Changed();
    Post([this, svc] {
        std::string why;
        bool ok = svc->IsSignedIn();
        if (!ok) ok = svc->SignIn(&why) == SignInStatus::Success;
        SavedGameRead read;
        // When sign-in failed `read` stays as built; StartFromCloud tests `signedIn` first and
        // does not look at it.
        if (ok) read = svc->ReadSavedGame(k_SaveFileName);
        Deliver([this, ok, why, read = std::move(read)]() mutable {
            signingIn_ = false;
            StartFromCloud(std::move(read), ok, why);
        });
    });
}

// Settles local against cloud once the answer is in. An unreachable, failed or unusable cloud copy
// leads to Hold, so it cannot be written over by later saves. A missing one leaves the way free
// for the first commit. A usable one is compared by account first and played seconds second.
void GameCloudSave::StartFromCloud(SavedGameRead read, bool signedIn, std::string why) {
    const std::string name = k_SaveFileName;
    if (!signedIn) {
        state_ = CloudState::Failed;
        Notice("LogIn failed. " + why);
        Hold("the cloud cannot be reached (" + why + ")");
        Raise(SaveNotice::Kind::CloudUnavailable, why, {});
    } else {
        state_ = CloudState::SignedIn;
        lastError_.clear();
        const std::int64_t localPlayed = LocalPlayedSeconds();
        if (read.status == SavedGameRead::Status::Failed) {
            Notice("Can't open " + name);
            Hold("the saved game cannot be read (" + read.error + ")");
            Raise(SaveNotice::Kind::CloudUnavailable, read.error, {});
        } else if (read.status == SavedGameRead::Status::Missing) {
            // The first device of this account: its saves create the saved game.
            Notice("Opened " + name);
            SavedGame = Handle{name, true};
            heldBack_ = false;
            playedBase_ = localPlayed;
        } else {
            Notice("Opened " + name);
            Notice("Loaded " + std::to_string(read.bytes.size()));
            std::string bad;
            std::unique_ptr<Server::User> cloud = UserFromBytes(read.bytes, bad);
            if (!cloud) {
                Notice("Load Failed.");
                Hold("the saved game cannot be used (" + bad + ")");
                Raise(SaveNotice::Kind::CloudUnreadable, bad, {});
            } else {
                SavedGame = Handle{name, true};
                heldBack_ = false;
                const std::int64_t cloudPlayed = read.info.playedSeconds;
                if (!account_.Data) {
                    // No save on this device: the account continues from the cloud.
                    account_.ReplaceData(std::move(cloud));
                    playedBase_ = cloudPlayed;
                    Notice("Loaded.");
                    try {
                        local_.Save();
                        StoreLocalPlayedSeconds(playedBase_);
                    } catch (const std::exception& e) {
                        Debug::LogError(std::string("Cloud save: the local copy could not be written: ") + e.what());
                    }
                } else if (SameUser(*account_.Data, *cloud)) {
                    playedBase_ = std::max(localPlayed, cloudPlayed);
                } else if (cloudPlayed >= localPlayed) {
                    // Must come before the account is replaced, because local_.Save() then writes
                    // over the file being copied.
                    const std::string aside = KeepLocalAside("local");
                    Debug::Log("Cloud save: the saved game (" + std::to_string(cloudPlayed) + " s played) wins over this device's (" +
                               std::to_string(localPlayed) + " s); this device's save is kept as " + aside);
                    account_.ReplaceData(std::move(cloud));
                    playedBase_ = cloudPlayed;
                    try {
                        local_.Save();
                        StoreLocalPlayedSeconds(playedBase_);
                    } catch (const std::exception& e) {
                        Debug::LogError(std::string("Cloud save: the local copy could not be written: ") + e.what());
                    }
                    Raise(SaveNotice::Kind::CloudConflictCloudWon, std::to_string(cloudPlayed), aside);
                } else {
                    playedBase_ = localPlayed;
                    // This device's save wins: the saved game is copied aside on the server before
                    // the next commit writes over it; until then commits wait.
                    heldBack_ = true;
                    auto svc = service_;
                    Post([this, svc, cloudPlayed, localPlayed] {
                        std::string err;
                        const std::string aside = svc->KeepAside(k_SaveFileName, "kept", &err);
                        Deliver([this, aside, err, cloudPlayed, localPlayed] {
                            // No copy on the server means no overwrite: the hold stays, now with a
                            // reason the player can be told.
                            if (aside.empty()) {
                                Hold("the saved game could not be kept aside (" + err + ")");
                                Raise(SaveNotice::Kind::CloudUnavailable, err, {});
                                Changed();
                                return;
                            }
                            Debug::Log("Cloud save: this device's save (" + std::to_string(localPlayed) + " s played) wins over the saved game's (" +
                                       std::to_string(cloudPlayed) + " s); the saved game is kept as " + aside);
                            heldBack_ = false;
                            Raise(SaveNotice::Kind::CloudConflictLocalWon, std::to_string(localPlayed), aside);
                            // Set before Save, since Commit uses it up. It skips the played-time
                            // check there, which has already been decided in this device's favour.
                            overwriteNext_ = true;
                            Save();
                        });
                    });
                }
            }
        }
    }
    // The base now covers the time already stored, so the session starts again from zero. With
    // 1000 s before and 60 s played and saved, the base becomes 1060; an old session start would
    // count those 60 s twice.
    sessionStart_ = sessionClock ? sessionClock() : 0.0;
    Changed();
    // Runs after every outcome, including an unreachable cloud, so the start is never left
    // waiting. The callback is moved out and the member cleared first, which lets it begin another
    // load itself.
    if (auto done = std::move(m_OnLoad)) {
        m_OnLoad = nullptr;
        done();
    }
}

// Applies the saved game the player asked for, even if it was played less than the local one. A
// copy that cannot be read or decoded leaves the current account and any hold untouched.
void GameCloudSave::LoadByChoice(SavedGameRead read) {
    const std::string name = read.info.name.empty() ? std::string(k_SaveFileName) : read.info.name;
    if (read.status != SavedGameRead::Status::Ok) {
        Notice("Can't open " + name);
        Raise(SaveNotice::Kind::CloudUnavailable, read.status == SavedGameRead::Status::Missing ? "no saved game " + name : read.error, {});
        Changed();
        return;
    }
    std::string bad;
    std::unique_ptr<Server::User> cloud = UserFromBytes(read.bytes, bad);
    if (!cloud) {
        Notice("Load Failed.");
        Raise(SaveNotice::Kind::CloudUnreadable, bad, {});
        Changed();
        return;
    }
    Notice("Loaded " + std::to_string(read.bytes.size()));
    // The file on disk is copied before the save below replaces it; when both accounts are the
    // same there is nothing to preserve.
    if (!account_.Data || !SameUser(*account_.Data, *cloud)) KeepLocalAside("replaced");
    account_.ReplaceData(std::move(cloud));
    SavedGame = Handle{name, true};
    heldBack_ = false;
    state_ = CloudState::SignedIn;
    playedBase_ = read.info.playedSeconds;
    sessionStart_ = sessionClock ? sessionClock() : 0.0;
    try {
        local_.Save();
        StoreLocalPlayedSeconds(playedBase_);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Cloud save: the local copy could not be written: ") + e.what());
    }
    // The screens show the account as loaded.
    account_.onGemChanged(account_.Data->gem);
    // Money is 64-bit but the event carries 32 bits, so the shown amount is capped: 3000000000 is
    // announced as 2147483647. The account keeps the full value.
    account_.onCoinChanged(static_cast<std::int32_t>(std::min<std::int64_t>(account_.Data->money, INT32_MAX)));
    account_.onRuneChanged(account_.Data->rune);
    account_.onVitalityChanged(account_.Data->vitality ? account_.Data->vitality->current : 0);
    Changed();
}

// ---- saving -----------------------------------------------------------------------------------

void GameCloudSave::Save() {
    // A local failure is held until the end, so a full disk does not also stop the cloud commit.
    // The caller still gets the exception.
    std::exception_ptr localError;
    try {
        local_.Save();
        StoreLocalPlayedSeconds(PlayedSeconds());
    } catch (...) {
        localError = std::current_exception();
    }
    if (heldBack_) {
        Debug::Log("Cloud save: held back until the player chooses; saved on this device only");
    } else if (!service_->IsSignedIn()) {
        // Not signed in: a sign-in is started and this save stays on the device; the next one
        // goes to the cloud.
        SignIn();
    } else if (IsSaving) {
        // Saves during a running commit collapse into one: three of them cause a single further
        // commit, which encodes the account as it is by then.
        Resave = true;
    } else {
        Commit();
    }
    if (localError) std::rethrow_exception(localError);
}

// The player's decision to keep this device's save. Without a hold and with a sign-in it is a
// plain Save; otherwise the cloud copy is first set aside, and only then is the hold lifted.
void GameCloudSave::SaveByChoice() {
    if (!heldBack_ && service_->IsSignedIn()) {
        Save();
        return;
    }
    auto svc = service_;
    Post([this, svc] {
        std::string err;
        bool ok = svc->IsSignedIn() || svc->SignIn(&err) == SignInStatus::Success;
        std::string aside;
        if (ok) {
            const SavedGameRead read = svc->ReadSavedGame(k_SaveFileName);
            // A failed read is kept apart from a missing game. After a failure it is unknown what
            // is on the server, so nothing is written; when the game is missing there is nothing
            // to keep and `ok` stays true.
            if (read.status == SavedGameRead::Status::Failed) {
                ok = false;
                err = read.error;
            } else if (read.status == SavedGameRead::Status::Ok) {
                // The saved game this run could not use is kept before it is written over.
                aside = svc->KeepAside(k_SaveFileName, "kept", &err);
                ok = !aside.empty();
            }
        }
        Deliver([this, ok, err, aside] {
            if (!ok) {
                lastError_ = err;
                Raise(SaveNotice::Kind::CloudUnavailable, err, {});
                Changed();
                return;
            }
            if (!aside.empty()) Debug::Log("Cloud save: the saved game is kept as " + aside + " before this device's is saved over it");
            state_ = CloudState::SignedIn;
            heldBack_ = false;
            // A saved game picked earlier stays the target; the default name is used only when
            // none is set.
            if (!SavedGame) SavedGame = Handle{k_SaveFileName, true};
            // The player chose this device's save; what was in the cloud is kept aside above.
            overwriteNext_ = true;
            Save();
            Changed();
        });
    });
}

// Encodes the account on the calling thread and gives the worker finished bytes, so play can go on
// changing the account during the upload. If encoding fails IsSaving stays false, and the next
// Save can try again.
void GameCloudSave::Commit() {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = EncodeContainer(account_.Data.get());
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Cloud save: the account cannot be written: ") + e.what());
        return;
    }
    IsSaving = true;
    ++commits_;
    const SavedGameInfo meta = Meta();
    // Good for one commit only: it is cleared while being read, so the next commit checks the
    // server's played time again.
    const bool overwrite = std::exchange(overwriteNext_, false);
    auto svc = service_;
    Post([this, svc, bytes = std::move(bytes), meta, overwrite] {
        std::string err;
        // Another device may have played this saved game longer since it was opened here: the
        // longer played time is kept, and this device's bytes go to a name of their own beside it.
        const SavedGameRead current = overwrite ? SavedGameRead{} : svc->ReadSavedGame(meta.name);
        // Only a strictly longer time blocks the write. Server 9000 s against 8000 s here sends
        // these bytes to a ".kept-" name; 8000 against 8000 writes normally.
        if (current.status == SavedGameRead::Status::Ok && current.info.playedSeconds > meta.playedSeconds) {
            SavedGameInfo aside = meta;
            aside.name = meta.name + ".kept-" + platform::UtcStamp();
            const bool kept = svc->CommitSavedGame(aside.name, bytes, aside, &err);
            Deliver([this, kept, err, aside, theirs = current.info.playedSeconds] {
                IsSaving = false;
                // A waiting resave is dropped, as it would meet the same longer game on the
                // server.
                Resave = false;
                if (!kept) {
                    ++failedCommits_;
                    lastError_ = err;
                    Raise(SaveNotice::Kind::CloudWriteFailed, err, {});
                } else {
                    Hold("the saved game was played longer elsewhere (" + std::to_string(theirs) + " s against " +
                         std::to_string(aside.playedSeconds) + " s); this device's is kept as " + aside.name);
                    Raise(SaveNotice::Kind::CloudPlayedElsewhere, std::to_string(theirs), aside.name);
                }
                Changed();
            });
            return;
        }
        const bool ok = svc->CommitSavedGame(meta.name, bytes, meta, &err);
        Deliver([this, ok, err, name = meta.name] {
            IsSaving = false;
            if (ok) {
                Notice("Saved " + name);
                // Recovery is announced only if a failure was recorded before, so ordinary saves
                // raise no notice.
                if (!failingReason_.empty()) {
                    failingReason_.clear();
                    Raise(SaveNotice::Kind::WriteRecovered, {}, {});
                }
                lastError_.clear();
                if (Resave) {
                    Resave = false;
                    // Checked again because a hold or a sign-out may have come in during the
                    // upload. Commit is called directly, since the Save that set Resave has
                    // already written the local file.
                    if (!heldBack_ && service_->IsSignedIn()) Commit();
                }
            } else {
                ++failedCommits_;
                // No immediate retry after a failure; the next Save starts a new commit with the
                // then current account.
                Resave = false;
                lastError_ = err;
                Debug::LogError("Cloud save: the saved game " + name + " could not be written: " + err);
                // Told once per kind of failure, as the local save's failures are.
                if (err != failingReason_) {
                    failingReason_ = err;
                    Raise(SaveNotice::Kind::CloudWriteFailed, err, {});
                }
            }
            Changed();
        });
    });
}

// ---- the picker -------------------------------------------------------------------------------

void GameCloudSave::ShowSelectUI() {
    // The list is fetched by the worker and filtered and shown from Pump. The picker's callback
    // holds a bare `this`, so it must not be called once this object is gone.
    auto svc = service_;
    Post([this, svc] {
        std::vector<SavedGameInfo> games;
        std::string err;
        const bool ok = svc->ListSavedGames(games, &err);
        Deliver([this, ok, err, games = std::move(games)]() mutable {
            if (!ok) {
                Notice("Can't list the saved games (" + err + ")");
                return;
            }
            // Copies kept aside stay on the server for the player; saves never go to them.
            std::erase_if(games, [](const SavedGameInfo& g) { return g.name.find(".kept-") != std::string::npos; });
            if (!picker) {
                Debug::Log("Cloud save: " + std::to_string(games.size()) + " saved games, no picker to show them");
                return;
            }
            picker("Select saved game", games, [this](const std::string& picked) { OpenPicked(picked); });
        });
    });
}

// Only changes which saved game is the target; the account stays as it is. A following Load
// without a callback reads that game, and later commits write to it.
void GameCloudSave::OpenPicked(const std::string& name) {
    Notice("Selected " + name);
    auto svc = service_;
    Post([this, svc, name] {
        const SavedGameRead read = svc->ReadSavedGame(name);
        // A missing game is accepted too: its name becomes the target, and the first commit
        // creates it.
        const bool ok = read.status != SavedGameRead::Status::Failed;
        Deliver([this, ok, name] {
            if (!ok) {
                Notice("Can't open " + name);
                return;
            }
            Notice("Opened " + name);
            SavedGame = Handle{name, true};
            Changed();
        });
    });
}

} // namespace wg
