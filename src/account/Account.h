#pragma once
// The single owner of the live player account. It loads the account at start (or makes a new
// one), changes gems, gold, runes and bread under their rules, saves after every change and raises
// a change notification for each.
//
// Boot: Account::Instance().Init() once the configuration tables are loaded, then wait until
// IsLoaded() (or subscribe to onLoaded). Everything runs on the main thread.
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "account/Event.h"
#include "account/Hero.h"
#include "account/SaveData.h"
#include "account/SaveLoad.h"

namespace wg {

// What the account needs from the configuration tables.
class IAccountTables {
public:
    virtual ~IAccountTables() = default;
    // Number of records in the compiled wave-group table (the stages).
    virtual std::int32_t WaveGroupCount() const = 0;
    // Whether the hero table has a record for this template id.
    virtual bool HasHero(std::int32_t tid) const = 0;
};

// Services of later parts that the account calls. Each may stay empty: the call then does nothing
// (no games service: the local file is used; no tables: a cap of 60 and every hero shown).
struct AccountHooks {
    std::function<bool()> isSignedIn;                          // games service
    std::function<std::shared_ptr<ISaveLoad>()> cloudSave;     // the cloud store's instance
    std::function<void(const std::string&)> quickTip;          // short pop-up text
    std::function<void(const std::string&)> debugNotice;       // shows nothing in a release build
    std::function<std::unique_ptr<Common::Hero>(std::int32_t)> makeHero;  // hero factory
    std::shared_ptr<const IAccountTables> tables;
};

// The outcome of a bread change.
enum class VitalityResult {
    Applied,  // the amount was added (or spent)
    Capped,   // added, and the result was cut down to the cap
    Refused,  // nothing changed: the clock stands before the last change, or too little bread
};

class Account {
public:
    static Account& Instance();
    Account();
    ~Account();
    Account(const Account&) = delete;
    Account& operator=(const Account&) = delete;

    Event<std::int32_t> onGemChanged;
    Event<std::int32_t> onCoinChanged;  // gold, saturated to int32
    Event<std::int64_t> onVitalityChanged;
    Event<std::int32_t> onRuneChanged;
    Event<std::int32_t> onWoodChanged;  // declared for the interface; never raised
    Event<std::int32_t> onIronChanged;  // declared for the interface; never raised
    Event<> onLoaded;                   // the first load completed; Data is set

    // One wrapper per shown hero of Data->heroes, in order. A hero whose template id the tables
    // do not know stays in the save but gets no wrapper.
    std::vector<std::shared_ptr<Hero>> Heroes;
    std::unique_ptr<Server::User> Data;
    std::shared_ptr<ISaveLoad> SaveLoad;
    AccountHooks Hooks;

    // Chooses the store (cloud when signed in, else the file) and loads; completes in OnLoad.
    void Init();
    // Compatibility overload of the platform interface; it does nothing.
    void Init(std::span<const std::uint8_t>, std::span<const std::uint8_t>) {}
    // Completion of the load: a new account when none was found.
    void OnLoad();
    // Makes a new account (not saved until the first change).
    void UserInit();
    bool IsLoaded() const { return loaded_; }

    Hero* FindHero(std::int32_t heroId) const;
    // Adds a hero to the stored list and its wrapper to Heroes (not saved); the owned one when the
    // account already has that hero.
    Hero& AddHero(const Common::Hero& hero);

    bool AddGem(std::int32_t amount);
    bool AddGold(std::int32_t amount);
    bool AddRune(std::int32_t amount);
    // Adds (or spends) bread. `setChange` > 0 becomes the start of the running interval when the
    // bread is below the cap; at the cap the interval starts now.
    VitalityResult AddVitality(std::int64_t amount, std::int64_t setChange);
    std::int32_t GetMaxVitality() const;

    // Replaces the account from an unscrambled save container; errors are logged and change nothing.
    void UpdateData(const std::vector<std::uint8_t>* bytes);
    static std::vector<std::uint8_t> ReadFully(std::istream& in);

    // Takes `user` as the live account (the stores call this after a load): values out of range
    // are repaired with a log line, older progress is migrated, the hero wrappers are rebuilt.
    // Objects of the previous account stay alive, so wrappers held elsewhere never dangle.
    void ReplaceData(std::unique_ptr<Server::User> user);
    // Saves the whole account now. A failed write is logged and reported; the change stays in
    // memory and reaches the disk with the next save.
    bool Save();
    // Saves that failed since the account was made (the run's summary reports it).
    std::int64_t SaveFailures() const { return saveFailures_; }

    // The integrity check value of an amount: a 24-bit hash, exact in a float32.
    static float CheckValue(std::int64_t amount);

    // The account a new player starts with.
    static std::unique_ptr<Server::User> NewUser(const AccountHooks& hooks);

private:
    void PrepareData();
    void RebuildHeroes();
    void RememberSaved();
    void ShowTip(const std::string& text) const;
    void Notice(const std::string& text) const;

    struct Saved {
        std::int64_t money = 0;
        std::int32_t gem = 0;
        std::int32_t rune = 0;
    } saved_;
    std::vector<std::unique_ptr<Server::User>> retired_;
    bool loaded_ = false;
    bool initStarted_ = false;
    std::int64_t saveFailures_ = 0;
    std::string failingReason_;  // empty while saves succeed
};

} // namespace wg
