/*
 * Runs the tutorial as a polling loop over availableTuto, with lastTutoIndex naming the step
 * waited for. Start picks the index from the stored preference, or ends the tutorial at once.
 * Update asks Target for a screen point until it is nonzero, then shows the tip and sets showed,
 * which stops further polling. The tip's callback runs Confirm, which performs the step's action,
 * stores the step, moves the index on and clears showed. The zero vector means "not ready" all the
 * way through, so helpers that find nothing return it.
 */
#include "battle/TutorialManager.h"


#include <cstdio>

#include "account/Account.h"
#include "battle/GameMaster.h"
#include "combat/Role.h"
#include "combat/RoleController.h"
#include "data/DataManager.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/ui/RectTransform.h"
#include "runtime/Debug.h"
#include "runtime/LocalizationManager.h"
#include "runtime/ObjectPoolManager.h"
#include "ui/UIDialog.h"
#include "ui/UIPatchNotes.h"
#include "ui/UITutoStep.h"

namespace wg {

namespace {

// Compared with a squared length, so a vector shorter than 0.00001 counts as zero.
constexpr float kZeroSq = 1e-10f;

bool IsZero(eng::Vec3 v) { return v.x * v.x + v.y * v.y + v.z * v.z < kZeroSq; }

// The screen point of an interface object: the pivot of its rectangle (screen pixels), or its
// position when it has none.
eng::Vec3 ScreenOf(const eng::GameObject& o) {
    if (const auto* rt = o.GetComponent<eng::RectTransform>()) return eng::Vec3(rt->ScreenPivot());
    return o.transform().Position();
}

// The screen point of a battle object through the main camera.
eng::Vec3 CameraScreenOf(const eng::GameObject& o) {
    const eng::Camera* cam = eng::Camera::Main();
    if (!cam) return {};
    const eng::Vec3 s = cam->WorldToScreenPoint(o.transform().Position());
    return {s.x, s.y, 0};
}

// An absent object gives the zero vector, which Update reads as "ask again next frame".
eng::Vec3 ShownAt(const char* name) {
    const eng::GameObject* o = eng::World::Find(name);
    return o ? ScreenOf(*o) : eng::Vec3{};
}

} // namespace

std::string TutorialManager::TextKey(std::int32_t step) {
    // The prefix takes 12 characters and a 32-bit number at most 11, so the buffer holds any step.
    char buf[32];
    std::snprintf(buf, sizeof buf, "KEY.Tutorial%04d", static_cast<int>(step));
    return buf;
}

// Stored 80 is looked up as 70 and gives index 6, so its OK sends the helper in again. A
// preference never written reads as 0, matches no step and gives index 0.
std::int32_t TutorialManager::ResumeIndex(std::int32_t stored) {
    if (stored == 80) stored = 70;
    for (std::size_t i = 0; i < availableTuto.size(); ++i)
        if (availableTuto[i] == stored) return static_cast<std::int32_t>(i);
    return 0;
}

// Missing account data at any level counts as not cleared.
bool TutorialManager::ClearedNormal() {
    const Server::User* u = Account::Instance().Data.get();
    return u && u->userStage && u->userStage->normalStageStars && !u->userStage->normalStageStars->empty();
}

bool TutorialManager::Finished(std::int32_t stored) {
    // Only a stored 100 resumes at the last index, because Confirm writes that value when the
    // final step is answered.
    return ClearedNormal() || ResumeIndex(stored) == static_cast<std::int32_t>(availableTuto.size()) - 1;
}

eng::Vec3 TutorialManager::Target(std::int32_t step) {
    switch (step) {
        case 10: {
            const eng::GameObject* hole = eng::World::Find("BlackHole");
            if (!hole || hole->transform().LocalScale().x != 0) return {};
            // The patch notes and any question cover the Fight! button: the tip waits for them.
            if (WindowOverPreparation()) return {};
            return ShownAt("BattleButtonTuto");
        }
        case 20: return ShownAt("EnemiesInfoText");
        case 30: {
            // The left marker wins when both exist; the right one is looked up only without it.
            if (const eng::GameObject* left = eng::World::Find("LeftWarner")) return ScreenOf(*left);
            return ShownAt("RightWarner");
        }
        case 40: return ShownAt("Knob");
        case 50: {
            const eng::Camera* cam = eng::Camera::Main();
            // An x of exactly 0 means the camera has not moved yet, so the tip waits even if "A"
            // is already there.
            if (!cam || !cam->gameObject().ActiveInHierarchy() || cam->transform().Position().x == 0) return {};
            return ShownAt("A");
        }
        case 60: return ShownAt("B");
        case 70: return ShownAt("Y");
        case 80: {
            const eng::GameObject* helper = eng::World::Find("HeroTutoHelp");
            return helper ? CameraScreenOf(*helper) : eng::Vec3{};
        }
        case 90: return ShownAt("WaveNumber");
        case 100: {
            // The order matters: while "WaveNumber" can still be found, "C046" is not looked at.
            if (eng::World::Find("WaveNumber")) return {};
            const eng::GameObject* hero = eng::World::Find("C046");
            return hero ? CameraScreenOf(*hero) : eng::Vec3{};
        }
        default: return {};
    }
}

// Everything needed from the battle and the role data is checked before an object is taken from
// the pool, so the first failure has nothing to give back.
eng::GameObject* TutorialManager::SendHelper() {
    GameMaster* gm = GameMaster::gm.Get();
    const Role* player = gm ? gm->PlayerRole.Get() : nullptr;
    const RoleData* data = DataManager::Instance().Roles().get(kHelperRole);
    if (!gm || !player || !data) {
        Debug::LogError("Tuto: the assisting hero " + std::to_string(kHelperRole) + " cannot come (no battle master, hero or role)");
        return nullptr;
    }
    eng::GameObject* o = ObjectPoolManager::TakeRole("Units/", data->Model);
    Role* role = o ? o->GetComponent<Role>() : nullptr;
    if (!role) {
        Debug::LogError("Tuto: template Units/" + data->Model + " has no Role; the assisting hero does not come");
        // The object was already taken from the pool, so it must be returned there before giving
        // up.
        if (o) ObjectPoolManager::UnspawnRole(o);
        return nullptr;
    }
    auto* controller = o->GetComponent<RoleController>();
    // Added only when the object lacks one, so it never ends up with a second controller.
    if (!controller) controller = o->AddComponent<RoleController>();
    o->transform().SetPosition(player->transform().Position() + eng::Vec3{kHelperOffset, 0, 0});
    controller->SetAutoMove(true);
    role->Init(GameMaster::CreateHero(kHelperRole, 1, 1, 1), *data, RoleSide::Player, RoleConfig{}, 0);
    // Skill slots can be null, hence the check.
    for (auto& s : role->skills)
        if (s) s->autoUse = true;
    // A unit of the hero row may come back dark from the pool.
    if (role->sharedMaterial) role->sharedMaterial->color = eng::Color{1, 1, 1, 1};
    // Target finds the helper for step 80 by this exact name; with another name that step would
    // keep waiting.
    o->SetName("HeroTutoHelp");
    gm->Roles.emplace_back(o);
    Debug::Log("Tuto: the assisting hero " + std::to_string(kHelperRole) + " joins the battle");
    return o;
}

// The step is the one the tip was shown for. Its action runs before the step is stored, and step
// 100 leaves early because nothing follows it.
void TutorialManager::Confirm(std::int32_t step) {
    switch (step) {
        case 10:
            if (GameMaster* gm = GameMaster::gm.Get()) gm->StartBattle();
            break;
        case 70: SendHelper(); break;
        case 90: {
            Account& account = Account::Instance();
            // With 49 gems the gift is added, with 50 it is not. A stored 90 resumes at this same
            // step, so the threshold also stops a repeated OK from paying again while the account
            // holds 50 or more.
            if (account.Data && account.Data->gem < kGemGift) account.AddGem(kGemGift);
            break;
        }
        case 100:
            eng::Prefs::SetInt(kPref, 100);
            eng::Prefs::Save();
            Debug::Log("Tuto finished");
            Remove();
            return;
        default: break;
    }
    // Stores the step just answered, not the next one, which is why a restart shows it once more.
    eng::Prefs::SetInt(kPref, step);
    eng::Prefs::Save();
    // The bound keeps the index inside availableTuto, which Step reads without a check.
    if (lastTutoIndex + 1 < static_cast<std::int32_t>(availableTuto.size())) ++lastTutoIndex;
    lastTimeShowed = eng::Time::time();
    showed = false;
}

// Here "BlackHole" only has to exist, while Target also wants its x scale at 0. The answer is
// therefore already true while it is still shrinking, before the tip can appear.
bool TutorialManager::AwaitsFirstTip() const {
    if (lastTutoIndex != 0 || showed) return false;
    const GameMaster* gm = GameMaster::gm.Get();
    return gm && !gm->InBattle() && eng::World::Find("BlackHole") != nullptr && !WindowOverPreparation();
}

// One active window of either kind is enough; inactive ones that are found do not count.
bool TutorialManager::WindowOverPreparation() {
    for (const UIPatchNotes* notes : eng::World::FindObjectsOfType<UIPatchNotes>())
        if (notes->gameObject().ActiveInHierarchy()) return true;
    for (const UIDialog* dialog : eng::World::FindObjectsOfType<UIDialog>())
        if (dialog->gameObject().ActiveInHierarchy()) return true;
    return false;
}

void TutorialManager::Start() {
    // A cleared stage outranks the preference, so the stored step is not even read.
    if (ClearedNormal()) {
        Remove();
        return;
    }
    const std::int32_t t = eng::Prefs::GetInt(kPref, 0);
    Debug::Log("Tuto " + std::to_string(t));
    lastTutoIndex = ResumeIndex(t);
    if (lastTutoIndex == static_cast<std::int32_t>(availableTuto.size()) - 1) Remove();
}

void TutorialManager::Update() {
    if (showed) {
        // A tip taken away without its OK (its pool cleared) is shown again.
        if (!UITutoStep::Showing()) showed = false;
        return;
    }
    const std::int32_t step = Step();
    const eng::Vec3 target = Target(step);
    if (IsZero(target)) return;
    // Set before the tip is created, so a confirmation that clears the flag cannot be overwritten
    // afterwards.
    showed = true;
    const std::string text = Localization::GetString(TextKey(step));
    Debug::Log("Tuto " + std::to_string(lastTutoIndex) + " - " + std::to_string(step) + " " + text);
    // The callback holds a reference that it checks on use, so an OK arriving after this component
    // is gone does nothing. The step is captured by value and stays the one shown.
    eng::Ref<TutorialManager> self(this);
    UITutoStep* tip = UITutoStep::Show(text, [self, step] {
        if (TutorialManager* m = self.Get()) m->Confirm(step);
    }, nullptr, target);
    if (!tip) {
        // Without its panel the tutorial cannot be answered; it gives way rather than hold the game.
        Debug::LogError("Tuto: no tip panel; the tutorial is left out");
        Remove();
    }
}

// Destroys the whole object that carries the component, not just the component.
void TutorialManager::Remove() {
    SetEnabled(false);
    eng::World::Destroy(&gameObject());
}

void TutorialManager::Fields(eng::FieldVisitor& v) {
    v.Field("lastTutoIndex", lastTutoIndex);
    v.Field("lastTimeShowed", lastTimeShowed);
    v.Field("showed", showed);
}

// Registers the tip step along with the manager, so callers need this one call.
void RegisterTutorial() {
    eng::ComponentRegistry::Register<TutorialManager>("TutorialManager");
    RegisterTutoStep();
}

} // namespace wg
