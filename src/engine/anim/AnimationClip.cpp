/*
 * Turns clip text into curves and events that playback can read without further checks, and keeps
 * one shared result per resource path. Load looks in the cache, reads the file and hands the text
 * to Parse, which validates each element and throws on the first bad one; Load turns that error
 * into one log line. Parse sorts keys and events by time, and both KeyAt's binary search and the
 * playback code rely on that order. Evaluate then samples a curve at a time in seconds.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <unordered_map>

#include "engine/anim/AnimJson.h"
#include "engine/assets/Resources.h"
#include "engine/core/Console.h"

namespace eng {

namespace {

struct ChannelName {
    std::string_view name;
    CurveChannel channel;
};
// Property names are matched exactly. A name that is not listed here becomes a Float channel, so a
// misspelt "positon.x" still parses and is offered to components instead of moving the transform.
constexpr ChannelName kChannels[] = {
    {"position.x", CurveChannel::PositionX}, {"position.y", CurveChannel::PositionY},
    {"position.z", CurveChannel::PositionZ}, {"rotation", CurveChannel::Rotation},
    {"scale.x", CurveChannel::ScaleX},       {"scale.y", CurveChannel::ScaleY},
    {"scale.z", CurveChannel::ScaleZ},       {"active", CurveChannel::Active},
    {"sprite", CurveChannel::Sprite},
};

CurveChannel ChannelOf(std::string_view property) {
    for (const auto& c : kChannels)
        if (c.name == property) return c.channel;
    return CurveChannel::Float;
}

// Appends one key to the curve, so curve.channel must be set before the first call: it decides how
// the value is read.
void ParseKey(const animjson::Reader& r, const Json& k, const std::string& path, AnimationCurve& curve) {
    const Json* time;
    const Json* value;
    std::string timePath, valuePath;
    if (k.is_array()) {
        if (k.size() != 2) r.Fail(path, "must be a [time, value] pair");
        time = &k[0];
        value = &k[1];
        timePath = animjson::Reader::Index(path, 0);
        valuePath = animjson::Reader::Index(path, 1);
    } else if (k.is_object()) {
        time = &r.Required(k, "time", path);
        value = &r.Required(k, "value", path);
        timePath = animjson::Reader::Join(path, "time");
        valuePath = animjson::Reader::Join(path, "value");
    } else {
        r.Fail(path, "has type " + std::string(k.type_name()) + ", expected object or [time, value]");
    }
    Keyframe key;
    key.time = r.Number(*time, timePath);
    if (key.time < 0) r.Fail(timePath, "is negative");
    switch (curve.channel) {
    case CurveChannel::Sprite:
        // The index is taken before the push, so the first sprite key stores 0, the second 1.
        // Because the key carries its own index, sorting the keys later does not disturb the
        // sprite list.
        key.value = static_cast<float>(curve.sprites.size());
        curve.sprites.push_back(r.String(*value, valuePath));
        break;
    case CurveChannel::Active:
        // Booleans become 1 or 0, so that active curves share the float key storage and are
        // compared with a threshold at playback.
        key.value = value->is_boolean() ? (value->get<bool>() ? 1.f : 0.f) : r.Number(*value, valuePath);
        break;
    default:
        key.value = r.Number(*value, valuePath);
    }
    curve.keys.push_back(key);
}

// The whole-number test must come before the general one, which also accepts integers. So 2
// becomes an int and 2.0 a float; null gives a default MethodArg, as if no argument were written.
MethodArg ParseArgument(const animjson::Reader& r, const Json& v, const std::string& path) {
    if (v.is_null()) return {};
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number_integer()) return static_cast<int>(v.get<int64_t>());
    if (v.is_number()) return v.get<float>();
    if (v.is_string()) return v.get<std::string>();
    r.Fail(path, "has type " + std::string(v.type_name()) + ", expected number, string or boolean");
}

std::unordered_map<std::string, std::shared_ptr<const AnimationClip>>& ClipCache() {
    static std::unordered_map<std::string, std::shared_ptr<const AnimationClip>> cache;
    return cache;
}

} // namespace

namespace anim_detail {
// Clips are shared, so an animator that still holds one keeps it alive; just later Load calls read
// the file again.
void ClearClipCache() { ClipCache().clear(); }
} // namespace anim_detail

// Finds the first key later than the time and steps back one. With keys at 0, 0.25 and 0.5, time
// 0.3 finds index 2 and returns 1. Among keys of equal time the last one wins. The keys must be
// sorted.
size_t AnimationCurve::KeyAt(float time) const {
    auto it = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    return it == keys.begin() ? 0 : static_cast<size_t>(it - keys.begin()) - 1;
}

// Holds the first value before the curve and the last value after it. Between keys (0, 0) and
// (0.25, 40), time 0.1 gives 0 + 40 * 0.4 = 16.
float AnimationCurve::Evaluate(float time) const {
    if (keys.empty()) return 0;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    size_t i = KeyAt(time);
    const Keyframe& a = keys[i];
    if (constant || i + 1 >= keys.size()) return a.value;
    const Keyframe& b = keys[i + 1];
    float span = b.time - a.time;
    if (span <= 0) return b.value;
    return a.value + (b.value - a.value) * ((time - a.time) / span);
}

std::shared_ptr<AnimationClip> AnimationClip::Parse(std::string_view text, const std::string& source) {
    animjson::Reader r(source);
    Json doc = r.ParseDocument(text);
    auto clip = std::make_shared<AnimationClip>();
    std::string fallbackName = source;
    // The fallback name drops the folders and everything from the first dot:
    // "Units/C046/Idle.anim" gives "Idle".
    if (size_t slash = fallbackName.find_last_of('/'); slash != std::string::npos) fallbackName.erase(0, slash + 1);
    if (size_t dot = fallbackName.find('.'); dot != std::string::npos) fallbackName.erase(dot);
    clip->name = r.StringOr(doc, "name", "", fallbackName);
    clip->loop = r.BoolOr(doc, "loop", "", false);

    if (const Json* curves = r.Optional(doc, "curves")) {
        r.Array(*curves, "curves");
        for (size_t i = 0; i < curves->size(); ++i) {
            std::string path = animjson::Reader::Index("curves", i);
            const Json& c = r.Object((*curves)[i], path);
            AnimationCurve curve;
            curve.path = r.StringOr(c, "path", path, "");
            curve.property = r.String(r.Required(c, "property", path), animjson::Reader::Join(path, "property"));
            if (curve.property.empty()) r.Fail(animjson::Reader::Join(path, "property"), "is empty");
            curve.channel = ChannelOf(curve.property);
            std::string interp = r.StringOr(c, "interpolation", path, "linear");
            if (interp != "linear" && interp != "constant")
                r.Fail(animjson::Reader::Join(path, "interpolation"), "is \"" + interp + "\", expected linear or constant");
            // Sprite and active curves step whatever the file says, since a value between two
            // sprite indices or between on and off has no meaning.
            curve.constant = interp == "constant" || curve.channel == CurveChannel::Sprite ||
                             curve.channel == CurveChannel::Active;
            std::string keysPath = animjson::Reader::Join(path, "keys");
            const Json& keys = r.Array(r.Required(c, "keys", path), keysPath);
            // An empty key list is refused because the length computation below calls keys.back()
            // on each curve.
            if (keys.empty()) r.Fail(keysPath, "is empty");
            for (size_t k = 0; k < keys.size(); ++k) ParseKey(r, keys[k], animjson::Reader::Index(keysPath, k), curve);
            // Authoring order is kept for equal times; a key list out of order is sorted.
            std::stable_sort(curve.keys.begin(), curve.keys.end(),
                             [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
            clip->curves.push_back(std::move(curve));
        }
    }

    // Keys are already sorted, so the last key of a curve is its latest.
    float lastTime = 0;
    for (const auto& c : clip->curves) lastTime = std::max(lastTime, c.keys.back().time);

    if (const Json* events = r.Optional(doc, "events")) {
        r.Array(*events, "events");
        for (size_t i = 0; i < events->size(); ++i) {
            std::string path = animjson::Reader::Index("events", i);
            const Json& e = r.Object((*events)[i], path);
            AnimationEvent ev;
            ev.time = r.Number(r.Required(e, "time", path), animjson::Reader::Join(path, "time"));
            if (ev.time < 0) r.Fail(animjson::Reader::Join(path, "time"), "is negative");
            ev.function = r.String(r.Required(e, "function", path), animjson::Reader::Join(path, "function"));
            if (ev.function.empty()) r.Fail(animjson::Reader::Join(path, "function"), "is empty");
            if (const Json* a = r.Optional(e, "argument")) ev.argument = ParseArgument(r, *a, animjson::Reader::Join(path, "argument"));
            lastTime = std::max(lastTime, ev.time);
            clip->events.push_back(std::move(ev));
        }
        // Events with equal times keep their order in the file, which is also the order in which
        // they are called.
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }

    // Without a length the clip ends at its last key or event.
    clip->length = r.NumberOr(doc, "length", "", lastTime);
    if (clip->length < 0) r.Fail("length", "is negative");
    // The small tolerance lets an event sit exactly at the end despite float rounding. With length
    // 0.5 an event at 0.5 passes and one at 0.6 fails. Keys beyond the length are not refused.
    for (size_t i = 0; i < clip->events.size(); ++i)
        if (clip->events[i].time > clip->length + 1e-6f)
            r.Fail("events", "has an event at " + std::to_string(clip->events[i].time) + " s, beyond the clip length");
    return clip;
}

std::shared_ptr<const AnimationClip> AnimationClip::Load(std::string_view path) {
    std::string key(path);
    // A cached null also counts as found, so a bad path is neither read nor logged again until the
    // cache is cleared.
    if (auto it = ClipCache().find(key); it != ClipCache().end()) return it->second;
    std::shared_ptr<const AnimationClip> result;
    auto file = Resources::FindFile(path, {".anim"});
    if (!file) {
        Console::Error("Animation clip not found: " + key + ".anim");
    } else if (auto text = ReadWholeFile(*file); !text) {
        Console::Error("Animation clip unreadable: " + *file);
    } else {
        try {
            auto clip = AnimationClip::Parse(*text, key + ".anim");
            // The path is set while the clip is still mutable; from the next line on it is shared
            // as const.
            clip->resourcePath = key;
            result = std::move(clip);
        } catch (const serial::DecodeError& e) {
            Console::Error(std::string("Animation clip ") + e.what());
        }
    }
    // Stored on failure too, which is what limits a broken clip to a single error line.
    ClipCache()[key] = result;
    return result;
}

} // namespace eng
