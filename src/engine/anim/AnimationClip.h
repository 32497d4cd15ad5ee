#pragma once
// An animation clip: a length, a loop flag, curves that drive properties of the animator's object
// or of objects below it, and events that call component methods by name.
//
// File "<path>.anim" (JSON):
//   {
//     "name": "HeroAttack",                 optional, defaults to the file name
//     "length": 0.5,                        seconds
//     "loop": false,
//     "curves": [
//       { "path": "Body/Arm",               object below the animator's object, "" for itself
//         "property": "rotation",           see AnimatedProperty.h for the channel names
//         "interpolation": "linear",        or "constant" (the value holds until the next key)
//         "keys": [ {"time": 0, "value": 0}, [0.25, 40], ... ] }   objects or [time, value] pairs
//     ],
//     "events": [ { "time": 0.3, "function": "SummonUnit", "argument": 2 } ]
//   }
// Keys of "active" curves are numbers or booleans (on when the value is at least 0.5); keys of
// "sprite" curves are sprite resource paths and always step. Events take an optional argument:
// a whole number is an int, other numbers a float, then strings and booleans.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ComponentRegistry.h"

namespace eng {

// What a curve drives.
enum class CurveChannel : uint8_t {
    PositionX, PositionY, PositionZ, Rotation, ScaleX, ScaleY, ScaleZ, Active, Sprite, Float
};

struct Keyframe {
    float time = 0;
    float value = 0;  // for sprite curves: the index into AnimationCurve::sprites
};

struct AnimationCurve {
    std::string path;
    std::string property;
    CurveChannel channel = CurveChannel::Float;
    bool constant = false;  // step interpolation
    std::vector<Keyframe> keys;        // in time order, at least one
    std::vector<std::string> sprites;  // sprite curves: one path per key

    // Index of the key in effect at `time` (the last key at or before it; the first before it).
    size_t KeyAt(float time) const;
    float Evaluate(float time) const;
};

struct AnimationEvent {
    float time = 0;
    std::string function;
    MethodArg argument;
};

class AnimationClip {
public:
    std::string name;
    std::string resourcePath;
    float length = 0;
    bool loop = false;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;  // in time order

    // Parses clip text. Throws serial::DecodeError naming `source` and the faulty element.
    static std::shared_ptr<AnimationClip> Parse(std::string_view text, const std::string& source);
    // The clip at a resource path ("Units/C046/Idle" for "Units/C046/Idle.anim"), cached. A
    // missing or malformed file logs one error line and yields nullptr (also on later calls).
    static std::shared_ptr<const AnimationClip> Load(std::string_view path);
};

// Drops every cached clip and controller (tests, content reload).
void ClearAnimationCache();

} // namespace eng
