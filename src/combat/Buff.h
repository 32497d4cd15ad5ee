#pragma once
// Timed effects on a unit: control effects (knock-back, freeze, stun, sleep, stone), immune time,
// attack boosts and plain action timers. A buff cleared before its end takes back what it changed
// on the unit (mass, animator, material, attributes). A buff is created by Role::AddBuff or AddAction, applied
// on its first update (its effect template from the pool is shown on the unit), and removes itself
// from the unit's list at the first later update at or after its end time.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace wg {

class Role;

class IBuff {
public:
    virtual ~IBuff() = default;
    virtual void OnUpdate() = 0;
    virtual bool IsEnded() const = 0;
    // Extends the buff to now + value when that is later; true when it did.
    virtual bool ValueUpdate(float value) = 0;
    // Takes back what the buff did to the unit, without its end step (the unit is set up again).
    virtual void Revert() {}
};

class Buff : public IBuff {
public:
    Buff(Role& role, float endTime, std::string fxName);

    void OnUpdate() override;
    bool IsEnded() const override;
    bool ValueUpdate(float value) override;
    void Revert() override;

    float EndTime() const { return endTime; }
    bool Applied() const { return aplied; }
    eng::GameObject* Effect() const { return bufEffect.Get(); }

protected:
    // The derived first-update and end steps; the base step runs after them.
    virtual void OnApply() {}
    virtual void OnEnd() {}
    // Shows the effect on the first update; at the end returns it and leaves the unit's list.
    void BaseStep();
    void ReturnEffect();

    float endTime;
    bool aplied = false;
    eng::Ref<Role> role;
    eng::Ref<eng::GameObject> bufEffect;
    std::string fx_name;
};

class BuffKnockback final : public Buff {
public:
    BuffKnockback(Role& role, float value, eng::Vec2 direction, float mult);
    eng::Vec2 direction;
    float mult;

protected:
    void OnApply() override;
    void OnEnd() override;
};

// Freeze, stun, sleep and stone: they last s times their value, s being 2 on units under automatic
// control and 0.5 on the player's unit, and keep the unit immobilized meanwhile.
class BuffControl : public Buff {
public:
    BuffControl(Role& role, float value, std::string fxName);
    bool ValueUpdate(float value) override;
    float Factor() const { return s_; }

protected:
    void Immobilize();
    float s_;
};

class BuffFreeze final : public BuffControl {
public:
    BuffFreeze(Role& role, float value) : BuffControl(role, value, "fx_Iceblock") {}
    void Revert() override;

protected:
    void OnApply() override;
    void OnEnd() override;
};

class BuffStun final : public BuffControl {
public:
    BuffStun(Role& role, float value) : BuffControl(role, value, "fx_stunStars") {}

protected:
    void OnApply() override;
};

class BuffSleep final : public BuffControl {
public:
    BuffSleep(Role& role, float value) : BuffControl(role, value, "fx_sleepZZZ") {}

protected:
    void OnApply() override;
};

class BuffStone final : public BuffControl {
public:
    BuffStone(Role& role, float value) : BuffControl(role, value, "fx_stone") {}
    void Revert() override;

protected:
    void OnApply() override;
    void OnEnd() override;
};

class BuffImmune final : public Buff {
public:
    BuffImmune(Role& role, float value);
    bool ValueUpdate(float value) override;

protected:
    void OnApply() override;
};

class BuffAttackUp final : public Buff {
public:
    BuffAttackUp(Role& role, float value, float power);
    float power;
    // Cleared before its end (the unit died or is set up again): the boost is taken back too.
    void Revert() override;

protected:
    void OnApply() override;
    void OnEnd() override;
};

class BuffActionTimer final : public Buff {
public:
    BuffActionTimer(Role& role, float value, std::function<void()> action);
    std::function<void()> action;

protected:
    void OnEnd() override;
};

} // namespace wg
