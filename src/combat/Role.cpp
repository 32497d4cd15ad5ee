/*
 * Carries a unit through its life: setup from the data tables, hits, timed effects, death and
 * return to the pool. Init resolves the quality tier, computes the attributes from it, fills
 * health and mana, then builds the skills. DamageRole takes a hit through immunity, dodge and
 * CalculateInjury; on death it drops the rewards and starts Unspawn, a routine spread over several
 * frames. Attributes is the live set used in fights, while OrigAttributes leaves out equipment and
 * the health factor. Since units are reused, removalEpoch_ lets a new setup or Revive stop a
 * removal still under way.
 */
#include "combat/Role.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "combat/CoinObject.h"
#include "combat/CombatHooks.h"
#include "combat/FloatingBar.h"
#include "combat/IRoleController.h"
#include "data/Const.h"
#include "data/DataManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "runtime/Debug.h"
#include "runtime/ObjectPoolManager.h"
#include "runtime/UtilRandom.h"
#include "engine/audio/Audio.h"
#include "runtime/SoundNames.h"

namespace wg {

RoleConfig RoleConfig::ForMonster(const WaveMonster& monster) {
    RoleConfig c;
    c.IsMonster = true;
    c.Scale = monster.Scale;
    c.HPFactor = monster.HPFactor;
    c.DmgPerSecFactor = monster.DmgPerSecFactor;
    // Monsters take their tier from their level instead of the hero's rank, see QualityStep.
    c.PredictQuality = true;
    c.PredictTalent = true;
    c.Money = monster.MoneyReward;
    return c;
}

namespace {

constexpr int kEnemyLayer = 10;
constexpr int kPlayerLayer = 11;

float Now() { return eng::Time::time(); }

// The scale a setup applies and the removal undoes; 0, negative or non-finite counts as none, so
// that neither step can write an infinite or collapsed transform.
float SetupScale(const RoleConfig& c) { return std::isfinite(c.Scale) && c.Scale > 0 ? c.Scale : 1.f; }

std::string Who(const Role& r) {
    std::string s = "Role " + std::to_string(r.Hero.tid);
    if (!r.Data.Model.empty()) s += " (" + r.Data.Model + ")";
    return s;
}

// Messages already logged: a missing template or table row is reported once, not at every spawn.
std::set<std::string>& Said() {
    static std::set<std::string> said;
    return said;
}

// Null means the reward has no pickup; DropReward returns for such types before it asks for a
// name.
const char* DropTemplate(Common::REWARD_TYPE t) {
    using enum Common::REWARD_TYPE;
    switch (t) {
    case REWARD_TYPE_DIAMOND: return "fx_GemDrop";
    case REWARD_TYPE_GOLD: return "fx_CoinDrop";
    case REWARD_TYPE_MERCURY: return "fx_RuneDrop";
    case REWARD_TYPE_CHEST: return "fx_ChestDrop";
    case REWARD_TYPE_HP: return "fx_HeartDrop";
    default: return nullptr;
    }
}

} // namespace

Role::Role() = default;

void Role::ErrorOnce(const std::string& message) {
    // The whole text is the key, so the same message about another template or unit is still
    // logged.
    if (Said().insert(message).second) Debug::LogError(message);
}

void Role::ForgetReportedErrors() { Said().clear(); }

// ---- creation ----------------------------------------------------------------------------------

void Role::Awake() {
    Controller();
    listMat.clear();
    std::vector<eng::SpriteRenderer*> renderers;
    // Collected before the health bar is attached below, so the bar's renderers stay out of
    // listMat and do not take on the unit's material.
    gameObject().GetComponentsInChildren(renderers, true);
    for (auto* r : renderers) listMat.emplace_back(r);

    std::shared_ptr<eng::Material> base = eng::Material::Find(materialName);
    if (!base) base = eng::Material::Default();
    // A clone per unit: SetAlpha writes into this material, and with a common one the fading of
    // one unit would fade all the others.
    sharedMaterial = base->Clone();
    ApplyMaterial(sharedMaterial);

    if (showFloatingBar && !floatingBar) {
        eng::GameObject* bar = ObjectPoolManager::Take("UI/Prefabs/", "FloatingBar");
        if (!bar) {
            ErrorOnce("FloatingBar template missing: units show no health bar");
        } else {
            bar->transform().SetParent(&transform(), false);
            bar->transform().SetLocalScale({1, 1, 1});
            bar->transform().SetLocalPosition({0, 1.4f, 0});
            floatingBar = eng::Ref<FloatingBar>(bar->GetComponent<FloatingBar>());
        }
    }
}

void Role::Fields(eng::FieldVisitor& v) {
    v.Field("showFloatingBar", showFloatingBar);
    // The field called sharedMaterial holds a material name; Awake turns it into the material
    // itself.
    v.Field("sharedMaterial", materialName);
}

// Keeps the reference as a component and casts across to the interface on each call. When the
// reference is empty the lookup runs again, so a controller added later is found; callers must
// expect null.
IRoleController* Role::Controller() {
    if (eng::Component* c = controller_.Get()) return dynamic_cast<IRoleController*>(c);
    if (IRoleController* found = gameObject().GetComponentInParent<IRoleController>()) {
        controller_ = eng::Ref<eng::Component>(&found->ControllerComponent());
        return found;
    }
    return nullptr;
}

eng::Rigidbody2D* Role::Body() const { return gameObject().GetComponent<eng::Rigidbody2D>(); }
eng::Animator* Role::RoleAnimator() const { return gameObject().GetComponent<eng::Animator>(); }

float Role::Alpha() const { return sharedMaterial ? sharedMaterial->color.a : 1.f; }

void Role::SetAlpha(float a) {
    if (sharedMaterial) sharedMaterial->color.a = a;
}

void Role::ApplyMaterial(const std::shared_ptr<eng::Material>& m) {
    // Null stands for the unit's own material.
    const std::shared_ptr<eng::Material>& use = m ? m : sharedMaterial;
    for (auto& r : listMat)
        if (eng::SpriteRenderer* sr = r.Get()) sr->SetSharedMaterial(use);
}

void Role::Popup(float value, int direction, PopupType type) {
    if (CombatHooks::popupCreate) CombatHooks::popupCreate(value, this, direction, type);
    eng::audio::Play(sound::HitSound(type));
}

// ---- setup -------------------------------------------------------------------------------------

void Role::Init(const Common::Hero& hero, const RoleData& data, RoleSide side, const RoleConfig& config,
                int difficulty) {
    // The inputs must be stored first, because the quality and attribute steps read Hero, Data and
    // Config from the members.
    Config = config;
    Side = side;
    Difficulty = difficulty;
    if (side == RoleSide::Enemy) {
        gameObject().SetTag("Enemy");
        gameObject().SetLayer(kEnemyLayer);
    } else if (side == RoleSide::Player) {
        gameObject().SetTag("Player");
        gameObject().SetLayer(kPlayerLayer);
    }
    Hero = hero;
    Data = data;
    setupGaps_.clear();
    if (missingRole_) setupGaps_.push_back("no row in the role table, attributes are 0");
    // A unit taken again from its pool starts without the marks of its last life.
    ClearBuffs();
    // Reset after the buffs are cleared and before the attributes are rebuilt: a reverted attack
    // boost is thus subtracted from the old figures and not from the new ones.
    roleState = {};
    removal_ = Removal::None;
    // A removal routine left from the last life sees the changed number when it resumes, and ends
    // without touching the unit.
    ++removalEpoch_;

    QualityStep();
    AttributeSteps();
    // Comes after the attribute steps, since SetHP cuts to the maximum they compute.
    SetHP(Attributes.HP());
    // SetMP would ignore the call for a unit with 0 health, such as one without a table row.
    SetMPClamped(Attributes.STMP());
    StartRole();

    if (IRoleController* c = Controller()) c->ResetForSetup();
    if (eng::Rigidbody2D* rb = Body()) rb->SetVelocity({0, 0});

    BuildSkills();

    const float scale = SetupScale(Config);
    eng::Vec3 s = transform().LocalScale();
    float scaleBase = 0;
    if (IRoleController* c = Controller()) scaleBase = c->ScaleBase();
    // Without a usable controller value the size before this setup's scaling serves as base, and 1
    // when that is zero.
    if (!(scaleBase > 0)) scaleBase = std::fabs(s.x) > 0 ? std::fabs(s.x) : 1.f;
    // Multiplies the scale the object has now, so the removal must divide it out before the next
    // setup or the factors pile up. With Scale 1.5 a skill distance of 4 becomes 6 further down,
    // and Unspawn brings it back to 4.
    transform().SetLocalScale(s * scale);
    if (FloatingBar* bar = floatingBar.Get()) {
        bar->transform().SetLocalScale({1 / scaleBase, 1 / scaleBase, 1 / scaleBase});
        // Divides out the base scale: for a base of 2 the offset is 0.7, which on the unit is 1.4
        // again. The setup scale is not divided out, so a larger unit has a larger bar.
        bar->transform().SetLocalPosition({0, 1.4f / scaleBase, 0});
        bar->SetHealth(hp_, Attributes.HP());
    }
    for (auto& sk : skills) sk->Distance *= scale;
    ClearBuffs();

    // Whatever the tables lacked for this unit, in one line (once per distinct gap list).
    if (!setupGaps_.empty()) {
        std::string line = Who(*this) + " set up with gaps:";
        for (size_t i = 0; i < setupGaps_.size(); ++i) line += (i ? "; " : " ") + setupGaps_[i];
        ErrorOnce(line);
    }
}

bool Role::Init(const Common::Hero& hero, RoleSide side, const RoleConfig& config, int difficulty) {
    const RoleData* row = DataManager::Instance().Roles().get(hero.tid);
    if (row) {
        Init(hero, *row, side, config, difficulty);
        return true;
    }
    // Without a table row the unit is still set up, with zero attributes, and false is returned.
    // missingRole_ is raised only around the inner Init, which then lists the gap.
    RoleData none;
    none.ID = hero.tid;
    missingRole_ = true;
    Init(hero, none, side, config, difficulty);
    missingRole_ = false;
    return false;
}

// Chooses the tier from the hero's rank, from the gear requirements or from the level, caps it at
// the configured limit and looks up the rows for it. Missing rows leave null pointers, which
// AttributeSteps counts as 0.
void Role::QualityStep() {
    auto& dm = DataManager::Instance();
    const int limit = dm.GlobalConfig().hero_color_limit;
    Quality = std::max(Hero.rank, 1);
    const auto* gearRows = dm.RoleGears().get(Hero.tid);
    if (Config.PredictMaxQuality) {
        Quality = 0;
        for (int i = 1; i <= limit; ++i) {
            const RoleGearData* row = gearRows ? gearRows->get(i) : nullptr;
            // Later matches overwrite earlier ones, so the highest tier whose level requirement is
            // met decides, and the result is the tier after it. With limit 5 and requirements met
            // up to tier 3 the quality is 4; without gear rows it stays 0.
            if (row && Hero.level >= row->LvReq) Quality = i < limit ? i + 1 : limit;
        }
    } else if (Config.PredictQuality) {
        // Ten levels share a tier: level 20 gives floor(2.9) = 2, level 25 gives floor(3.4) = 3.
        Quality = static_cast<int>(std::floor(static_cast<float>(Hero.level) * 0.1f + 0.9f));
    }
    Quality = std::min(Quality, limit);
    QualityRatio = 0;
    // The progress within those ten levels, from 0 to 0.9: level 25 gives 0.4. AttributeSteps uses
    // it to move towards the next tier's values.
    if (Config.PredictQuality) QualityRatio = static_cast<float>((Hero.level - 1) % 10) * 0.1f;

    GearData = nullptr;
    QualityData = nullptr;
    NextLvQualityData = nullptr;
    if (Quality <= 0) {
        setupGaps_.push_back("quality tier " + std::to_string(Quality) + " has no quality row, quality values are 0");
        return;
    }
    if (gearRows) GearData = gearRows->get(Quality);
    const auto* qualityRows = dm.RoleQualitys().get(Hero.tid);
    if (qualityRows) {
        QualityData = qualityRows->get(Quality);
        NextLvQualityData = qualityRows->get(Quality + 1);
    }
    if (!QualityData)
        setupGaps_.push_back("no quality row for tier " + std::to_string(Quality) + ", quality values are 0");
}

// The order of the steps matters, as each one builds on the sums before it. Both sets are filled
// side by side; where only Attributes is written, the step is meant for the live figures alone.
void Role::AttributeSteps() {
    Attributes.Reset();
    OrigAttributes.Reset();
    // 1. Base, growth, quality (interpolated towards the next tier) and the hero's own bonuses.
    for (int a = 0; a < RoleAttributes::kCount; ++a) {
        const float g = Data[RoleAttributes::GetPSNameField(a, 1)];
        const float b = Data[a];
        const int q = Config.PredictQuality ? RoleAttributes::GetPredictNameField(a) : a;
        const float c = QualityData ? (*QualityData)[q] : 0.f;
        const float next = NextLvQualityData ? (*NextLvQualityData)[q] : 0.f;
        // With no next tier, or a 0 in it, the current value is used for both ends, so nothing is
        // interpolated.
        const float d = NextLvQualityData && next != 0 ? next : c;
        // Example: base 10, growth 2, 3 stars and level 25 give 160; quality 20 with 30 in the
        // next tier and ratio 0.4 adds 24, in all 184.
        float v = b + g * Hero.stars * Hero.level + c + (d - c) * QualityRatio;
        for (const auto& extra : Hero.customAttr)
            if (extra.attr == a) {
                v += static_cast<float>(extra.addNum);
                // Only the first bonus entry for an attribute counts.
                break;
            }
        Attributes.Set(a, v);
        OrigAttributes.Set(a, v);
    }
    // 2. Star bonus of monsters.
    if (Hero.stars >= 2 && Data.RoleType == "Monster") {
        for (int a : Const::MonsterAttrs) {
            // The factor is (stars + 7) / 8: 1.125 for two stars and 1.25 for three. One star
            // would give exactly 1, which is why the step begins at two.
            const float v = Attributes[a] * static_cast<float>(Hero.stars + 7) * 0.125f;
            Attributes.Set(a, v);
            OrigAttributes.Set(a, v);
        }
    }
    // 3. Equipment, on the live set only.
    if (Hero.items) {
        const auto& gears = DataManager::Instance().Gears();
        for (const auto& item : *Hero.items) {
            const wg::GearData* gear = gears.get(item.itemid);
            if (!gear) {
                setupGaps_.push_back("No item data for " + std::to_string(item.itemid));
                continue;
            }
            // Starts at 1, so equipment leaves the attribute at index 0 alone.
            for (int a = 1; a < RoleAttributes::kCount; ++a) Attributes.Set(a, Attributes[a] + (*gear)[a]);
        }
    }
    // 4. The main attribute adds to attack damage.
    if (Data.MainAttrib != RoleAttribute::None) {
        const int main = ToIndex(Data.MainAttrib);
        // Runs after the equipment, so gear that raises the main attribute also raises the live
        // attack damage.
        Attributes.SetAttackDamage(Attributes.AttackDamage() + Attributes[main]);
        OrigAttributes.SetAttackDamage(OrigAttributes.AttackDamage() + OrigAttributes[main]);
    }
    // 5. Attribute transfer.
    for (const auto& rule : Const::AttributeTransferMap) {
        // Rules apply in list order and read the current sums, so a rule whose source was raised
        // by an earlier rule passes on the raised value.
        const int from = ToIndex(rule.Base), to = ToIndex(rule.Trans);
        Attributes.Set(to, Attributes[to] + Attributes[from] * rule.Ratio);
        OrigAttributes.Set(to, OrigAttributes[to] + OrigAttributes[from] * rule.Ratio);
    }
    // 6, 7. Health factor and power factor.
    Attributes.SetHP(Attributes.HP() + Attributes.HP() * Config.HPFactor);
    // Not part of any attribute sum: CalculateInjury multiplies the damage this unit deals by it.
    Attributes.SetPowerFactor(Config.DmgPerSecFactor);
    // 8.
    SetHP(std::min(hp_, Attributes.HP()));
    SetMPClamped(std::min(mp_, Attributes.MP()));
}

void Role::BuildSkills() {
    canCombo = false;
    skills.clear();
    const auto* records = DataManager::Instance().RoleSkills().get(Hero.tid);
    if (!records) {
        setupGaps_.push_back("no skills in the skill table, the unit has none");
        return;
    }
    IRoleController* controller = Controller();
    for (const auto& [index, record] : *records) {
        std::shared_ptr<RoleSkill> s = skillFactory ? skillFactory() : std::make_shared<RoleSkill>();
        // A factory may decline a skill by returning null; the unit then goes without it.
        if (!s) continue;
        // Owner and controller are in place before the skill's Init runs.
        s->owner = eng::Ref<Role>(this);
        s->ownerController = controller;
        s->Init(record);
        s->timeToFire = Now() + 3;
        if (s->combo > 0) canCombo = true;
        skills.push_back(std::move(s));
    }
    // The stable sort keeps skills with the same index in table order.
    std::stable_sort(skills.begin(), skills.end(), [](const auto& a, const auto& b) { return a->index < b->index; });
}

// Undoes Stop and makes the unit opaque again, which a reused unit needs after the fade to 0 in
// Unspawn.
void Role::StartRole() {
    if (IRoleController* c = Controller()) c->ControllerComponent().SetEnabled(true);
    if (eng::Rigidbody2D* rb = Body()) rb->SetSimulated(true);
    SetAlpha(1);
}

void Role::Stop() {
    if (IRoleController* c = Controller()) c->ControllerComponent().SetEnabled(false);
    if (eng::Rigidbody2D* rb = Body()) rb->SetSimulated(false);
}

// ---- health and mana ---------------------------------------------------------------------------

void Role::SetHP(float hp) { hp_ = std::min(std::max(hp, 0.f), Attributes.HP()); }

void Role::SetMP(float mp) {
    // The mana of a dead unit is frozen. Setup and the kill bonus use SetMPClamped and so pass
    // this check.
    if (hp_ <= 0) return;
    SetMPClamped(mp);
}

void Role::SetMPClamped(float mp) { mp_ = std::min(std::max(mp, 0.f), Attributes.MP()); }

void Role::AddKillMP() { SetMPClamped(mp_ + kKillMP); }

void Role::UpdateFloatingBar() {
    if (FloatingBar* bar = floatingBar.Get()) bar->SetHealth(hp_, Attributes.HP());
}

// ---- hits --------------------------------------------------------------------------------------

std::array<float, 4> Role::GetAtrrByDmgType(InjuryType type, const Role* from) const {
    // Stands in for a missing attacker. The four results are the critical value, the immunization
    // in percent-like units, the defence added to the damage divisor, and the defence added to the
    // critical divisor. Penetration beyond the defence counts as 0 defence, and other injury types
    // return four zeros.
    static const RoleAttributes kNone;
    const RoleAttributes& att = from ? from->Attributes : kNone;
    std::array<float, 4> f{};
    if (type == InjuryType::AttackDamage) {
        const NumericData row = DataManager::Numerics.GetOrZero(64);
        const float r = std::max(0.f, Attributes.Armor() - att.ArmorPenetration());
        f = {att.Critical(), Attributes.PhysicsImmunization(), r * static_cast<float>(row.Param),
             r * static_cast<float>(row.Param)};
    } else if (type == InjuryType::AbilityPower) {
        const NumericData row = DataManager::Numerics.GetOrZero(10);
        const float r = std::max(0.f, Attributes.MagicResistance() - att.MagicResistIgnore());
        f = {att.MagicCritical(), Attributes.MagicImmunization(), r * static_cast<float>(row.Param), r * row.Arg};
    }
    return f;
}

bool Role::IsDodged(Role* damageDealer, InjuryType injuryType) {
    if (injuryType != InjuryType::AttackDamage) return false;
    const float hitRate = damageDealer ? damageDealer->Attributes.HitRate() : 0.f;
    const float level = damageDealer ? static_cast<float>(damageDealer->Hero.level) : 0.f;
    const float m = std::max(0.f, Attributes.Dodge() - hitRate);
    // With dodge 60, hit rate 10 and an attacker of level 50 the chance is 50 / (50 + 50 + 100) =
    // 0.25. The added 100 keeps it below 1 however high the dodge is.
    const float chance = m / (m + level + 100.f);
    if (chance > static_cast<float>(Util::Random::Rand())) {
        Popup(0, 1, PopupType::Dodge);
        return true;
    }
    return false;
}

float Role::GetImmunizedDamaged(float damage, float immunization) const {
    if (std::isnan(damage)) damage = 0;
    // Immunization is a share of constNumber: half of it halves the damage. The result is at least
    // 1, so full immunity has to be handled by the caller beforehand.
    const float k = static_cast<float>(constNumber);
    return std::max(1.f, damage * (k - immunization) / k);
}

// Rolls the critical hit, weighs force against defence, and takes the result from health or mana.
// Returns 0 when nothing was taken; DamageRole reports that as a block.
float Role::CalculateInjury(InjuryType type, RoleAttribute attrType, float force, Role* from) {
    if (hp_ <= 0) return 0;
    const std::array<float, 4> f = GetAtrrByDmgType(type, from);
    const float chance = f[0] / (f[3] + static_cast<float>(constNumber));
    const double roll = Util::Random::Rand();
    const bool critical = roll < static_cast<double>(chance);
    float multiplier = 1;
    const float critFactor = from ? from->Attributes.CriticalFactor() : 0.f;
    if (critical) {
        // DamageRole compares this time with its own to see whether the hit it just dealt was
        // critical.
        roleState.Critted = Now();
        // A critical factor of 50 gives 2.5 times the damage; without one it is doubled.
        multiplier = critFactor > 0 ? 2 + critFactor / 100 : 2;
    }
    force = std::max(force, 0.f);
    float den = force + f[2];
    // Prevents 0 / 0 when both force and defence are 0, and keeps a divisor below 1 from inflating
    // the result.
    if (std::trunc(den) == 0) den = 1;
    // Must come before GetImmunizedDamaged, whose minimum of 1 would let damage through a complete
    // immunity.
    if (f[1] >= 100 && f[1] >= static_cast<float>(constNumber)) {
        Popup(0, 1, PopupType::Immune);
        return 0;
    }
    const float powerFactor = from ? from->Attributes.PowerFactor() : 1.f;
    // Force 100 against defence 100 gives 100 * 100 / 200 = 50 before critical and power factors.
    const float raw = multiplier * (force * force / den) * powerFactor;
    if (raw <= 0) return 0;
    const float v = GetImmunizedDamaged(raw, f[1]);
    if (attrType == RoleAttribute::None) attrType = RoleAttribute::HP;
    if (!(v > 0)) return 0;
    const int direction = from && from->transform().Position().x - transform().Position().x > 0 ? -1 : 1;
    Popup(v, direction, critical ? PopupType::Crit : PopupType::Damage);
    if (attrType == RoleAttribute::MP) SetMP(mp_ - v);
    else SetHP(hp_ - v);
    // The computed damage, not the health lost: 30 dealt to a unit with 10 left returns 30, and
    // the hooks in DamageRole receive that figure.
    return v;
}

DamageResult Role::DamageRole(InjuryType type, float damage, Role* damageDealer) {
    // Hits on a unit in its death routine end here, so the rewards and kill notices below run once
    // per death.
    if (hp_ <= 0) return DamageResult::None;
    const float now = Now();
    // The bound is inclusive: a hit at the very moment the immunity ends is still refused.
    if (now <= roleState.Immune) {
        Popup(0, 1, PopupType::Immune);
        return DamageResult::Immune;
    }
    if (IsDodged(damageDealer, type)) return DamageResult::Dodge;
    const float amount = CalculateInjury(type, RoleAttribute::HP, damage, damageDealer);
    if (amount <= 0) return DamageResult::Block;
    // Only damage dealt by the unit the player steers feeds the power meter.
    if (damageDealer && CombatHooks::isControlledUnit && CombatHooks::isControlledUnit(*damageDealer) &&
        CombatHooks::addPower)
        CombatHooks::addPower(amount);
    roleState.Damaged = now;
    DamageResult result;
    if (hp_ <= 0) {
        // Both end times are cleared so that neither outlasts the death.
        roleState.Immune = 0;
        roleState.Immobilized = 0;
        if (eng::Animator* a = RoleAnimator()) a->SetTrigger("Death");
        eng::audio::Play(sound::DeathSound(Side == RoleSide::Player, Config.IsBoss));
        DropRewards(damageDealer);
        // The slow removal, which leaves time for the death animation started above.
        BeginUnspawn(false);
        if (CombatHooks::onKillRoleToggle) CombatHooks::onKillRoleToggle(*this);
        if (CombatHooks::checkIsLast) CombatHooks::checkIsLast(*this);
        result = DamageResult::Kill;
    } else {
        IRoleController* c = Controller();
        const float uninterruptable = c ? c->UsingSkillUninterruptable() : 0.f;
        // Only critical hits interrupt with a hit animation: Critted reaches now only if it was
        // stamped at this same game time. A skill marked uninterruptable until later suppresses
        // it.
        if (uninterruptable <= now && roleState.Critted >= now)
            if (eng::Animator* a = RoleAnimator()) a->SetTrigger("Hitted");
        if (c && c->AutoMove()) c->SetTarget(damageDealer);
        result = DamageResult::Damage;
    }
    // Reached only when damage was dealt; the immune, dodge and block returns above do not report.
    if (CombatHooks::damageDealt) CombatHooks::damageDealt(*this, damageDealer, amount, result);
    UpdateFloatingBar();
    return result;
}

void Role::Heal(float amount) {
    // A dead unit stays dead: a heal reaching it during its death routine would let it die twice.
    if (!(amount > 0) || hp_ <= 0) return;
    SetHP(hp_ + amount);
    Popup(amount, 1, PopupType::Heal);
    UpdateFloatingBar();
}

// ---- timed effects -----------------------------------------------------------------------------

// Control effects hold computer-controlled units four times as long as the player's unit. The
// hero the player controls stays the player's unit while it fights under automatic control.
float Role::ControlFactor() const {
    // Controller() caches what it finds and is therefore not const.
    auto* self = const_cast<Role*>(this);
    if (CombatHooks::isControlledUnit && CombatHooks::isControlledUnit(*this)) return 0.5f;
    IRoleController* c = self->Controller();
    // A unit without a controller counts as automatic.
    return !c || c->AutoMove() ? 2.f : 0.5f;
}

namespace {
template <class T>
void RefreshOrAdd(Role& r, float value) {
    // Keeps one buff of each kind on a unit. A second application can only lengthen it: a shorter
    // value leaves the running end time as it is.
    if (T* b = r.FindBuff<T>()) {
        b->ValueUpdate(value);
        return;
    }
    r.Buffs.push_back(std::make_shared<T>(r, value));
}
} // namespace

void Role::AddBuff(SkillsEffects effect, float value, eng::Vec2 vector, Role* owner, float power) {
    // Sides are compared by tag. Without an owner this is false, so knock-back and control effects
    // go through while immune and attackUp do not.
    const bool sameSide = owner && gameObject().Tag() == owner->gameObject().Tag();
    switch (effect) {
    case SkillsEffects::knockback:
        // The power argument plays no part for a knock-back; its strength is fixed.
        if (!sameSide) ApplyEffect(effect, value, vector, 1000.f, true);
        return;
    case SkillsEffects::freeze:
    case SkillsEffects::stun:
    case SkillsEffects::sleep:
    case SkillsEffects::stone:
    case SkillsEffects::heal:
        if (!sameSide) ApplyEffect(effect, value, vector, power, true);
        return;
    case SkillsEffects::immune:
        if (sameSide) ApplyEffect(effect, value, vector, power, true);
        return;
    case SkillsEffects::attackUp:
        // sameSide implies an owner, so the pointer may be used. The boost comes from the owner's
        // attack damage without equipment or running boosts, so boosts do not feed on each other.
        if (sameSide) ApplyEffect(effect, value, vector, owner->OrigAttributes.AttackDamage(), true);
        return;
    }
}

void Role::ApplyEffect(SkillsEffects effect, float value, eng::Vec2 vector, float strength, bool replaceKnockback) {
    switch (effect) {
    case SkillsEffects::knockback:
        // Erasing without Revert is enough here, as a knock-back shows no effect object and
        // changes no mass or attribute.
        if (replaceKnockback)
            std::erase_if(Buffs, [](const auto& b) { return dynamic_cast<BuffKnockback*>(b.get()) != nullptr; });
        Buffs.push_back(std::make_shared<BuffKnockback>(*this, value, vector, strength));
        return;
    case SkillsEffects::freeze: RefreshOrAdd<BuffFreeze>(*this, value); return;
    case SkillsEffects::stun: RefreshOrAdd<BuffStun>(*this, value); return;
    case SkillsEffects::sleep: RefreshOrAdd<BuffSleep>(*this, value); return;
    case SkillsEffects::stone: RefreshOrAdd<BuffStone>(*this, value); return;
    case SkillsEffects::immune: RefreshOrAdd<BuffImmune>(*this, value); return;
    // Takes effect at once and leaves no buff: value 5 with strength 20 heals 100.
    case SkillsEffects::heal: Heal(value * strength); return;
    case SkillsEffects::attackUp: Buffs.push_back(std::make_shared<BuffAttackUp>(*this, value, strength)); return;
    }
}

void Role::AddAction(std::function<void()> action, float value) {
    // The first update only marks the timer as applied, so even with value 0 the action waits for
    // the second one.
    Buffs.push_back(std::make_shared<BuffActionTimer>(*this, value, std::move(action)));
}

void Role::AddBuff1(SkillsEffects effect, float value, eng::Vec2 vector, float mult) {
    // No side rule here: the developer's test component applies what it asks for. A knock-back
    // is added beside any running one.
    ApplyEffect(effect, value, vector, mult, false);
}

void Role::UpdateBuffs() {
    // Buffs leave the list from their own update and hits may add new ones meanwhile: walk a copy
    // and skip those that left before their turn.
    const std::vector<std::shared_ptr<IBuff>> snapshot = Buffs;
    for (const auto& b : snapshot) {
        // The copy shares ownership, so a buff that removes itself stays alive until the loop is
        // done. Buffs added meanwhile get their first update in the next call.
        if (std::find(Buffs.begin(), Buffs.end(), b) == Buffs.end()) continue;
        b->OnUpdate();
    }
}

void Role::RemoveBuff(const IBuff* buff) {
    // Matches by address and does not revert: the caller has already run the buff's end step.
    std::erase_if(Buffs, [buff](const auto& b) { return b.get() == buff; });
}

void Role::ClearBuffs() {
    // The list is emptied before anything is reverted, so code reached from a Revert finds no buff
    // that is about to go.
    const std::vector<std::shared_ptr<IBuff>> old = std::move(Buffs);
    Buffs.clear();
    for (const auto& b : old) b->Revert();
}

// ---- death, drops and removal ------------------------------------------------------------------

void Role::Revive() {
    // Stops a removal that is waiting; it would otherwise go on to hide and pool the revived unit.
    // Health and opacity are not restored here.
    ++removalEpoch_;
    removal_ = Removal::None;
    if (eng::Animator* a = RoleAnimator()) {
        a->SetEnabled(true);
        a->SetTrigger("Idle");
    }
}

// A fast removal may replace a slow one, but a repeated request of the same kind, or a slow one
// after a fast one, is ignored. An inactive object is left alone.
void Role::BeginUnspawn(bool fast) {
    if (removal_ == Removal::Done || removal_ == Removal::Fast) return;
    if (!fast && removal_ == Removal::Slow) return;
    if (!gameObject().ActiveInHierarchy()) return;
    StartRoutine(Unspawn(fast));
}

eng::Routine Role::Unspawn(bool fast) {
    if (removal_ == Removal::Done || removal_ == Removal::Fast) co_return;
    if (!fast && removal_ == Removal::Slow) co_return;
    // Each removal remembers its number: if a slow one runs as 5 and a fast one starts as 6, the
    // slow one finds 5 != 6 at its next step and quits. Every wait must be followed by this check,
    // because a setup may have happened in between.
    const std::uint32_t epoch = ++removalEpoch_;
    removal_ = fast ? Removal::Fast : Removal::Slow;
    auto superseded = [this, epoch] { return epoch != removalEpoch_; };

    if (!fast) {
        // The death animation plays at full opacity, then the unit fades.
        if (Alpha() >= 1) {
            co_await eng::WaitForSeconds{2};
            if (superseded()) co_return;
        }
        while (Alpha() >= 0.1f) {
            // The step depends on the frame time, not on the 0.1 s wait: at 0.02 s per frame it is
            // 0.06, so the fade takes about 15 steps.
            SetAlpha(Alpha() - 3 * eng::Time::deltaTime());
            co_await eng::WaitForSeconds{0.1f};
            if (superseded()) co_return;
        }
    }
    if (eng::Animator* a = RoleAnimator()) {
        // Freeze and stone switch the animator off, and a unit can die under them; the trigger
        // then leads it out of the death pose.
        a->SetEnabled(true);
        a->SetTrigger("Idle");
    }
    // Invisible from here on, also for the fast removal, which skips the fade.
    SetAlpha(0);
    co_await eng::EndOfFrame{};
    if (superseded()) co_return;
    co_await eng::NextFrame{};
    if (superseded()) co_return;
    co_await eng::EndOfFrame{};
    if (superseded()) co_return;
    co_await eng::NextFrame{};
    if (superseded()) co_return;
    co_await eng::EndOfFrame{};
    if (superseded()) co_return;

    const float scale = SetupScale(Config);
    // Divides out the setup scale, so Config must still be the one that Init applied.
    transform().SetLocalScale(transform().LocalScale() * (1 / scale));
    for (auto& s : skills) s->Distance /= scale;
    // Its effects end with the unit: their visuals go back to their pools now instead of waiting,
    // hidden inside the pooled unit, for its next setup.
    ClearBuffs();
    // Set before the unit is handed over, so a removal requested from within the hook is refused.
    // Nothing may follow the hand-over, as the unit may already belong to its pool.
    removal_ = Removal::Done;
    if (CombatHooks::killRole) CombatHooks::killRole(*this, !fast);
    else ObjectPoolManager::UnspawnRole(&gameObject());
}

void Role::DropRewards(Role* killer) {
    // Copy: crediting may reach code that changes this unit's rewards.
    const std::vector<Common::Reward> drops = rewards;
    for (const auto& r : drops) DropReward(r, killer);
    const float lifeSteal = killer ? killer->Attributes.LifeSteal() : 0.f;
    const float v = eng::Random::Value();
    // With no life steal the roll must exceed 0.8, a chance of 20 %; with 60 it must exceed 0.5.
    if (v * (lifeSteal + 100) > 80) {
        // A unit with 12500 health at level 50, killed without life steal, gives 12500 * 5 / 1250
        // = 50.
        const float amount = Attributes.HP() * (lifeSteal + 5) / (lifeSteal + 1200 + static_cast<float>(Hero.level));
        // Truncated, and held to what a reward can carry: no heart from a broken figure (NaN or
        // below zero), the largest heart from a huge one.
        constexpr float kMost = 2147483520.f;  // the largest float below 2^31
        const std::int32_t whole = !(amount > 0) ? 0 : amount >= kMost ? std::numeric_limits<std::int32_t>::max()
                                                                      : static_cast<std::int32_t>(amount);
        DropReward({Common::REWARD_TYPE::REWARD_TYPE_HP, 0, whole}, killer);
    }
}

void Role::DropReward(const Common::Reward& reward, Role* damageDealer) {
    using enum Common::REWARD_TYPE;
    // The drop's size varies between 0.8 and 1.2; gems and runes are fixed at 1, and chests come
    // out between 1.0 and 1.4.
    float c = 0.8f + 0.4f * eng::Random::Value();
    switch (reward.type) {
    case REWARD_TYPE_DIAMOND:
    case REWARD_TYPE_MERCURY: c = 1; break;
    case REWARD_TYPE_GOLD:
    case REWARD_TYPE_HP: break;
    case REWARD_TYPE_CHEST: c += 0.2f; break;
    // An avatar has no pickup on the ground and is credited to the dealer at once.
    case REWARD_TYPE_AVATAR: {
        for (const auto& r : rewards)
            if (r.type == REWARD_TYPE_AVATAR) {
                if (CombatHooks::addBattleReward) CombatHooks::addBattleReward(damageDealer, r);
                break;
            }
        return;
    }
    default: return;
    }
    const char* name = DropTemplate(reward.type);
    eng::GameObject* drop = ObjectPoolManager::Take("FX/", name);
    if (!drop) {
        ErrorOnce(std::string("Drop template FX/") + name + " missing: the drop is lost");
        return;
    }
    drop->transform().SetPosition(transform().Position());
    drop->transform().SetRotation(0);
    // Mirrors about half of the drops.
    const float sign = eng::Random::Value() > 0.5f ? 1.f : -1.f;
    drop->transform().SetLocalScale({sign * c, c, c});
    CoinObject* coin = nullptr;
    // The pickup must sit on the first child, because CoinObject returns its parent, the
    // template's root, to the pool.
    if (drop->transform().ChildCount() > 0) coin = drop->transform().GetChild(0)->gameObject().GetComponent<CoinObject>();
    if (!coin) {
        ErrorOnce(std::string("Drop template FX/") + name + " has no pickup on its first child");
        // Given back at once: without a pickup nothing would count down its time on the field.
        ObjectPoolManager::Unspawn(drop);
        return;
    }
    coin->Init(reward);
}

} // namespace wg
