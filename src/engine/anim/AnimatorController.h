#pragma once
// An animator controller: parameters, states that each play a clip, and the transitions between
// them.
//
// File "<path>.controller" (JSON):
//   {
//     "parameters": [ {"name": "RunningSpeed", "type": "float", "default": 0},
//                     {"name": "Combo", "type": "int"}, {"name": "Armed", "type": "bool"},
//                     {"name": "Attack", "type": "trigger"} ],
//     "defaultState": "Idle",                 optional, the first state otherwise
//     "states": [ {"name": "Idle", "clip": "Units/C046/Idle", "speed": 1, "loop": true} ],
//                                             "clip" is a clip resource path (optional);
//                                             "loop" overrides the clip's own flag (optional)
//     "transitions": [
//       { "from": "Idle",                     a state name, or "Any" for every state
//         "to": "Attack",
//         "conditions": [ {"parameter": "Attack"},                             trigger set
//                         {"parameter": "Armed", "mode": "true"},              bool: true / false
//                         {"parameter": "Combo", "mode": "equals", "value": 2}, int: equals,
//                                                notEquals, greater, less; float: greater, less
//                       ],
//         "hasExitTime": false, "exitTime": 0.9,   normalized time of the source state
//         "duration": 0.1,                    seconds the source keeps playing before the switch
//         "toSelf": true }                    "Any" transitions only: may restart the current state
//     ]
//   }
// Transitions are tried in file order, "Any" transitions before those of the current state.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace eng {

enum class AnimatorParameterType : uint8_t { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    int hash = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class ConditionMode : uint8_t { If, IfNot, Equals, NotEquals, Greater, Less };

struct AnimatorCondition {
    int parameter = 0;  // index into the controller's parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    int from = -1;  // state index; -1 for any state
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
    float duration = 0;
    bool toSelf = true;
};

struct AnimatorState {
    std::string name;
    int hash = 0;
    std::string clipPath;
    std::shared_ptr<const AnimationClip> clip;  // null when the state has none or it failed to load
    float speed = 1;
    std::optional<bool> loop;
    std::vector<int> transitions;  // indices of the transitions leaving this state, in file order

    bool Loops() const { return loop.value_or(clip && clip->loop); }
    float Length() const { return clip ? clip->length : 0.f; }
};

class AnimatorController {
public:
    std::string resourcePath;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<int> anyStateTransitions;
    int defaultState = 0;
    // Every distinct clip of the states, in state order.
    std::vector<std::shared_ptr<const AnimationClip>> clips;

    int FindParameter(int hash) const;
    int FindState(int hash) const;

    // Parses controller text and loads the clips its states name. Throws serial::DecodeError
    // naming `source` and the faulty element.
    static std::shared_ptr<AnimatorController> Parse(std::string_view text, const std::string& source);
    // The controller at a resource path (without ".controller"), cached. A missing or malformed
    // file logs one error line and yields nullptr (also on later calls).
    static std::shared_ptr<const AnimatorController> Load(std::string_view path);

private:
    std::unordered_map<int, int> parameterIndex_;
    std::unordered_map<int, int> stateIndex_;
};

// Stable hash of a parameter or state name.
int AnimatorHash(std::string_view name);

} // namespace eng
