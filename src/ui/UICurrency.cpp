/*
 * Shows the player's gems, coins, runes and bread, and animates changes of the first three.
 * UICurrency listens to the account while it is enabled, and Advance moves the displayed counts
 * toward their targets each frame; shownBars and mainBar decide which bar Target returns. UIBread
 * shows the bread with the times to the next unit and to the cap. Its labels share the callbacks
 * of one VitalityCounter, which Hook assigns and which reach the labels through Breads and
 * pressedBread.
 */
#include "ui/UICurrency.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "account/Account.h"
#include "account/VitalityCounter.h"
#include "battle/GameMaster.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Template.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "runtime/Debug.h"
#include "runtime/Local.h"
#include "runtime/ResourcesLoader.h"
#include "runtime/Words.h"
#include "ui/UIToolTip.h"

namespace wg {

namespace {
constexpr const char* kTemplate = "UI/Prefabs/UICurrency";
constexpr const char* kBarName = "UICurrency";

std::vector<eng::Ref<UIBread>>& Breads() {
    static std::vector<eng::Ref<UIBread>> live;
    // Dead references are dropped on each access, so the list cannot fill up with labels that are
    // gone.
    std::erase_if(live, [](const eng::Ref<UIBread>& r) { return !r.Get(); });
    return live;
}
// The bread of the last bread label shown; the counter's explanation goes to its tooltip.
eng::Ref<UIBread> pressedBread;
std::vector<eng::Ref<UICurrency>> shownBars;  // in the order they were shown
eng::Ref<UICurrency> mainBar;                 // the preparation screen's

// Called after Step has moved current. Counting up fires "PopText" until the last step, where
// current equals end and "PopOutText" fires; counting down fires "PopOutText" throughout.
void Pop(const eng::Ref<eng::Animator>& a, const UICurrency::Count& c) {
    if (eng::Animator* anim = a.Get()) anim->SetTrigger(c.current < c.end ? "PopText" : "PopOutText");
}
} // namespace

// The fraction covered is 1 / deltaTime, so the count speeds up as deltaTime falls and lands
// exactly on end once it is 1 or less. From 100 to 200, a deltaTime of 4 shows 125, 2 shows 150
// and 1 shows 200. The step that reaches end still returns true; the next returns false.
bool UICurrency::Count::Step(float dt, float speed) {
    if (current == end) return false;
    const float t = std::clamp(1.f / (deltaTime > 0 ? deltaTime : 1e-6f), 0.f, 1.f);
    current = static_cast<std::int32_t>(std::trunc(static_cast<double>(start) + static_cast<double>(end - start) * t));
    deltaTime -= dt * speed;
    return true;
}

UICurrency* UICurrency::Find(eng::GameObject& screen) {
    if (eng::Transform* t = screen.transform().Find(kBarName)) return t->gameObject().GetComponent<UICurrency>();
    return nullptr;
}

UICurrency* UICurrency::AddTo(eng::GameObject& screen) {
    if (UICurrency* bar = Find(screen)) return bar;
    auto t = ResourcesLoader::LoadTemplate(kTemplate);
    eng::GameObject* o = t ? t->Instantiate() : nullptr;
    UICurrency* bar = o ? o->GetComponent<UICurrency>() : nullptr;
    if (!bar) {
        Debug::LogError(std::string("No currency bar ") + kTemplate);
        // Without a UICurrency on it the instance is of no use and has no parent yet, so it is
        // removed before giving up.
        if (o) eng::World::Destroy(o);
        return nullptr;
    }
    // Find looks for this name, so a later AddTo on the same screen returns this bar and does not
    // build a second.
    o->SetName(kBarName);
    o->transform().SetParent(&screen.transform(), false);
    return bar;
}

UICurrency* UICurrency::Target() {
    // Loot is collected on leaving a battle, and the preparation screen is what the player sees
    // next: its bar is the target whenever there is one.
    if (UICurrency* m = mainBar.Get()) return m;
    // Hidden and dead bars are dropped first, so the back of the list is the bar shown last among
    // those still visible.
    std::erase_if(shownBars, [](const eng::Ref<UICurrency>& r) { return !r.Get() || !r->gameObject().ActiveInHierarchy(); });
    return shownBars.empty() ? nullptr : shownBars.back().Get();
}

void UICurrency::MakeMain() { mainBar = eng::Ref<UICurrency>(this); }

void UICurrency::InitCurrency() {
    const Account& acc = Account::Instance();
    const auto set = [](Count& c, std::int32_t v) {
        // With all three equal, Step has nothing to do and no pop animation plays.
        c.current = c.start = c.end = v;
        c.deltaTime = kCountTime;
    };
    if (acc.Data) {
        set(gems, acc.Data->gem);
        set(coins, static_cast<std::int32_t>(std::clamp<std::int64_t>(acc.Data->money, INT32_MIN, INT32_MAX)));
        set(runes, acc.Data->rune);
    }
    Write();
}

void UICurrency::OpenStore() {
    if (GameMaster* g = GameMaster::gm.Get()) g->ShowStore();
    else Debug::LogWarning("No battle master to open the store");
}

void UICurrency::Awake() {
    for (const char* path : {"Bar/Gem/Add", "Bar/Coin/Add"})
        if (eng::Transform* t = transform().Find(path))
            if (auto* b = t->gameObject().GetComponent<eng::Button>()) b->onClick.AddListener([] { OpenStore(); });
}

void UICurrency::Start() {
    // Start and OnEnable share started_, so whichever runs first sets the values and the other
    // does not reset a count in progress.
    if (!started_) InitCurrency();
    started_ = true;
}

void UICurrency::OnEnable() {
    Account& acc = Account::Instance();
    eng::Ref<UICurrency> self(this);
    // The subscriptions last from OnEnable to OnDisable, so a hidden bar hears nothing of changes.
    subGem_ = acc.onGemChanged.Subscribe([self](std::int32_t n) { if (UICurrency* b = self.Get()) b->updGem(n); });
    subCoin_ = acc.onCoinChanged.Subscribe([self](std::int32_t n) { if (UICurrency* b = self.Get()) b->updCoin(n); });
    subRune_ = acc.onRuneChanged.Subscribe([self](std::int32_t n) { if (UICurrency* b = self.Get()) b->updRune(n); });
    if (!started_) {
        // The first showing starts at the account's values, without a count.
        InitCurrency();
        started_ = true;
    } else if (acc.Data) {
        // Catches up with changes made while the bar was hidden. Money is 64-bit and is clamped to
        // the 32-bit range of the count.
        gems.Retarget(acc.Data->gem);
        coins.Retarget(static_cast<std::int32_t>(std::clamp<std::int64_t>(acc.Data->money, INT32_MIN, INT32_MAX)));
        runes.Retarget(acc.Data->rune);
    }
    shownBars.emplace_back(this);
}

void UICurrency::OnDisable() {
    subGem_.Reset();
    subCoin_.Reset();
    subRune_.Reset();
    std::erase_if(shownBars, [this](const eng::Ref<UICurrency>& r) { return r.Get() == this; });
}

void UICurrency::Advance(float dt) {
    if (gems.Step(dt, countingSpeed)) Pop(gemAnimator, gems);
    if (coins.Step(dt, countingSpeed)) Pop(coinAnimator, coins);
    if (runes.Step(dt, countingSpeed)) Pop(runeAnimator, runes);
    Write();
}

// Unscaled time keeps the counts running while the game's time scale is 0.
void UICurrency::Update() { Advance(eng::Time::unscaledDeltaTime()); }

void UICurrency::Write() {
    if (eng::Label* l = gem.Get()) l->SetText(GemText(gems.current));
    if (eng::Label* l = coin.Get()) l->SetText(CoinText(coins.current));
    if (eng::Label* l = rune.Get()) l->SetText(RuneText(runes.current));
}

void UICurrency::Fields(eng::FieldVisitor& v) {
    v.Field("countingSpeed", countingSpeed);
    v.Field("gem", gem);
    v.Field("coin", coin);
    v.Field("rune", rune);
    v.Field("gemAnimator", gemAnimator);
    v.Field("coinAnimator", coinAnimator);
    v.Field("runeAnimator", runeAnimator);
}

// ---- bread ---------------------------------------------------------------------------------------

std::string UIBread::Compose(const std::string& counterText, std::int64_t next, std::int64_t full, bool atCap) {
    // At the cap there is nothing to wait for, so the two times are left out.
    if (atCap) return counterText;
    return counterText + "\n<size=62%>" + Fill(Words("KEY.BreadNextShort", "next in {0}"), Local::FormatDuration(std::max<std::int64_t>(next, 0), 3)) +
           "\n" + Fill(Words("KEY.BreadFullShort", "full in {0}"), Local::FormatDuration(std::max<std::int64_t>(full, 0), 3));
}

void UIBread::Refresh() {
    // Reset before the early return, so without account data the next try from Update also waits a
    // full second.
    sinceRefresh_ = 0;
    const Account& acc = Account::Instance();
    if (!acc.Data || !acc.Data->vitality) return;
    const std::int64_t amount = acc.Data->vitality->current;
    const std::int32_t max = acc.GetMaxVitality();
    std::string counterText = counter && !counter->CounterText().empty()
                                  ? counter->CounterText()
                                  : "<sprite name=\"Icon_Bread\">" + std::to_string(amount) + "/" + std::to_string(max);
    std::int64_t next = 0, full = 0;
    if (counter) {
        next = counter->TimeTillNextIncome();
        // The first missing unit takes next, each further one a whole tick. With 27 of 30, next
        // 100 and tick 300, full is 100 + 300 * 2 = 700. At or above the cap the result is
        // meaningless, but Compose then ignores it.
        full = next + static_cast<std::int64_t>(counter->tick) * (max - amount - 1);
    }
    // Without a counter the times are unknown, so the label is treated as full and shows the
    // amount alone.
    if (eng::Label* l = text.Get()) l->SetText(Compose(counterText, next, full, amount >= max || !counter));
}

void UIBread::Hook() {
    if (!counter)
        if (GameMaster* gm = GameMaster::gm.Get()) counter = gm->gameObject().GetComponent<VitalityCounter>();
    if (!counter) counter = eng::World::FindObjectOfType<VitalityCounter>();
    if (!counter) return;  // the battle master comes after the screens: tried again each frame
    // One hand-out for every bread label: the counter raises it on every change of bread.
    counter->onText = [](const std::string&) {
        for (auto& b : Breads())
            if (UIBread* bread = b.Get(); bread && bread->gameObject().ActiveInHierarchy()) bread->Refresh();
    };
    counter->onTooltip = [](const std::string& t) {
        if (UIBread* b = pressedBread.Get())
            if (UIToolTipRenderer* r = b->tooltip.Get()) r->SetText(t);
    };
    Refresh();
}

void UIBread::OnEnable() {
    Breads().emplace_back(this);
    if (UIToolTipRenderer* r = tooltip.Get()) {
        eng::Ref<UIBread> self(this);
        r->text = Words("KEY.BreadTooltip", "Bread. Used to participate in battles.");
        r->onShow = [self] {
            UIBread* b = self.Get();
            if (!b || !b->counter) return;
            // Set before the counter is told, so a tooltip text it raises during the call already
            // finds this label.
            pressedBread = self;
            b->counter->OnPointerDown();
        };
        r->onHide = [self] {
            UIBread* b = self.Get();
            // Cleared only if this label is still the pressed one; another may have taken over
            // before this one hides.
            if (pressedBread.Get() == b) pressedBread = {};
            if (b && b->counter) b->counter->OnPointerUp();
        };
    }
    Hook();
    // Needed when Hook finds no counter: it then returns before its own Refresh, and this call
    // still shows the plain amount.
    Refresh();
}

void UIBread::OnDisable() {
    std::erase_if(Breads(), [this](const eng::Ref<UIBread>& r) { return r.Get() == this; });
}

void UIBread::Update() {
    if (!counter) Hook();
    sinceRefresh_ += eng::Time::unscaledDeltaTime();
    // The counter reports changes of bread, but the remaining times run on between them, so the
    // text is rebuilt once a second.
    if (sinceRefresh_ >= 1.f) Refresh();
}

void UIBread::Fields(eng::FieldVisitor& v) {
    v.Field("text", text);
    v.Field("tooltip", tooltip);
}

void RegisterCurrencyBar() {
    eng::ComponentRegistry::Register<UICurrency>("UICurrency");
    eng::ComponentRegistry::Register<UIBread>("UIBread");
}

} // namespace wg
