#pragma once
// A fighting unit: a hero of the player's party, an enemy of a wave or a summoned creature. It
// holds the unit's side, its attribute sets, current health and mana, quality records, skills,
// timed effects and per-unit timestamps; it resolves the hits it takes, heals, drops its loot when
// it dies and fades out before it is handed back.
//
// Units live in the object pool and are set up again by Init every time they are taken; the
// creation step (private material copy, floating bar) runs once per scene object.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/SaveData.h"
#include "combat/Buff.h"
#include "combat/RoleAttributes.h"
#include "combat/RoleSkill.h"
#include "data/Enums.h"
#include "data/LevelTables.h"
#include "data/Reward.h"
#include "data/RoleTables.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {
class Animator;
class Material;
class Rigidbody2D;
class SpriteRenderer;
} // namespace eng

namespace wg {

class FloatingBar;
class IRoleController;

// Per-unit timestamps in game seconds.
struct RoleState {
    float Damaged = 0;      // last time the unit took damage
    float Critted = 0;      // last time the unit took a critical hit
    float Jump = 0;         // end of the current jump
    float Immune = 0;       // no damage is taken until then
    float Immobilized = 0;  // end of the current control effect
};

// Made by whoever spawns a unit.
struct RoleConfig {
    bool IsMonster = false;
    bool IsBoss = false;
    bool IsDemon = false;
    float HPFactor = 1;         // maximum health is multiplied by (1 + HPFactor)
    float DmgPerSecFactor = 1;  // becomes PowerFactor
    float Scale = 1;            // size of the unit and reach of its skills
    std::int64_t Money = 0;
    bool PredictQuality = false;     // quality follows the level (monsters)
    bool PredictTalent = false;
    bool PredictMaxQuality = false;  // quality follows the role-gear level requirements
    eng::Ref<Role> Promisor;

    // A plan's monster, spawned by a wave or summoned: its size, factors and gold, quality and
    // talent following its level.
    static RoleConfig ForMonster(const WaveMonster& monster);
};

class Role : public eng::Component {
public:
    static constexpr float kKillMP = 300;

    Role();

    // ---- template settings
    bool showFloatingBar = true;
    std::string materialName = "Sprites/Default";  // the shared material the private copy is made from

    // ---- state
    int Quality = 0;
    float QualityRatio = 0;
    RoleSide Side = RoleSide::None;
    int Difficulty = 0;
    RoleConfig Config;
    RoleAttributes Attributes;      // the live set, read by combat
    RoleAttributes OrigAttributes;  // without gear and health factor
    RoleData Data;
    const RoleGearData* GearData = nullptr;
    const RoleQualityData* QualityData = nullptr;
    const RoleQualityData* NextLvQualityData = nullptr;
    RoleState roleState;
    std::string roleName;
    bool Respawn = false;
    std::shared_ptr<eng::Material> sharedMaterial;     // this unit's private copy
    std::vector<eng::Ref<eng::SpriteRenderer>> listMat;  // every sprite renderer of the unit
    std::vector<Common::Reward> rewards;
    std::vector<std::shared_ptr<RoleSkill>> skills;    // sorted by index
    bool canCombo = false;
    Common::Hero Hero;
    RoleAttributes roleAttributes;  // never filled
    std::vector<std::shared_ptr<IBuff>> Buffs;
    int constNumber = 150;
    eng::Ref<FloatingBar> floatingBar;

    // Makes the skills of new setups; unset, plain RoleSkill objects.
    static inline std::function<std::shared_ptr<RoleSkill>()> skillFactory;

    int ID() const { return Hero.tid; }
    const std::vector<Common::HeroExtraAttr>& customAttrs() const { return Hero.customAttr; }

    // ---- setup
    void Init(const Common::Hero& hero, const RoleData& data, RoleSide side, const RoleConfig& config, int difficulty);
    // The same with the role row of hero.tid from the role table. A role the table lacks is set up
    // with zero attributes (and so no health) and reported; returns false then, so that spawners
    // can leave the unit out.
    bool Init(const Common::Hero& hero, RoleSide side, const RoleConfig& config, int difficulty);
    void StartRole();
    void Stop();

    // ---- health and mana
    float HP() const { return hp_; }
    float MP() const { return mp_; }
    void SetHP(float hp);
    // Nothing while dead.
    void SetMP(float mp);
    // The clamping property setter of mana (no dead test).
    void SetMPClamped(float mp);
    void AddKillMP();
    bool IsAlive() const { return hp_ > 0; }

    // ---- hits
    DamageResult DamageRole(InjuryType type, float damage, Role* damageDealer);
    float CalculateInjury(InjuryType type, RoleAttribute attrType, float force, Role* from);
    bool IsDodged(Role* damageDealer, InjuryType injuryType);
    virtual float GetImmunizedDamaged(float damage, float immunization) const;
    // Critical rating, immunization, defence and critical resistance of a hit of `type` from `from`.
    std::array<float, 4> GetAtrrByDmgType(InjuryType type, const Role* from) const;
    void Heal(float amount);

    // ---- timed effects
    void AddBuff(SkillsEffects effect, float value, eng::Vec2 vector, Role* owner, float power);
    void AddAction(std::function<void()> action, float value);
    // Any effect, whichever side it comes from; `mult` is its strength: the knock-back's
    // multiplier, the heal's power, the attack boost's amount.
    void AddBuff1(SkillsEffects effect, float value, eng::Vec2 vector, float mult);
    // One update of every buff in list order; buffs may leave the list (or be added) meanwhile.
    void UpdateBuffs();
    // The control-effect factor s: 2 under automatic control, 0.5 for the player's unit.
    float ControlFactor() const;
    void RemoveBuff(const IBuff* buff);
    template <class T>
    T* FindBuff() const {
        for (auto& b : Buffs)
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }

    // ---- death, drops and removal
    // The removal routine (fade unless fast, then hand over). Start it with BeginUnspawn, which
    // makes sure a unit is removed once: a fast request cancels a running slow one, a slow request
    // while a removal runs or after it finished is ignored.
    eng::Routine Unspawn(bool fast);
    void BeginUnspawn(bool fast);
    bool RemovalRunning() const { return removal_ == Removal::Slow || removal_ == Removal::Fast; }
    bool Removed() const { return removal_ == Removal::Done; }
    // Brought back after its death (resurrection): a running removal is called off and the unit
    // can fall, and be removed, again.
    void Revive();
    void DropReward(const Common::Reward& reward, Role* damageDealer);
    // Every entry of `rewards`, then the heart roll, all credited to `killer`.
    void DropRewards(Role* killer);

    // ---- parts of the unit
    IRoleController* Controller();
    eng::Rigidbody2D* Body() const;
    eng::Animator* RoleAnimator() const;
    float Alpha() const;
    void SetAlpha(float a);
    // Every renderer gets this material (the unit's own copy when null).
    void ApplyMaterial(const std::shared_ptr<eng::Material>& m);
    // Floating combat text from this unit.
    void Popup(float value, int direction, PopupType type);

    void Awake() override;
    void Fields(eng::FieldVisitor& v) override;

    // An error line that is logged once per process however often it comes up (missing templates
    // and table rows meet every spawn). Setup gaps of one unit come as one line naming the role.
    static void ErrorOnce(const std::string& message);
    // Lets every message be logged once more: at every battle start, and in tests.
    static void ForgetReportedErrors();

private:
    enum class Removal { None, Slow, Fast, Done };
    void QualityStep();
    void AttributeSteps();
    void BuildSkills();
    void ClearBuffs();
    // One effect on this unit, no side rule; `strength` as for AddBuff1.
    void ApplyEffect(SkillsEffects effect, float value, eng::Vec2 vector, float strength, bool replaceKnockback);
    void UpdateFloatingBar();

    float hp_ = 0;
    float mp_ = 0;
    eng::Ref<eng::Component> controller_;
    Removal removal_ = Removal::None;
    std::uint32_t removalEpoch_ = 0;
    std::vector<std::string> setupGaps_;  // what the tables lacked during the setup under way
    bool missingRole_ = false;
};

} // namespace wg
