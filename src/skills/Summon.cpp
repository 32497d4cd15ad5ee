/*
 * Turns a recorded summoner and aim point into fighting units. Init must come first, since
 * SummonUnit reads the owner, side and spawn point it stores. Each SummonUnit call draws an ID,
 * takes a unit object from the pool, sets it up as a monster under automatic control and then
 * reports it through the hooks. Failures return null before any hook is called, so the enemy
 * counter and unit list hear only of units that really appeared.
 */
#include "skills/Summon.h"

#include <array>
#include <cmath>

#include "combat/Role.h"
#include "data/DataManager.h"
#include "data/LevelTables.h"
#include "engine/core/Fields.h"
#include "engine/core/Random.h"
#include "runtime/ObjectPoolManager.h"
#include "runtime/UtilRandom.h"
#include "skills/Delivery.h"
#include "skills/DeliveryUtil.h"
#include "skills/ISkillCaster.h"
#include "skills/SkillHooks.h"

namespace wg {

namespace {

// An installed hook decides the whole record; the plain fields are filled in only without one.
Common::Hero MakeHero(int tid, int rank, int level, int stars) {
    if (SkillHooks::createHero) return SkillHooks::createHero(tid, rank, level, stars);
    Common::Hero h;
    h.tid = tid;
    h.rank = rank;
    h.level = level;
    h.stars = stars;
    return h;
}

// Takes a unit object for the monster's role, trying one stand-in model when its own has none.
// The monster's ID follows the role that was used.
eng::GameObject* TakeUnit(WaveMonster& m, const RoleData*& record) {
    auto& roles = DataManager::Instance().Roles();
    for (int attempt = 0; attempt < 2; ++attempt) {
        record = roles.get(m.ID);
        if (!record) {
            WarnOnce("Summon: role " + std::to_string(m.ID) + " is not in the role table; no unit appears");
            return nullptr;
        }
        if (eng::GameObject* obj = ObjectPoolManager::TakeRole("Units/", record->Model, "", true)) return obj;
        if (attempt == 0) m.ID = SummonSubstitute(record->HeroType);
    }
    WarnOnce("Summon: no unit object for role " + std::to_string(m.ID) + " nor its stand-in; no unit appears");
    return nullptr;
}

} // namespace

int SummonSubstitute(const std::string& heroType) {
    if (heroType == "KEY.968") return 111;
    if (heroType == "KEY.969") return 112;
    if (heroType == "KEY.970") return 105;
    static constexpr std::array<int, 5> any = {105, 111, 112, 113, 26};
    // The upper bound is exclusive, so the index runs from 0 to 4.
    return any[static_cast<std::size_t>(eng::Random::Range(0, static_cast<int>(any.size())))];
}

void Summon::Init(InjuryType, float, float, Role* owner_, const std::string&, eng::Vec2 canHitPoint,
                  RoleSide targetSide) {
    owner = eng::Ref<Role>(owner_);
    if (owner_) {
        // Aimed at the Player side, the units join the side opposite the summoner, found by
        // negating its value; aimed at the Enemy side, they join the summoner's own.
        if (targetSide == RoleSide::Player) side = static_cast<RoleSide>(-static_cast<int>(owner_->Side));
        else if (targetSide == RoleSide::Enemy) side = owner_->Side;
    }
    spawnPoint = {canHitPoint.x, canHitPoint.y, 0};
}

Role* Summon::SummonUnit() {
    if (ids.empty()) return nullptr;
    Role* o = owner.Get();
    WaveMonster m;
    // Every entry has the same chance, so listing an ID twice doubles its share.
    m.ID = ids[static_cast<std::size_t>(eng::Random::Range(0, static_cast<int>(ids.size())))];
    m.isBoss = false;
    m.Level = o ? o->Hero.level : 1;
    m.Stars = 1;
    m.Scale = scaleUnit;
    m.HPFactor = diminishment;
    m.DmgPerSecFactor = diminishment;

    const RoleData* record = nullptr;
    eng::GameObject* obj = TakeUnit(m, record);
    if (!obj || !record) return nullptr;
    Role* unit = obj->GetComponent<Role>();
    if (!unit) {
        WarnOnce("Summon: unit object Units/" + record->Model + " has no Role; it is handed back");
        ObjectPoolManager::UnspawnRole(obj);
        return nullptr;
    }
    obj->transform().SetPosition(Utils::TransformTo3D(spawnPoint.x, spawnPoint.y));
    const RoleConfig config = RoleConfig::ForMonster(m);
    unit->Init(MakeHero(m.ID, 1, m.Level, m.Stars), *record, side, config, m.Difficulty);
    unit->SetMP(unit->MP() + static_cast<float>(m.MP));
    if (diminishment < 1) {
        unit->Attributes.SetHP(unit->Attributes.HP() * diminishment);
        unit->SetHP(unit->HP() * diminishment);
    }
    unit->rewards = m.Rewards;
    SetAutoMove(unit->Controller(), true);
    for (auto& s : unit->skills) s->autoUse = true;

    const bool enemy = side == RoleSide::Enemy;
    if (enemy && SkillHooks::addEnemyCount) SkillHooks::addEnemyCount(1);
    if (unspawnTime > 0) {
        // The delayed action holds a reference it can test rather than a bare pointer, because the
        // unit may be gone when the time is up.
        eng::Ref<Role> ref(unit);
        unit->AddAction(
            [ref, enemy] {
                Role* r = ref.Get();
                // A unit that is dead or already being removed is left alone, which keeps the
                // counter from being lowered twice for it.
                if (!r || !r->IsAlive() || r->RemovalRunning() || r->Removed()) return;
                // It leaves without being killed: the battle's kill count never hears of it.
                if (enemy && SkillHooks::addEnemyCount) SkillHooks::addEnemyCount(-1);
                r->BeginUnspawn(false);
            },
            unspawnTime);
    }
    // Joins the list last, when level, side, mana and skills are already set.
    if (SkillHooks::addRole) SkillHooks::addRole(*unit);
    return unit;
}

void Summon::Fields(eng::FieldVisitor& v) {
    v.Field("diminishment", diminishment);
    v.Field("unspawnTime", unspawnTime);
    v.Field("scaleUnit", scaleUnit);
    IntsField(v, "ids", ids);
}

} // namespace wg
