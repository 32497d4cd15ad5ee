/*
 * Turns controller text into parameters, states and transitions linked by index, and shares one
 * copy for each resource path. A load looks in the cache first, then reads the file, parses it and
 * stores the outcome. The parser works in dependency order: parameters and states come before the
 * transitions that refer to them, and clips are loaded at the end. References by name are resolved
 * while parsing, so a finished controller holds indices that are in range. A malformed element
 * throws out of the parser, and the loader turns that into one logged error.
 */
#include "engine/anim/AnimatorController.h"

#include <unordered_map>

#include "engine/anim/AnimJson.h"
#include "engine/assets/Resources.h"
#include "engine/core/Console.h"

namespace eng {

namespace anim_detail {
void ClearClipCache();
} // namespace anim_detail

namespace {

using animjson::Reader;

// Built on first use, so a load during static initialization already finds it.
std::unordered_map<std::string, std::shared_ptr<const AnimatorController>>& ControllerCache() {
    static std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> cache;
    return cache;
}

AnimatorParameterType ParseType(const Reader& r, const std::string& type, const std::string& path) {
    if (type == "float") return AnimatorParameterType::Float;
    if (type == "int") return AnimatorParameterType::Int;
    if (type == "bool") return AnimatorParameterType::Bool;
    if (type == "trigger") return AnimatorParameterType::Trigger;
    r.Fail(path, "is \"" + type + "\", expected float, int, bool or trigger");
}

// Checks the mode against the type of the parameter it tests, so a mismatch stops the load instead
// of reaching playback. For example "greater" on a bool is found in the table but fails the type
// test, while an unknown word falls out of the loop and gets the list of modes.
ConditionMode ParseMode(const Reader& r, const std::string& mode, AnimatorParameterType type, const std::string& path) {
    using T = AnimatorParameterType;
    struct Allowed {
        std::string_view name;
        ConditionMode mode;
        bool f, i, b, t;  // allowed for float, int, bool, trigger
    };
    // "set" and "true" both yield If, so the mode alone does not tell a trigger from a bool; the
    // parameter's type does.
    static constexpr Allowed kModes[] = {
        {"set", ConditionMode::If, false, false, false, true},
        {"true", ConditionMode::If, false, false, true, false},
        {"false", ConditionMode::IfNot, false, false, true, false},
        {"equals", ConditionMode::Equals, false, true, false, false},
        {"notEquals", ConditionMode::NotEquals, false, true, false, false},
        {"greater", ConditionMode::Greater, true, true, false, false},
        {"less", ConditionMode::Less, true, true, false, false},
    };
    // Indexed by the enum's value, so the order must match AnimatorParameterType.
    static constexpr std::string_view kTypeNames[] = {"float", "int", "bool", "trigger"};
    for (const auto& m : kModes) {
        if (m.name != mode) continue;
        bool ok = (type == T::Float && m.f) || (type == T::Int && m.i) || (type == T::Bool && m.b) ||
                  (type == T::Trigger && m.t);
        if (!ok)
            r.Fail(path, "\"" + mode + "\" does not apply to a " + std::string(kTypeNames[static_cast<int>(type)]) +
                             " parameter");
        return m.mode;
    }
    r.Fail(path, "is \"" + mode + "\", expected set, true, false, equals, notEquals, greater or less");
}

} // namespace

// Cached controllers hold shared pointers to their clips, so clearing only the clip cache would
// let later loads hand out controllers with the old clips. Controllers in use stay alive through
// their owners' pointers.
void ClearAnimationCache() {
    ControllerCache().clear();
    anim_detail::ClearClipCache();
}

int AnimatorHash(std::string_view name) {
    // 32-bit FNV-1a: stable across runs and builds, so ids may be computed once and kept.
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    // The top bit may be set, so a valid id can be negative and its sign must not be used to spot
    // a bad one.
    return static_cast<int>(h);
}

int AnimatorController::FindParameter(int hash) const {
    auto it = parameterIndex_.find(hash);
    return it == parameterIndex_.end() ? -1 : it->second;
}

int AnimatorController::FindState(int hash) const {
    auto it = stateIndex_.find(hash);
    return it == stateIndex_.end() ? -1 : it->second;
}

// The element path grows with the nesting, so an error can name the exact place, down to one
// condition of one transition. At least one state is required, which keeps the default index 0
// valid.
std::shared_ptr<AnimatorController> AnimatorController::Parse(std::string_view text, const std::string& source) {
    Reader r(source);
    Json doc = r.ParseDocument(text);
    auto ctl = std::make_shared<AnimatorController>();

    if (const Json* params = r.Optional(doc, "parameters")) {
        r.Array(*params, "parameters");
        for (size_t i = 0; i < params->size(); ++i) {
            std::string path = Reader::Index("parameters", i);
            const Json& p = r.Object((*params)[i], path);
            AnimatorParameter param;
            param.name = r.String(r.Required(p, "name", path), Reader::Join(path, "name"));
            param.hash = AnimatorHash(param.name);
            param.type = ParseType(r, r.String(r.Required(p, "type", path), Reader::Join(path, "type")),
                                   Reader::Join(path, "type"));
            if (const Json* d = r.Optional(p, "default")) {
                std::string dp = Reader::Join(path, "default");
                switch (param.type) {
                case AnimatorParameterType::Float: param.defaultFloat = r.Number(*d, dp); break;
                case AnimatorParameterType::Int:
                    // Without this check the conversion would cut a fraction such as 1.5 to 1.
                    if (!d->is_number_integer()) r.Fail(dp, "must be a whole number");
                    param.defaultInt = d->get<int>();
                    break;
                case AnimatorParameterType::Bool: param.defaultBool = r.Bool(*d, dp); break;
                case AnimatorParameterType::Trigger: r.Fail(dp, "is not allowed on a trigger");
                }
            }
            // The index is the size before the push below, so the first parameter maps to 0. The
            // key is the hash, so two different names with equal hashes are also rejected as a
            // repeat, which keeps ids unambiguous.
            if (!ctl->parameterIndex_.emplace(param.hash, static_cast<int>(ctl->parameters.size())).second)
                r.Fail(Reader::Join(path, "name"), "repeats the parameter \"" + param.name + "\"");
            ctl->parameters.push_back(std::move(param));
        }
    }

    const Json& states = r.Array(r.Required(doc, "states", ""), "states");
    if (states.empty()) r.Fail("states", "is empty");
    for (size_t i = 0; i < states.size(); ++i) {
        std::string path = Reader::Index("states", i);
        const Json& s = r.Object(states[i], path);
        AnimatorState state;
        state.name = r.String(r.Required(s, "name", path), Reader::Join(path, "name"));
        state.hash = AnimatorHash(state.name);
        state.clipPath = r.StringOr(s, "clip", path, "");
        state.speed = r.NumberOr(s, "speed", path, 1.f);
        // Left unset when the file says nothing, so Loops() can tell that from an explicit false
        // and fall back to the clip's flag.
        if (const Json* loop = r.Optional(s, "loop")) state.loop = r.Bool(*loop, Reader::Join(path, "loop"));
        if (!ctl->stateIndex_.emplace(state.hash, static_cast<int>(ctl->states.size())).second)
            r.Fail(Reader::Join(path, "name"), "repeats the state \"" + state.name + "\"");
        ctl->states.push_back(std::move(state));
    }

    // Needs the complete state index, so it may be used only after the loop above. That also lets
    // a transition name a state at any position in the list.
    auto stateNamed = [&](const std::string& name, const std::string& path) {
        int idx = ctl->FindState(AnimatorHash(name));
        if (idx < 0) r.Fail(path, "names the unknown state \"" + name + "\"");
        return idx;
    };
    if (const Json* d = r.Optional(doc, "defaultState")) ctl->defaultState = stateNamed(r.String(*d, "defaultState"), "defaultState");

    if (const Json* transitions = r.Optional(doc, "transitions")) {
        r.Array(*transitions, "transitions");
        for (size_t i = 0; i < transitions->size(); ++i) {
            std::string path = Reader::Index("transitions", i);
            const Json& t = r.Object((*transitions)[i], path);
            AnimatorTransition tr;
            std::string from = r.String(r.Required(t, "from", path), Reader::Join(path, "from"));
            // "Any" is tested before the lookup, so as a source it means every state even if a
            // state has that name.
            tr.from = from == "Any" ? -1 : stateNamed(from, Reader::Join(path, "from"));
            tr.to = stateNamed(r.String(r.Required(t, "to", path), Reader::Join(path, "to")), Reader::Join(path, "to"));
            tr.hasExitTime = r.BoolOr(t, "hasExitTime", path, false);
            tr.exitTime = r.NumberOr(t, "exitTime", path, 1.f);
            if (tr.exitTime < 0) r.Fail(Reader::Join(path, "exitTime"), "is negative");
            tr.duration = r.NumberOr(t, "duration", path, 0.f);
            if (tr.duration < 0) r.Fail(Reader::Join(path, "duration"), "is negative");
            tr.toSelf = r.BoolOr(t, "toSelf", path, true);
            if (const Json* conds = r.Optional(t, "conditions")) {
                std::string cpath = Reader::Join(path, "conditions");
                r.Array(*conds, cpath);
                for (size_t c = 0; c < conds->size(); ++c) {
                    std::string p = Reader::Index(cpath, c);
                    const Json& cj = r.Object((*conds)[c], p);
                    std::string name = r.String(r.Required(cj, "parameter", p), Reader::Join(p, "parameter"));
                    AnimatorCondition cond;
                    cond.parameter = ctl->FindParameter(AnimatorHash(name));
                    if (cond.parameter < 0) r.Fail(Reader::Join(p, "parameter"), "names the unknown parameter \"" + name + "\"");
                    AnimatorParameterType type = ctl->parameters[cond.parameter].type;
                    // A trigger or bool condition may leave out the mode. For a number the
                    // fallback is empty and the check below reports it: a condition with only a
                    // parameter means "set" on a trigger but fails on an int.
                    std::string fallback = type == AnimatorParameterType::Trigger ? "set"
                                           : type == AnimatorParameterType::Bool  ? "true"
                                                                                  : "";
                    std::string mode = r.StringOr(cj, "mode", p, fallback);
                    if (mode.empty()) r.Fail(Reader::Join(p, "mode"), "is missing");
                    cond.mode = ParseMode(r, mode, type, Reader::Join(p, "mode"));
                    if (type == AnimatorParameterType::Float || type == AnimatorParameterType::Int)
                        cond.threshold = r.Number(r.Required(cj, "value", p), Reader::Join(p, "value"));
                    tr.conditions.push_back(cond);
                }
            }
            if (!tr.hasExitTime && tr.conditions.empty())
                r.Fail(path, "has neither conditions nor an exit time and would fire every frame");
            // Taken before the push below, so it is the slot this transition will occupy.
            // Appending keeps file order, which decides what is tried first.
            int index = static_cast<int>(ctl->transitions.size());
            if (tr.from < 0) ctl->anyStateTransitions.push_back(index);
            else ctl->states[tr.from].transitions.push_back(index);
            ctl->transitions.push_back(std::move(tr));
        }
    }

    // Clips last, so a malformed controller does not load (and report) its clips first.
    for (auto& state : ctl->states) {
        // A state without a clip, or whose clip fails to load, stays in the controller with a null
        // clip and length 0.
        if (state.clipPath.empty()) continue;
        state.clip = AnimationClip::Load(state.clipPath);
        if (!state.clip) continue;
        bool seen = false;
        for (auto& c : ctl->clips) seen = seen || c == state.clip;
        if (!seen) ctl->clips.push_back(state.clip);
    }
    return ctl;
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view path) {
    std::string key(path);
    if (auto it = ControllerCache().find(key); it != ControllerCache().end()) return it->second;
    std::shared_ptr<const AnimatorController> result;
    auto file = Resources::FindFile(path, {".controller"});
    if (!file) {
        Console::Error("Animator controller not found: " + key + ".controller");
    } else if (auto text = ReadWholeFile(*file); !text) {
        Console::Error("Animator controller unreadable: " + *file);
    } else {
        try {
            auto ctl = AnimatorController::Parse(*text, key + ".controller");
            // Must be set before the move, since result points to a const controller.
            ctl->resourcePath = key;
            result = std::move(ctl);
        } catch (const serial::DecodeError& e) {
            Console::Error(std::string("Animator controller ") + e.what());
        }
    }
    // Stored for failures as well; otherwise each later request for a broken path would search for
    // the file and log again.
    ControllerCache()[key] = result;
    return result;
}

} // namespace eng
