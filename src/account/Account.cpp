/*
 * Keeps the live account and runs its changes through one path: check, change, save, notify. Init
 * picks a store whose completion calls OnLoad, which makes a new user if Data is still empty. A
 * user that arrives goes through ReplaceData, which repairs it, migrates old progress and builds
 * the Hero wrappers, so later code can count on non-null lists. Gold, gems and runes each carry a
 * check value, and saved_ holds the amounts a mismatch falls back to.
 */
#include "account/Account.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include "account/DataManagerTables.h"
#include "account/FileStore.h"
#include "account/SaveCodec.h"
#include "account/SaveNotice.h"
#include "runtime/Words.h"
#include "engine/core/Prefs.h"
#include "engine/serial/Errors.h"
#include "runtime/Debug.h"
#include "runtime/Local.h"
#include "engine/audio/Audio.h"
#include "runtime/SoundNames.h"

namespace wg {

namespace {

constexpr std::int32_t kStartHero = 46;
constexpr std::int32_t kMaxStars = 70;
constexpr std::int32_t kSlots = 6;
// A last change further ahead than this is a broken clock value, not a clock set back.
constexpr std::int64_t kMaxFutureMs = 30LL * 24 * 3600 * 1000;

// Clamps instead of wrapping, so a balance of 2147483647 plus 5 stays at 2147483647 and does not
// turn negative.
std::int32_t SaturateInt32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    // A sum overflows only when both operands have the same sign, so the sign of b alone tells
    // which limit was passed.
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return r;
}

// Stand-by for a missing or empty-handed makeHero hook. Rank, level and stars sit exactly at the
// floors that Repair enforces.
std::unique_ptr<Common::Hero> DefaultHero(std::int32_t tid) {
    auto h = std::make_unique<Common::Hero>();
    h->tid = tid;
    h->rank = 1;
    h->level = 1;
    h->stars = 1;
    return h;
}

// T is deduced from both v and lo, so callers with 64-bit fields must name the type: a plain 0 is
// an int and the deduction would conflict.
template <class T>
void AtLeast(T& v, T lo, const char* what, std::vector<std::string>& log) {
    if (v < lo) {
        log.push_back(std::string(what) + " " + std::to_string(v) + " is below " + std::to_string(lo) + "; set to " +
                      std::to_string(lo));
        v = lo;
    }
}

// Repairs values the rest of the game cannot work with; every repair is one log line.
void Repair(Server::User& u, std::int64_t now, std::vector<std::string>& log) {
    AtLeast(u.level, 1, "team level", log);
    AtLeast(u.exp, 0, "team experience", log);
    AtLeast<std::int64_t>(u.money, 0, "gold", log);
    AtLeast(u.gem, 0, "gems", log);
    AtLeast(u.rune, 0, "runes", log);

    if (!u.vitality) {
        log.push_back("bread state missing; a new one is used");
        u.vitality = std::make_unique<Server::Vitality>();
    }
    AtLeast<std::int64_t>(u.vitality->current, 0, "bread", log);
    AtLeast<std::int64_t>(u.vitality->lastChange, 0, "bread last change", log);
    // AddVitality refuses every change while lastChange lies ahead of the clock, so a far-off
    // value would lock the bread. A value 31 days ahead is reset here; one 29 days ahead stays and
    // is refused until the clock catches up.
    if (now > 0 && u.vitality->lastChange > now + kMaxFutureMs) {
        log.push_back("bread last change " + std::to_string(u.vitality->lastChange) +
                      " lies more than 30 days ahead of the clock; set to now");
        u.vitality->lastChange = now;
    }

    if (!u.heroes) {
        log.push_back("hero list missing");
        u.heroes.emplace();
    }
    auto& heroes = *u.heroes;
    // Null entries go first, because the passes below dereference every entry.
    const auto nulls = std::erase_if(heroes, [](const auto& h) { return !h; });
    if (nulls) log.push_back(std::to_string(nulls) + " empty hero entries dropped");
    // One entry per hero: each entry spawns a unit, so copies (a damaged or edited save) would
    // fill the field. The first entry is the hero; later ones are dropped.
    std::set<std::int32_t> seen;
    std::map<std::int32_t, std::size_t> copies;
    std::erase_if(heroes, [&](const auto& h) {
        if (seen.insert(h->tid).second) return false;
        ++copies[h->tid];
        return true;
    });
    // copies counts only the dropped entries, hence n + 1: a hero stored three times has n = 2 and
    // is logged as listed 3 times.
    for (const auto& [tid, n] : copies)
        log.push_back("hero " + std::to_string(tid) + " is listed " + std::to_string(n + 1) +
                      " times; the first entry is kept, the others dropped");
    for (auto& h : heroes) {
        const std::string who = "hero " + std::to_string(h->tid);
        AtLeast(h->rank, 1, (who + " rank").c_str(), log);
        AtLeast(h->level, 1, (who + " level").c_str(), log);
        AtLeast(h->stars, 1, (who + " stars").c_str(), log);
        if (h->stars > kMaxStars) {
            log.push_back(who + " stars " + std::to_string(h->stars) + " above " + std::to_string(kMaxStars));
            h->stars = kMaxStars;
        }
        AtLeast(h->exp, 0, (who + " experience").c_str(), log);
        // A missing list becomes an empty one, so the erase below and later readers have a list to
        // work on.
        if (!h->items) h->items.emplace();
        const auto bad = std::erase_if(*h->items, [](const Common::HeroEquip& e) { return e.index < 0 || e.index >= kSlots; });
        if (bad) log.push_back(who + ": " + std::to_string(bad) + " trophies with a slot outside 0..5 dropped");
    }

    // PrepareData appends to normalStageStars without testing it, so the lists must exist from
    // here on. actStageStars is left as found, since its presence marks the older progress form.
    if (!u.userStage) u.userStage = std::make_unique<Server::UserStage>();
    auto& st = *u.userStage;
    if (!st.normalStageStars) st.normalStageStars.emplace();
    if (!st.eliteStageStars) st.eliteStageStars.emplace();
    if (!st.epicStageStars) st.epicStageStars.emplace();
}

} // namespace

// The inner lambda attaches the tables during the one-time initialisation, before any caller sees
// the account. An Account constructed directly starts without tables.
Account& Account::Instance() {
    static Account& instance = [] () -> Account& {
        static Account a;
        a.Hooks.tables = std::make_shared<DataManagerTables>();
        return a;
    }();
    return instance;
}

Account::Account() = default;
Account::~Account() = default;

float Account::CheckValue(std::int64_t amount) {
    // A 64-bit mix of the whole amount, cut to its top 24 bits: every bit of the amount reaches
    // the result, and a 24-bit integer is exact in a float32, so the check compares exactly.
    std::uint64_t x = static_cast<std::uint64_t>(amount);
    // The shifts fold high bits down and the multiplications by odd constants carry low bits up.
    // Zero passes through unchanged, so the check value of 0 is 0.
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return static_cast<float>(x >> 40);
}

std::unique_ptr<Server::User> Account::NewUser(const AccountHooks& hooks) {
    auto u = std::make_unique<Server::User>();
    u->userid = 1;
    u->level = 115;
    u->exp = 1;
    u->moneyCount = CheckValue(0);
    u->gemCount = CheckValue(0);
    u->runeCount = CheckValue(0);
    u->vitality = std::make_unique<Server::Vitality>();
    u->vitality->current = 1;
    u->vitality->lastChange = 0;
    // An unset hook and a hook that returns null both end in DefaultHero, so a new user has the
    // starting hero either way.
    std::unique_ptr<Common::Hero> hero = hooks.makeHero ? hooks.makeHero(kStartHero) : nullptr;
    u->heroes->push_back(hero ? std::move(hero) : DefaultHero(kStartHero));
    u->userStage = std::make_unique<Server::UserStage>();
    // Cleared so that PrepareData does not take a new account for one with older progress to
    // migrate.
    u->userStage->actStageStars.reset();
    return u;
}

void Account::Init() {
    if (initStarted_) {
        Debug::LogWarning("Account.Init called again; ignored");
        return;
    }
    // Set before the load begins, so a second call is ignored even while the first load is still
    // running.
    initStarted_ = true;
    std::shared_ptr<ISaveLoad> cloud;
    // The sign-in query runs only when both hooks are set. A null cloud store falls back to the
    // file on the next line.
    if (Hooks.isSignedIn && Hooks.cloudSave && Hooks.isSignedIn()) cloud = Hooks.cloudSave();
    SaveLoad = cloud ? cloud : std::make_shared<FileSaveLoad>(*this);
    SaveLoad->Load([this] { OnLoad(); });
}

void Account::OnLoad() {
    // Data still being null after the load means the store delivered no usable account.
    if (!Data) UserInit();
    if (!loaded_) {
        // The flag is set before the event, so listeners already see IsLoaded() as true, and a
        // repeated completion does not raise onLoaded again.
        loaded_ = true;
        onLoaded();
    }
}

void Account::UserInit() {
    Debug::Log("Initialize new account.");
    ReplaceData(NewUser(Hooks));
    eng::Prefs::DeleteKey("Tutorial");
    eng::Prefs::DeleteKey("SelectedStage");
    eng::Prefs::DeleteKey("SelectedDifficulty");
}

void Account::ReplaceData(std::unique_ptr<Server::User> user) {
    if (!user) return;
    // The old user is parked until the account is destroyed, because Hero wrappers held elsewhere
    // still refer to its heroes.
    if (Data) retired_.push_back(std::move(Data));
    Data = std::move(user);
    PrepareData();
}

// The order matters: Repair creates the lists used below and may change amounts, the check values
// are then matched to the repaired amounts, and only after that are the amounts remembered.
void Account::PrepareData() {
    std::vector<std::string> log;
    Repair(*Data, Local::GetMilliseconds(), log);
    for (auto& line : log) Debug::LogWarning("Save: " + line);

    // The older progress form: one cleared Normal stage per entry.
    auto& st = *Data->userStage;
    // Five old entries append five values of 1 to the Normal list. The reset keeps the same
    // progress from being added again at the next load.
    if (st.actStageStars) {
        st.normalStageStars->insert(st.normalStageStars->end(), st.actStageStars->size(), 1u);
        st.actStageStars.reset();
    }

    // Check values that disagree with the loaded amounts come from another program or an edit
    // of the file; the file is the account's record, so its amounts stand.
    auto check = [](const char* what, std::int64_t amount, float& count) {
        if (count != CheckValue(amount)) {
            Debug::LogWarning(std::string("Save: check value of ") + what + " does not match; recomputed");
            count = CheckValue(amount);
        }
    };
    check("gold", Data->money, Data->moneyCount);
    check("gems", Data->gem, Data->gemCount);
    check("runes", Data->rune, Data->runeCount);
    // Loaded amounts count as saved, which gives VerifyAmount a fallback before the first Save.
    RememberSaved();
    RebuildHeroes();
}

Hero& Account::AddHero(const Common::Hero& hero) {
    if (Hero* owned = FindHero(hero.tid)) return *owned;
    Data->heroes->push_back(std::make_unique<Common::Hero>(hero));
    // The wrapper is built on the stored copy, not on the parameter. The list holds unique_ptrs,
    // so its growth does not move the heroes that existing wrappers refer to. Data must be set
    // before this is called.
    Heroes.push_back(std::make_shared<Hero>(*Data->heroes->back()));
    return *Heroes.back();
}

// Clearing Heroes drops the account's share of every wrapper, so a raw pointer from FindHero stays
// valid across this call only if someone else holds the shared_ptr.
void Account::RebuildHeroes() {
    Heroes.clear();
    for (auto& h : *Data->heroes) {
        if (Hooks.tables && !Hooks.tables->HasHero(h->tid)) {
            Debug::LogWarning("Save: hero " + std::to_string(h->tid) + " is not in the hero table; kept, not shown");
            continue;
        }
        Heroes.push_back(std::make_shared<Hero>(*h));
    }
    // Ensures at least one wrapper. A save whose heroes are all unknown to the tables keeps them
    // and gains the starting hero.
    if (Heroes.empty()) {
        Debug::LogWarning("Save: no hero to show; the starting hero is added");
        std::unique_ptr<Common::Hero> hero = Hooks.makeHero ? Hooks.makeHero(kStartHero) : nullptr;
        Data->heroes->push_back(hero ? std::move(hero) : DefaultHero(kStartHero));
        Heroes.push_back(std::make_shared<Hero>(*Data->heroes->back()));
    }
}

void Account::RememberSaved() {
    // The order follows the members of Saved; gem and rune share a type, so swapping them would
    // still compile.
    saved_ = {Data->money, Data->gem, Data->rune};
}

// Searches the wrappers, so a stored hero that is not shown gives null. The pointer is not owning.
Hero* Account::FindHero(std::int32_t heroId) const {
    for (auto& h : Heroes)
        if (h->HeroData->tid == heroId) return h.get();
    return nullptr;
}

bool Account::Save() {
    if (!Data || !SaveLoad) return false;
    try {
        SaveLoad->Save();
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Saving the account failed: ") + e.what());
        ++saveFailures_;
        // The player hears of a failure once per kind (a full disk is one notice, not one per
        // coin); the reason is the system's own words at the end of the message.
        const std::string what = e.what();
        // Takes the text after the last ": ", so "write save: No space left on device" gives "No
        // space left on device"; without a separator the whole message is the reason.
        const std::size_t colon = what.rfind(": ");
        const std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
        if (reason != failingReason_) {
            failingReason_ = reason;
            if (SaveNotices::show)
                SaveNotices::show(SaveNotice{SaveNotice::Kind::WriteFailed, reason, FileStore::PathOf(kSaveName)});
        }
        return false;
    }
    // A remembered reason means an earlier save failed, so the recovery is announced once and not
    // after every good save.
    if (!failingReason_.empty()) {
        failingReason_.clear();
        Debug::Log("Saving works again");
        if (SaveNotices::show) SaveNotices::show(SaveNotice{SaveNotice::Kind::WriteRecovered, {}, FileStore::PathOf(kSaveName)});
    }
    // Reached only when the store did not throw, so saved_ never holds amounts from a failed
    // write.
    RememberSaved();
    Notice("Saved");
    return true;
}

void Account::ShowTip(const std::string& text) const {
    eng::audio::Play(sound::kRefuse);  // every tip says a payment was refused
    if (Hooks.quickTip) Hooks.quickTip(text);
}

void Account::Notice(const std::string& text) const {
    if (Hooks.debugNotice) Hooks.debugNotice(text);
}

namespace {

// An amount that disagrees with its check value was changed behind the account's back: it goes
// back to its last saved value; the rest of the account is left alone.
template <class N>
void VerifyAmount(const char* what, N& amount, float& count, N saved) {
    // If gold goes from 100 to 9999 without its count, the count still matches 100 and the saved
    // amount returns. After failed saves the saved amount is older than the last change, so
    // unsaved gains are lost as well.
    if (count == Account::CheckValue(amount)) return;
    Debug::LogError(std::string("The ") + what + " amount " + std::to_string(amount) +
                    " does not match its check value; restored to the last saved " + std::to_string(saved));
    amount = saved;
    count = Account::CheckValue(saved);
}

} // namespace

bool Account::AddGem(std::int32_t amount) {
    if (!Data) return false;
    VerifyAmount("gem", Data->gem, Data->gemCount, saved_.gem);
    // Widening first keeps the sum of two 32-bit values from overflowing. With 30 held, -30 leaves
    // 0 and is accepted, while -50 gives -20 and is refused with nothing changed.
    const std::int64_t next = static_cast<std::int64_t>(Data->gem) + amount;
    if (next < 0) {
        ShowTip(Words("KEY.TipNoGem", "No enough <sprite name=\"Icon_Gem\">"));
        return false;
    }
    Data->gem = SaturateInt32(next);
    Data->gemCount = CheckValue(Data->gem);
    if (amount < 0) eng::audio::Play(sound::kPurchase);
    // The result is not tested: after a failed write the change stands in memory, listeners are
    // told and the call still returns true.
    Save();
    onGemChanged(Data->gem);
    return true;
}

bool Account::AddGold(std::int32_t amount) {
    if (!Data) return false;
    VerifyAmount("gold", Data->money, Data->moneyCount, saved_.money);
    // Gold is already 64 bits wide, so there is no wider type to add in and the sum saturates
    // instead.
    const std::int64_t next = SaturatingAdd(Data->money, amount);
    if (next < 0) {
        ShowTip(Words("KEY.TipNoCoin", "No enough <sprite name=\"Icon_Coin\">"));
        return false;
    }
    Data->money = next;
    Data->moneyCount = CheckValue(Data->money);
    if (amount < 0) eng::audio::Play(sound::kPurchase);
    Save();
    // Listeners get at most 2147483647, while Data keeps the full amount, such as 3000000000.
    onCoinChanged(SaturateInt32(Data->money));
    return true;
}

// Follows the same steps as AddGem, and the amount and its check value must again change together
// before Save.
bool Account::AddRune(std::int32_t amount) {
    if (!Data) return false;
    VerifyAmount("rune", Data->rune, Data->runeCount, saved_.rune);
    const std::int64_t next = static_cast<std::int64_t>(Data->rune) + amount;
    if (next < 0) {
        ShowTip(Words("KEY.TipNoRune", "No enough <sprite name=\"Rune\">"));
        return false;
    }
    Data->rune = SaturateInt32(next);
    Data->runeCount = CheckValue(Data->rune);
    if (amount < 0) eng::audio::Play(sound::kPurchase);
    Save();
    onRuneChanged(Data->rune);
    return true;
}

VitalityResult Account::AddVitality(std::int64_t amount, std::int64_t setChange) {
    if (!Data || !Data->vitality) return VitalityResult::Refused;
    auto& v = *Data->vitality;
    const std::int64_t now = Local::GetMilliseconds();
    if (v.lastChange > now) {
        Debug::Log("Bread change refused: the clock stands before the last change");
        return VitalityResult::Refused;
    }
    if (amount < 0 && v.current + amount < 0) {
        Debug::Log("Bread change refused: " + std::to_string(-amount) + " needed, " + std::to_string(v.current) + " held");
        return VitalityResult::Refused;
    }
    const std::int64_t cap = GetMaxVitality();
    // Tests the amount held before the change. Spending from a full store therefore starts the
    // interval now, not at an old time that would refill it at once. Below the cap, a setChange of
    // 0 leaves the running interval alone.
    if (v.current >= cap) v.lastChange = now;
    else if (setChange > 0) v.lastChange = setChange;
    // The cap limits what is gained, never what is held: bread above the cap (bought, or given)
    // is not cut away by a spend or by regeneration.
    const std::int64_t before = v.current;
    v.current = SaturatingAdd(v.current, amount);
    VitalityResult result = VitalityResult::Applied;
    if (amount > 0 && v.current > cap) {
        // With a cap of 60, 58 plus 5 becomes 60, while 70 plus 5 stays at 70; both report Capped.
        v.current = std::max(cap, before);
        result = VitalityResult::Capped;
    }
    Save();
    onVitalityChanged(v.current);
    return result;
}

std::int32_t Account::GetMaxVitality() const {
    const std::int64_t cleared =
        Data && Data->userStage && Data->userStage->normalStageStars ? Data->userStage->normalStageStars->size() : 0;
    const std::int64_t groups = Hooks.tables ? Hooks.tables->WaveGroupCount() : 0;
    // Integer division makes this a switch: with 10 groups, 8 cleared stages give 9 / 10 = 0 and a
    // cap of 60, and 9 cleared give 10 / 10 = 1 and a cap of 140. Without groups the division is
    // skipped.
    const std::int64_t q = groups <= 0 ? 0 : std::clamp<std::int64_t>((cleared + 1) / groups, 0, 1);
    return static_cast<std::int32_t>(60 + 80 * q);
}

void Account::UpdateData(const std::vector<std::uint8_t>* bytes) {
    if (!bytes) {
        Debug::LogError("No Save data found.");
        return;
    }
    try {
        std::vector<std::string> issues;
        // Decoding fills a separate object, so bytes that fail to decode leave the live account as
        // it was.
        SaveData save = DecodeSave(*bytes, &issues);
        for (auto& i : issues) Debug::LogWarning(i);
        if (save.dataName && *save.dataName == kSaveName && save.data) {
            ReplaceData(std::move(save.data));
            Notice("Loaded");
        } else {
            Notice("Load Failed");
        }
    } catch (const eng::serial::DecodeError& e) {
        Debug::LogError(std::string("Save data cannot be read: ") + e.what());
        Notice("Load Failed");
    }
}

std::vector<std::uint8_t> Account::ReadFully(std::istream& in) {
    std::vector<std::uint8_t> out;
    char buf[16384];
    while (in) {
        in.read(buf, sizeof buf);
        // The last read usually comes up short and sets the fail state, yet gcount still reports
        // its bytes, so they are appended before the loop tests the stream. 20000 bytes arrive as
        // 16384 and then 3616.
        out.insert(out.end(), buf, buf + in.gcount());
    }
    return out;
}

} // namespace wg
