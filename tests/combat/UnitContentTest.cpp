// The shipped unit, buff and pickup templates against what the unit code needs of them: one case
// per role of the tables (template, parts, animator parameters, clips, skill triggers, SkillPoint)
// and one per effect or pickup template the combat code takes from its pools.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "combat/CoinObject.h"
#include "combat/FloatingBar.h"
#include "combat/Role.h"
#include "combat/RoleController.h"
#include "data/ContentCheck.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/physics/CapsuleCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "runtime/ObjectPoolManager.h"

namespace {

using namespace wg;
using eng::AnimatorParameterType;

// The tables are parsed on the first call and kept for the whole run, so the case list and the
// test bodies read the same set, and pointers into it stay valid.
const ContentSet& Shipped() {
    static const ContentSet set = LoadContentSources(std::string(WG_TEST_FIXTURES) + "/../content/tables",
                                                     std::string(WG_TEST_FIXTURES) + "/../content/Resources/Data/Language");
    return set;
}

struct UnitCase {
    int role;
    std::string model;
    // Holds SkillName values, which the test below requires as animator triggers of the same name.
    std::vector<std::string> skills;  // in index order
    // True as soon as one skill has Combo above 0, for example Combo values 0, 3, 0; the
    // controller then needs an Int parameter "Combo".
    bool combo;
};

// A role without a skill entry still gets a case, with an empty list, so that it fails the first
// assertion of the test instead of dropping out unnoticed.
std::vector<UnitCase> UnitCases() {
    std::vector<UnitCase> out;
    for (const auto& [id, role] : Shipped().roles) {
        UnitCase c{id, role.Model, {}, false};
        if (const auto* skills = Shipped().skills.get(id)) {
            // The order comes from the Index field, not from the key of the skill map. The
            // pointers refer to entries kept by Shipped().
            std::vector<std::pair<int, const SkillData*>> sorted;
            for (const auto& [index, s] : *skills) sorted.emplace_back(s.Index, &s);
            std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.first < b.first; });
            for (auto& [index, s] : sorted) {
                c.skills.push_back(s->SkillName);
                c.combo = c.combo || s->Combo > 0;
            }
        }
        out.push_back(std::move(c));
    }
    return out;
}

bool EndsWith(std::string_view s, std::string_view end) {
    // The size test must come first: with a shorter s the unsigned subtraction would wrap and
    // substr would throw. "HeroIdle" against "Idle" compares from 8 - 4 = 4 and matches.
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Returns a pointer into the controller's own list, so it must not outlive the controller; null
// lets the caller report the missing name.
const eng::AnimatorParameter* Parameter(const eng::AnimatorController& c, const std::string& name) {
    int i = c.FindParameter(eng::AnimatorHash(name));
    return i >= 0 ? &c.parameters[i] : nullptr;
}

const eng::AnimatorState* State(const eng::AnimatorController& c, const std::string& name) {
    int i = c.FindState(eng::AnimatorHash(name));
    return i >= 0 ? &c.states[i] : nullptr;
}

// The state a trigger leads to from Idle when only that trigger is set (conditions on other
// parameters are not met), or -1.
int TriggerTarget(const eng::AnimatorController& c, int from, const std::string& trigger) {
    const int p = c.FindParameter(eng::AnimatorHash(trigger));
    // Transitions from any state are searched before those of the given state, and the first match
    // wins. The index from is used unchecked, so callers assert that it is not negative first.
    for (int list : {0, 1}) {
        const auto& ids = list == 0 ? c.anyStateTransitions : c.states[from].transitions;
        for (int t : ids) {
            const auto& tr = c.transitions[t];
            // Exactly one condition is accepted: of "Attack and Combo" followed by "Attack" alone,
            // the second is taken. A transition that has just an exit time has no condition and is
            // passed over.
            if (tr.conditions.size() == 1 && tr.conditions[0].parameter == p &&
                tr.conditions[0].mode == eng::ConditionMode::If)
                return tr.to;
        }
    }
    return -1;
}

class UnitTemplate : public ::testing::TestWithParam<UnitCase> {
protected:
    // A member, so that the engine exists before the test body loads a template and is still there
    // when the body ends. The framework builds a new fixture for each case.
    eng::Engine engine;
};

// ASSERT guards what later lines dereference or index; EXPECT lets the case go on, so that one run
// reports several faults of the same unit.
TEST_P(UnitTemplate, LoadsWithItsPartsClipsTriggersAndSkillPoint) {
    const UnitCase& u = GetParam();
    ASSERT_FALSE(u.skills.empty()) << "role " << u.role << " has no skills";
    auto tpl = eng::Resources::LoadTemplate("Units/" + u.model);
    ASSERT_NE(tpl, nullptr) << "Units/" << u.model;
    eng::GameObject* unit = tpl->Instantiate();
    ASSERT_NE(unit, nullptr);

    Role* role = unit->GetComponent<Role>();
    ASSERT_NE(role, nullptr);
    EXPECT_NE(unit->GetComponent<eng::Rigidbody2D>(), nullptr);
    auto* controller = unit->GetComponent<RoleController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_GT(controller->RunSpeed, 0);
    EXPECT_GE(controller->Size, 0);
    // Size may be 0 as long as zDistance makes up for it: 0 and 1 pass, 0 and 0 fail.
    EXPECT_GT(controller->Size + controller->zDistance, 0) << "the unit would be drawn at no size";
    auto* body = unit->GetComponent<eng::CapsuleCollider2D>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->IsTrigger());
    EXPECT_GT(body->Size().x, 0.2f);
    EXPECT_GT(body->Size().y, 0.5f);
    ASSERT_NE(unit->transform().Find("SkillPoint"), nullptr) << "no SkillPoint child";
    EXPECT_GT(unit->transform().Find("SkillPoint")->LocalPosition().x, 0) << "the SkillPoint sits in front";

    // Every part is drawn, and the unit's material reaches all of them (the health bar attached
    // on creation keeps its own).
    std::vector<eng::SpriteRenderer*> parts;
    unit->GetComponentsInChildren(parts, true);
    // Checked before the filter below, which dereferences the bar for each renderer it looks at.
    ASSERT_NE(role->floatingBar.Get(), nullptr);
    std::erase_if(parts, [&](eng::SpriteRenderer* p) { return p->transform().IsChildOf(role->floatingBar->transform()); });
    EXPECT_GE(parts.size(), 5u);
    for (auto* p : parts) {
        EXPECT_NE(p->sprite(), nullptr) << p->gameObject().Name() << " has no sprite";
        // Compares the material object itself, not its values: a change of its colour reaches a
        // part just when the part shares that object.
        EXPECT_EQ(p->sharedMaterial(), role->sharedMaterial) << p->gameObject().Name();
    }
    // The bar's renderers were removed from parts above, so a part missing from listMat, or a bar
    // renderer added to it, upsets the count.
    EXPECT_EQ(role->listMat.size(), parts.size());

    auto* anim = unit->GetComponent<eng::Animator>();
    ASSERT_NE(anim, nullptr);
    const eng::AnimatorController* c = anim->controller();
    ASSERT_NE(c, nullptr) << anim->controllerPath();
    // No frame has run yet, so Idle has to be the state right after Instantiate.
    EXPECT_EQ(anim->GetCurrentStateName(), "Idle");
    EXPECT_TRUE(EndsWith(anim->GetCurrentClipName(), "Idle")) << anim->GetCurrentClipName();

    struct Need {
        std::string name;
        AnimatorParameterType type;
    };
    std::vector<Need> needs = {{"RunningSpeed", AnimatorParameterType::Float}, {"Idle", AnimatorParameterType::Trigger},
                               {"Hitted", AnimatorParameterType::Trigger}, {"Death", AnimatorParameterType::Trigger}};
    if (u.combo) needs.push_back({"Combo", AnimatorParameterType::Int});
    for (const auto& s : u.skills) needs.push_back({s, AnimatorParameterType::Trigger});
    for (const auto& n : needs) {
        const auto* p = Parameter(*c, n.name);
        ASSERT_NE(p, nullptr) << "no parameter " << n.name;
        EXPECT_EQ(p->type, n.type) << n.name;
    }

    // Clips: one ending in "Idle" and one in "Move" (automatic skills start only from those), the
    // first ending in "Damaged" gives the hit stun, and the death clip lasts about 2 s.
    bool idle = false, move = false;
    // Zero also means "none found yet": with lengths 0.4 and 0.6 the result is 0.4, and with no
    // such clip it stays 0 and fails the lower bound below.
    float damaged = 0;
    for (const auto& clip : c->clips) {
        ASSERT_NE(clip, nullptr);
        idle = idle || EndsWith(clip->name, "Idle");
        move = move || EndsWith(clip->name, "Move");
        if (damaged == 0 && EndsWith(clip->name, "Damaged")) damaged = clip->length;
    }
    EXPECT_TRUE(idle);
    EXPECT_TRUE(move);
    // Parts squash and stretch a little, they never balloon or vanish; every curve has a target.
    for (const auto& clip : c->clips)
        for (const auto& curve : clip->curves) {
            EXPECT_NE(unit->transform().Find(curve.path), nullptr) << clip->name << ": no part " << curve.path;
            // rfind with position 0 is a prefix test, so curves of other properties skip the range
            // check. That check looks at the keys, not at the values between them.
            if (curve.property.rfind("scale", 0) != 0) continue;
            for (const auto& k : curve.keys)
                EXPECT_TRUE(k.value > 0.5f && k.value < 1.6f) << clip->name << " " << curve.path << " " << curve.property
                                                             << " = " << k.value << " at " << k.time;
        }
    EXPECT_GT(damaged, 0.1f);
    EXPECT_LT(damaged, 0.8f) << "a long hit stun";
    // Kept as an index because TriggerTarget uses it to reach into the state list; a negative one
    // must stop the case here.
    const int idleState = c->FindState(eng::AnimatorHash("Idle"));
    ASSERT_GE(idleState, 0);
    const int death = TriggerTarget(*c, idleState, "Death");
    ASSERT_GE(death, 0) << "Death leads nowhere";
    // Accepts 1.5 to 2.5 s.
    EXPECT_NEAR(c->states[death].Length(), 2.f, 0.5f);
    EXPECT_FALSE(c->states[death].Loops());
    EXPECT_EQ(TriggerTarget(*c, death, "Idle"), idleState) << "a unit back from its pool must stand again";

    // Each skill trigger plays a clip of its cast that returns to Idle.
    const auto* skills = Shipped().skills.get(u.role);
    // The pointer cannot be null here: a role without a skill entry has an empty u.skills and has
    // already left at the first assertion.
    for (const auto& [index, s] : *skills) {
        const int to = TriggerTarget(*c, idleState, s.SkillName);
        ASSERT_GE(to, 0) << s.SkillName << " plays nothing";
        const auto& st = c->states[to];
        EXPECT_FALSE(st.Loops()) << s.SkillName;
        // A skill with a Delay of 0.4 needs a state of at least 0.4 s; equal lengths pass.
        EXPECT_GE(st.Length(), s.Delay) << s.SkillName << " ends before its hit moment";
        // The way back must have an exit time, so that the cast ends by itself; a transition to
        // Idle without one does not count.
        bool back = false;
        for (int t : st.transitions)
            back = back || (c->transitions[t].to == idleState && c->transitions[t].hasExitTime);
        EXPECT_TRUE(back) << s.SkillName << " does not return to Idle";
    }
    // Must be asserted before the comparison below: with no "Damaged" state and no "Hitted"
    // transition both sides could be negative and compare equal.
    const eng::AnimatorState* hit = State(*c, "Damaged");
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(TriggerTarget(*c, idleState, "Hitted"), c->FindState(eng::AnimatorHash("Damaged")));
}

// The model becomes the test name, so models must be unique among the roles and made of characters
// the framework accepts in names.
INSTANTIATE_TEST_SUITE_P(ShippedRoles, UnitTemplate, ::testing::ValuesIn(UnitCases()),
                         [](const auto& p) { return p.param.model; });

// The effect and pickup templates the combat code takes by name.
struct FxCase {
    std::string path;
    // Set for the drops, which must also pass the checks on their first child.
    bool pickup;
};

class CombatTemplate : public ::testing::TestWithParam<FxCase> {
protected:
    eng::Engine engine;
};

TEST_P(CombatTemplate, LoadsWithWhatTheCodeReadsAndNoTimer) {
    auto tpl = eng::Resources::LoadTemplate(GetParam().path);
    ASSERT_NE(tpl, nullptr) << GetParam().path;
    eng::GameObject* o = tpl->Instantiate();
    ASSERT_NE(o, nullptr);
    // Returned by the code that took them: a timer would hand them back twice.
    std::vector<UnspawnTimer*> timers;
    o->GetComponentsInChildren(timers, true);
    EXPECT_TRUE(timers.empty());
    std::vector<eng::SpriteRenderer*> sprites;
    o->GetComponentsInChildren(sprites, true);
    EXPECT_FALSE(sprites.empty());
    for (auto* s : sprites) EXPECT_NE(s->sprite(), nullptr) << s->gameObject().Name();
    if (!GetParam().pickup) return;
    // GetChild(0) below needs at least one child.
    ASSERT_GT(o->transform().ChildCount(), 0);
    eng::GameObject& first = o->transform().GetChild(0)->gameObject();
    EXPECT_NE(first.GetComponent<CoinObject>(), nullptr) << "the pickup is on the first child";
    auto* trigger = first.GetComponent<eng::CircleCollider2D>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->IsTrigger());
    auto* anim = first.GetComponent<eng::Animator>();
    ASSERT_NE(anim, nullptr);
    ASSERT_NE(anim->controller(), nullptr);
    // Both parameters are required of every pickup, not just of the chest; their types are not
    // checked.
    EXPECT_TRUE(anim->HasParameter("PickUp"));
    EXPECT_TRUE(anim->HasParameter("OpenChest"));
}

INSTANTIATE_TEST_SUITE_P(Shipped, CombatTemplate,
                         ::testing::Values(FxCase{"FX/fx_Iceblock", false}, FxCase{"FX/fx_stunStars", false},
                                           FxCase{"FX/fx_sleepZZZ", false}, FxCase{"FX/fx_stone", false},
                                           FxCase{"FX/fx_shield", false}, FxCase{"FX/fx_attackUp", false},
                                           FxCase{"FX/fx_GemDrop", true}, FxCase{"FX/fx_CoinDrop", true},
                                           FxCase{"FX/fx_RuneDrop", true}, FxCase{"FX/fx_ChestDrop", true},
                                           FxCase{"FX/fx_HeartDrop", true}, FxCase{"UI/Prefabs/FloatingBar", false}),
                         [](const auto& p) {
                             // Takes what follows the last slash, so "FX/fx_Iceblock" becomes
                             // "fx_Iceblock". A path without a slash is used whole, since npos + 1
                             // is 0. The results must differ from one another.
                             std::string n = p.param.path.substr(p.param.path.rfind('/') + 1);
                             // Test names may hold letters, digits and underscores, so a dash has
                             // to be replaced.
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

TEST(FloatingBarTemplate, FillsTheBarFromTheLeft) {
    eng::Engine engine;
    auto tpl = eng::Resources::LoadTemplate("UI/Prefabs/FloatingBar");
    ASSERT_NE(tpl, nullptr);
    eng::GameObject* o = tpl->Instantiate();
    auto* bar = o->GetComponent<FloatingBar>();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->healthBar.Get(), nullptr);
    ASSERT_NE(bar->healthBarRect.Get(), nullptr);
    ASSERT_NE(bar->healthBarDamage.Get(), nullptr);
    auto* fill = bar->healthBarRect->GetComponent<eng::SpriteRenderer>();
    ASSERT_NE(fill, nullptr);
    // Read before SetHealth changes the fill, as the reference for the edge that has to stay put.
    const float left = fill->Bounds().x;
    // 25 of 100 gives an x scale of 0.25. Scaling about the centre would move the left edge
    // inwards, which the comparison with left catches.
    bar->SetHealth(25, 100);
    EXPECT_FLOAT_EQ(bar->healthBarRect->transform().LocalScale().x, 0.25f);
    EXPECT_NEAR(fill->Bounds().x, left, 0.01f) << "the fill shrinks towards its left edge";
    EXPECT_LT(fill->Bounds().w, 0.25f);
}

} // namespace
