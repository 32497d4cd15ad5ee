#include "ui/UIPrepare.h"

#include "ui/UIPause.h"

#include "account/Account.h"
#include "battle/GameMaster.h"
#include "battle/StageProgress.h"
#include "combat/Role.h"
#include "data/DataManager.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Label.h"
#include "runtime/Debug.h"
#include "runtime/LocalizationManager.h"

namespace wg {

void UIPrepare::Init() {
    GameMaster* gm = GameMaster::gm.Get();
    if (!gm) return;
    Role* unit = gm->PlayerRole.Get();
    const Hero* hero = gm->ControlledHero();
    if (eng::Label* l = heroText.Get()) {
        std::string text;
        if (unit) {
            text = Localization::GetString(unit->Data.DisplayName);
            if (hero && hero->HeroData)
                text += "   Lv " + std::to_string(hero->HeroData->level) + "   Rank " + std::to_string(hero->HeroData->rank) +
                        "   Stars " + std::to_string(hero->HeroData->stars);
            else
                text += "   (locked)";
        }
        l->SetText(text);
    }
    if (hero) InitStageInfo();
    if (eng::GameObject* s = startButton.Get()) s->SetActive(hero != nullptr);

    // The arrows: the controlled hero's place among the row's player units.
    int i = 0, pos = 0, count = 0;
    if (GameMaster::roles)
        for (const auto& ref : *GameMaster::roles) {
            const eng::GameObject* o = ref.Get();
            const Role* r = o ? o->GetComponent<Role>() : nullptr;
            if (!r || r->Side != RoleSide::Player) continue;
            if (o == gm->Player.Get()) pos = i;
            ++i;
        }
    count = GameMaster::roles ? static_cast<int>(GameMaster::roles->size()) : 0;
    if (eng::GameObject* b = previousHeroButton.Get()) b->SetActive(pos != 0);
    if (eng::GameObject* b = nextHeroButton.Get()) b->SetActive(pos + 1 != count);
}

void UIPrepare::OnEnable() {
    if (UIPause* p = uIPause.Get()) p->gameObject().SetActive(false);
}

void UIPrepare::InitStageInfo() {
    GameMaster* gm = GameMaster::gm.Get();
    if (!gm) return;
    const Account& account = Account::Instance();
    const WaveTable& waves = DataManager::Instance().Waves();
    const StageChoice c = StageProgress::Choose(eng::Prefs::GetInt("SelectedStage", 0), eng::Prefs::GetInt("SelectedDifficulty", 0),
                                                account.Data ? account.Data->userStage.get() : nullptr, waves);
    const WaveGroup* group = waves.get(c.id);
    if (!group) {
        Debug::LogError("UIPrepare: no stage can be played (the wave table is empty)");
        SetStageInfo("");
        return;
    }
    gm->SetBattleStage(*group, c.difficulty);
}

void UIPrepare::SetStageInfo(const std::string& text) {
    stageInfo_ = text;
    if (eng::Label* l = stageInfoText.Get()) l->SetText(text);
}

void UIPrepare::Fields(eng::FieldVisitor& v) {
    v.Field("stageInfoText", stageInfoText);
    v.Field("heroText", heroText);
    v.Field("nextHeroButton", nextHeroButton);
    v.Field("previousHeroButton", previousHeroButton);
    v.Field("startButton", startButton);
}

void RegisterPrepareScreen() {
    using eng::ComponentRegistry;
    ComponentRegistry::Register<UIPrepare>("UIPrepare");
    // The screen's buttons reach the battle master through it.
    ComponentRegistry::Method<UIPrepare>("UIPrepare", "StartBattle", [](UIPrepare&, const eng::MethodArg&) {
        if (GameMaster* gm = GameMaster::gm.Get()) gm->StartBattle();
    });
    ComponentRegistry::Method<UIPrepare>("UIPrepare", "NextHero", [](UIPrepare&, const eng::MethodArg&) {
        if (GameMaster* gm = GameMaster::gm.Get()) gm->SwitchPlayer(1);
    });
    ComponentRegistry::Method<UIPrepare>("UIPrepare", "PreviousHero", [](UIPrepare&, const eng::MethodArg&) {
        if (GameMaster* gm = GameMaster::gm.Get()) gm->SwitchPlayer(-1);
    });
}

} // namespace wg
