#pragma once
// The common ground of the delivery objects: the pooled object they belong to (the root of their
// template, remembered on creation, since an attached area or a chained effect may be parented
// elsewhere meanwhile), and returning that root to its pool exactly once per use. A delayed return
// is a routine on the delivery's own component, so it ends by itself if the object was returned
// (deactivated) before its time and never takes back an object that is in use again.
#include <string>
#include <vector>

#include "data/Enums.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace wg {

class Delivery : public eng::Component {
public:
    // The template root this delivery is part of (its own object when it has no parent).
    eng::GameObject* Root() const;
    // Back to the pool now; nothing when this use has already been returned or scheduled.
    void ReturnRoot();
    // Back to the pool after `seconds` of game time, unless returned before.
    void ReturnRootAfter(float seconds);
    // True once this use has been handed back (or its return scheduled).
    bool Returning() const { return returning_; }
    // True once an initialiser ran on this object (a template never started strikes nobody).
    bool Initialised() const { return use_ > 0; }

    void Awake() override;

protected:
    // A new use begins (the initialisers call it).
    void BeginUse();

private:
    eng::Routine ReturnLater(float seconds, std::uint32_t use);
    eng::Ref<eng::GameObject> root_;
    bool returning_ = false;
    std::uint32_t use_ = 0;
};

// Effects lists are stored as numbers in templates.
void EffectsField(eng::FieldVisitor& v, const char* name, std::vector<SkillsEffects>& effects);
void IntsField(eng::FieldVisitor& v, const char* name, std::vector<int>& values);

} // namespace wg
