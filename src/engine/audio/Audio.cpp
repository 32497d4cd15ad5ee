/*
 * Plays effects, interface sounds and crossfading music through SDL_mixer, with one static State
 * behind the service's functions. PlaySound routes a name by its prefix, takes the sound from a
 * cache and picks a channel in its group; music goes to PlayMusic, which swaps between two
 * reserved channels. Starting a track only sets fade targets, so Update must run each frame to
 * move fades, ducking and the pausing of effects. Start opens the device and installs the hooks,
 * and Stop undoes both. Without a device, play requests return early and the game goes on in
 * silence.
 */
#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <unordered_map>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioSettings.h"
#include "engine/core/Console.h"
#include "engine/core/GameSpeed.h"
#include "engine/core/Prefs.h"

namespace eng::audio {

// The folder prefix decides the group, and a name with neither prefix counts as an effect.
Channel ChannelOf(std::string_view name) {
    if (name.starts_with("Audio/Music/")) return Channel::Music;
    if (name.starts_with("Audio/UI/")) return Channel::Interface;
    return Channel::Effects;
}

Volumes VolumesFromPrefs() {
    if (Prefs::GetInt(kMuteKey, 0) != 0) return {};
    auto scale = [](int percent) {
        percent = std::clamp(percent, 0, 100);
        // Adding 50 before the division rounds to the nearest step. With SDL_mixer's maximum of
        // 128, 50 percent gives 6450 / 100 = 64 and 1 percent gives 178 / 100 = 1.
        return (percent * MIX_MAX_VOLUME + 50) / 100;
    };
    return {scale(Prefs::GetInt(kMusicVolumeKey, kDefaultVolume)), scale(Prefs::GetInt(kEffectsVolumeKey, kDefaultVolume))};
}

// Changes pitch by stepping through the source at a different rate, so a higher pitch also makes
// the sound shorter. Samples are interleaved by channel. Input without frames, or a pitch that is
// not positive, NaN included, gives an empty result.
std::vector<int16_t> Resample(const int16_t* samples, size_t frames, int channels, float pitch) {
    std::vector<int16_t> out;
    if (!samples || frames == 0 || channels <= 0 || !(pitch > 0)) return out;
    const size_t outFrames = std::max<size_t>(1, static_cast<size_t>(double(frames) / pitch));
    out.resize(outFrames * size_t(channels));
    for (size_t i = 0; i < outFrames; ++i) {
        // Blends the two source frames around the position. At pitch 1.5, output frame 1 reads
        // position 1.5: frames 1 and 2, half each. Past the last frame, `b` stays on it, so
        // nothing is read beyond the buffer.
        const double at = double(i) * pitch;
        const size_t a = std::min(frames - 1, static_cast<size_t>(at));
        const size_t b = std::min(frames - 1, a + 1);
        const double t = at - double(a);
        for (int c = 0; c < channels; ++c) {
            const double v = samples[a * channels + c] * (1 - t) + samples[b * channels + c] * t;
            out[i * channels + c] = static_cast<int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
        }
    }
    return out;
}

namespace {

// Channels: two for the music (one fading in while the other fades out), then the effects, then
// the interface.
constexpr int kMusicChannels = 2;
// With 2 music channels, the effects take channels 2 to 21 and the interface 22 to 27, 28 in all.
// The start of each group is derived, so changing a count moves the ones after it.
constexpr int kEffectChannels = 20;
constexpr int kInterfaceChannels = 6;
constexpr int kFirstEffect = kMusicChannels;
constexpr int kFirstInterface = kFirstEffect + kEffectChannels;
constexpr int kChannels = kFirstInterface + kInterfaceChannels;
constexpr int kEffectTag = 1, kInterfaceTag = 2;

struct ChunkFree {
    void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkFree>;

// One cached sound with its pitch variants. The order of the members matters: they are destroyed
// in reverse, so the chunks go before the sample buffers they point into.
struct Sound {
    std::vector<std::vector<int16_t>> resampled;  // the samples behind variants 1..
    std::vector<ChunkPtr> variants;               // variant 0 is the file as loaded
    unsigned next = 0;
};

// One music slot. `weight` is the current fade position from 0 to 1, and Update moves it towards
// `target`; a target of 0 means the track is on its way out.
struct Track {
    std::string name;
    ChunkPtr chunk;
    float weight = 0, target = 0;
};

struct State {
    bool open = false;
    std::string driver;
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    std::unordered_map<std::string, std::unique_ptr<Sound>> sounds;  // null: missing, logged once
    // Name last started on each channel. It is not cleared when a sound ends, so readers also ask
    // Mix_Playing.
    std::array<std::string, kChannels> owner;
    std::array<float, kChannels> pitch{};
    std::array<Track, kMusicChannels> music;
    int currentSlot = -1;
    std::string current;
    std::set<std::string, std::less<>> duckReasons;
    float duckLevel = 1;
    bool effectsPaused = false;
    Volumes volumes;
    AudioService::Stats stats;
};

State& S() {
    static State s;
    return s;
}

// Returns the cached sound or loads it with its variants. The cache keeps ownership, and the
// pointer holds until Stop clears it.
Sound* LoadSound(const std::string& name) {
    State& s = S();
    if (auto it = s.sounds.find(name); it != s.sounds.end()) return it->second.get();
    std::unique_ptr<Sound> sound;
    const std::optional<std::string> file = Resources::FindFile(name, {".ogg", ".wav"});
    Mix_Chunk* base = file ? Mix_LoadWAV(file->c_str()) : nullptr;
    if (!base) {
        Console::Error("No sound " + name + (file ? std::string(": ") + Mix_GetError() : std::string()));
    } else {
        sound = std::make_unique<Sound>();
        sound->variants.emplace_back(base);
        // Resample works on signed 16-bit samples, so with another output format the sound keeps
        // just the variant as loaded.
        if (s.format == AUDIO_S16SYS && s.channels > 0) {
            // `alen` counts bytes: in 16-bit stereo a frame takes 4, so 176400 bytes are 44100
            // frames.
            const size_t frames = base->alen / (sizeof(int16_t) * size_t(s.channels));
            sound->resampled.reserve(kPitchSteps.size());  // the chunks point into these buffers
            for (size_t i = 1; i < kPitchSteps.size(); ++i) {
                sound->resampled.push_back(
                    Resample(reinterpret_cast<const int16_t*>(base->abuf), frames, s.channels, kPitchSteps[i]));
                std::vector<int16_t>& v = sound->resampled.back();
                Mix_Chunk* c = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(v.data()), Uint32(v.size() * sizeof(int16_t)));
                if (c) sound->variants.emplace_back(c);
            }
        }
    }
    Sound* out = sound.get();
    s.sounds.emplace(name, std::move(sound));
    return out;
}

void SetMusicVolume(int slot) {
    State& s = S();
    const float v = float(s.volumes.music) * s.music[slot].weight * s.duckLevel;
    Mix_Volume(slot, std::clamp(int(std::lround(v)), 0, MIX_MAX_VOLUME));
}

// Halts the channel before freeing the chunk it plays. The current slot and name are left alone,
// since the caller decides what comes next.
void ReleaseTrack(int slot) {
    Track& t = S().music[slot];
    Mix_HaltChannel(slot);
    t.chunk.reset();
    t.name.clear();
    t.weight = t.target = 0;
}

// Moves by at most `step` and stops exactly at the target, so fades end on 0 or 1 without
// overshooting.
float Approach(float value, float target, float step) {
    return value < target ? std::min(target, value + step) : std::max(target, value - step);
}

} // namespace

bool AudioService::Start(bool headless) {
    // Makes a second Start a clean restart. Stop keeps the statistics, so they are reset
    // separately afterwards.
    Stop();
    State& s = S();
    s.stats = {};
    // A driver chosen through the environment takes precedence over the silent one.
    if (headless && !std::getenv("SDL_AUDIODRIVER")) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    std::string why;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
    } else {
        Mix_Init(MIX_INIT_OGG);
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            why = Mix_GetError();
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (!why.empty()) {
        Console::Warn("No audio device (" + why + "); the game runs without sound");
        return false;
    }
    s.open = true;
    const char* d = SDL_GetCurrentAudioDriver();
    s.driver = d ? d : "";
    // Asks what the mixer really uses, because LoadSound relies on the format and channel count
    // when it makes variants.
    Mix_QuerySpec(&s.frequency, &s.format, &s.channels);
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(kMusicChannels);
    Mix_GroupChannels(kFirstEffect, kFirstInterface - 1, kEffectTag);
    Mix_GroupChannels(kFirstInterface, kChannels - 1, kInterfaceTag);
    // The hooks are set once the device is open; after a failed start they stay null from Stop.
    request = [](std::string_view name) { PlaySound(name); };
    duck = [](std::string_view reason, bool on) { SetDuck(reason, on); };
    settingsChanged = [] { ApplySettings(); };
    ApplySettings();
    Console::Log("Audio: " + s.driver + ", " + std::to_string(s.frequency) + " Hz, " + std::to_string(s.channels) +
                 " channels");
    return true;
}

// Can be called when nothing is open: the hooks are cleared and the rest is skipped. Chunks are
// freed while the mixer is still open, and only then is the device closed.
void AudioService::Stop() {
    State& s = S();
    request = nullptr;
    duck = nullptr;
    settingsChanged = nullptr;
    if (!s.open) return;
    Mix_HaltChannel(-1);
    for (int i = 0; i < kMusicChannels; ++i) ReleaseTrack(i);
    s.sounds.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    Stats kept = std::move(s.stats);  // the summary is written after the host goes
    s = State{};
    s.stats = std::move(kept);
}

bool AudioService::running() { return S().open; }
std::string AudioService::driver() { return S().driver; }

void AudioService::Preload(const std::vector<std::string>& names) {
    if (!S().open) return;
    // Music is skipped because PlayMusic loads its own chunk and does not use this cache.
    for (const std::string& name : names)
        if (ChannelOf(name) != Channel::Music) LoadSound(name);
}

void AudioService::PlaySound(std::string_view name) {
    State& s = S();
    if (!s.open || name.empty()) return;
    const Channel where = ChannelOf(name);
    if (where == Channel::Music) {
        PlayMusic(name);
        return;
    }
    const std::string key(name);
    // Counts requests by name, including sounds that turn out to be missing; music has already
    // left through PlayMusic.
    ++s.stats.byName[key];
    Sound* sound = LoadSound(key);
    if (!sound) {
        ++s.stats.effectsMissing;
        return;
    }
    ++s.stats.effectsPlayed;
    const bool game = where == Channel::Effects;
    const int first = game ? kFirstEffect : kFirstInterface, last = game ? kFirstInterface : kChannels;
    // Limits how many copies of one sound overlap, so a burst of the same effect does not take
    // every channel in the group. A capped request still counts as played, but not as started.
    int copies = 0;
    for (int ch = first; ch < last; ++ch)
        if (s.owner[ch] == key && Mix_Playing(ch)) ++copies;
    if (copies >= kMaxCopies) {
        ++s.stats.effectsCapped;
        return;
    }
    const int tag = game ? kEffectTag : kInterfaceTag;
    int ch = Mix_GroupAvailable(tag);
    if (ch < 0) {
        ch = Mix_GroupOldest(tag);  // all busy: the oldest sound makes way
        if (ch < 0) return;
        Mix_HaltChannel(ch);
    }
    // Takes the variants in turn, so repeats differ in pitch: with three variants the order is 0,
    // 1, 2, 0.
    const size_t variant = sound->next++ % sound->variants.size();
    Mix_Chunk* chunk = sound->variants[variant].get();
    // Set before playing, so the sound does not begin at a volume left on the channel.
    Mix_Volume(ch, s.volumes.effects);
    if (Mix_PlayChannel(ch, chunk, 0) < 0) return;
    if (game && s.effectsPaused) Mix_Pause(ch);  // heard when the game runs again
    s.owner[ch] = key;
    s.pitch[ch] = kPitchSteps[variant];
    ++s.stats.effectsStarted;
}

// Starts a crossfade to `name`; an empty name fades the music out. The name is stored before
// loading, so a repeated request for the same track, even one that failed to load, returns at
// once.
void AudioService::PlayMusic(std::string_view name) {
    State& s = S();
    if (!s.open || name == s.current) return;
    if (s.currentSlot >= 0) s.music[s.currentSlot].target = 0;
    s.current = std::string(name);
    if (name.empty()) {
        s.currentSlot = -1;
        return;
    }
    // Takes the slot that the current track does not use: 0 after silence or after slot 1,
    // otherwise 1.
    const int slot = s.currentSlot == 0 ? 1 : 0;
    ReleaseTrack(slot);  // a track still fading out from an earlier change is cut
    s.currentSlot = slot;
    const std::optional<std::string> file = Resources::FindFile(name, {".ogg", ".wav"});
    Mix_Chunk* chunk = file ? Mix_LoadWAV(file->c_str()) : nullptr;
    if (!chunk) {
        Console::Error("No music " + s.current + (file ? std::string(": ") + Mix_GetError() : std::string()));
        return;
    }
    Track& t = s.music[slot];
    t.name = s.current;
    t.chunk.reset(chunk);
    t.weight = 0;
    t.target = 1;
    // Starts silent, and Update raises the volume with the weight. The loop count of -1 repeats
    // the track until it is released.
    Mix_Volume(slot, 0);
    if (Mix_PlayChannel(slot, chunk, -1) < 0) {
        ReleaseTrack(slot);
        return;
    }
    s.stats.tracks.push_back(s.current);
}

// Reasons form a set, so overlapping ones do not cancel each other: the music comes back up when
// the last is removed. Turning on the same reason twice counts once.
void AudioService::SetDuck(std::string_view reason, bool on) {
    State& s = S();
    if (on) s.duckReasons.emplace(reason);
    else if (auto it = s.duckReasons.find(reason); it != s.duckReasons.end()) s.duckReasons.erase(it);
}

void AudioService::Update(float realSeconds) {
    State& s = S();
    if (!s.open) return;
    // A long frame counts as at most a quarter of a second, so a hitch does not skip through a
    // fade.
    const float dt = std::clamp(realSeconds, 0.f, 0.25f);
    const bool frozen = GameSpeed::frozen();
    // Acts only when the frozen state changes. Interface channels are left out, so menus keep
    // their sounds while the game stands still.
    if (frozen != s.effectsPaused) {
        s.effectsPaused = frozen;
        for (int ch = kFirstEffect; ch < kFirstInterface; ++ch) {
            if (frozen) Mix_Pause(ch);
            else Mix_Resume(ch);
        }
    }
    const float duckTarget = s.duckReasons.empty() ? 1.f : kDuckLevel;
    // The step is scaled to the distance between 1 and kDuckLevel, so the whole way takes
    // kDuckSeconds in either direction.
    s.duckLevel = Approach(s.duckLevel, duckTarget, dt * (1 - kDuckLevel) / kDuckSeconds);
    for (int slot = 0; slot < kMusicChannels; ++slot) {
        Track& t = s.music[slot];
        if (!t.chunk) continue;
        t.weight = Approach(t.weight, t.target, dt / kCrossfadeSeconds);
        // The target is checked too, because a track that has just started also has weight 0 and
        // must not be released.
        if (t.weight <= 0 && t.target <= 0) {
            ReleaseTrack(slot);
            continue;
        }
        SetMusicVolume(slot);
    }
}

void AudioService::ApplySettings() {
    State& s = S();
    // Stored even with no device open, so volumes() still reflects the settings.
    s.volumes = VolumesFromPrefs();
    if (!s.open) return;
    for (int ch = kFirstEffect; ch < kChannels; ++ch) Mix_Volume(ch, s.volumes.effects);
    for (int slot = 0; slot < kMusicChannels; ++slot)
        if (s.music[slot].chunk) SetMusicVolume(slot);
}

Volumes AudioService::volumes() { return S().volumes; }

// Passing -1 asks for a volume without changing it. One channel can answer for its whole group,
// since ApplySettings gives them all the same level.
int AudioService::channelVolume(Channel which) {
    const State& s = S();
    if (!s.open) return 0;
    if (which == Channel::Music) return s.currentSlot < 0 ? 0 : Mix_Volume(s.currentSlot, -1);
    return Mix_Volume(which == Channel::Effects ? kFirstEffect : kFirstInterface, -1);
}

// Fade and ducking combined, without the user's volume, so it does not depend on the settings.
float AudioService::musicLevel() {
    const State& s = S();
    if (s.currentSlot < 0 || !s.music[s.currentSlot].chunk) return 0;
    return s.music[s.currentSlot].weight * s.duckLevel;
}

const std::string& AudioService::currentMusic() { return S().current; }

// Counts effect and interface channels but not music. SDL_mixer reports a paused channel as
// playing, so effects held by a freeze are included.
int AudioService::playing(std::string_view name) {
    const State& s = S();
    if (!s.open) return 0;
    int n = 0;
    for (int ch = kFirstEffect; ch < kChannels; ++ch)
        if (s.owner[ch] == name && Mix_Playing(ch)) ++n;
    return n;
}

std::vector<float> AudioService::pitchesPlaying(std::string_view name) {
    const State& s = S();
    std::vector<float> out;
    if (!s.open) return out;
    for (int ch = kFirstEffect; ch < kChannels; ++ch)
        if (s.owner[ch] == name && Mix_Playing(ch)) out.push_back(s.pitch[ch]);
    return out;
}

int AudioService::pausedEffects() {
    if (!S().open) return 0;
    int n = 0;
    for (int ch = kFirstEffect; ch < kFirstInterface; ++ch)
        if (Mix_Playing(ch) && Mix_Paused(ch)) ++n;
    return n;
}

const AudioService::Stats& AudioService::stats() { return S().stats; }

Json AudioService::Summary() {
    const State& s = S();
    Json j = Json::object();
    j["effects_played"] = s.stats.effectsPlayed;
    j["effects_missing"] = s.stats.effectsMissing;
    j["music_started"] = s.stats.tracks.size();
    j["music"] = s.stats.tracks;
    Json names = Json::object();
    for (const auto& [name, n] : s.stats.byName) names[name] = n;
    j["by_name"] = std::move(names);
    j["driver"] = s.driver;
    return j;
}

// Kept apart from Summary because these counts depend on which channels are still busy at each
// request, and so on real time, while the played count follows from the requests.
Json AudioService::WallSummary() {
    const State& s = S();
    Json j = Json::object();
    j["effects_started"] = s.stats.effectsStarted;
    j["effects_capped"] = s.stats.effectsCapped;
    return j;
}

} // namespace eng::audio
