#pragma once
// Sound and music. Game code asks for a sound by its resource path through one hook:
//
//   eng::audio::Play("Audio/Hit/Normal");
//
// The path says where it plays: "Audio/Music/..." is a music loop (it crossfades from the one
// playing), "Audio/UI/..." plays on the interface channel (buttons, screens, jingles; it keeps
// playing while the game is frozen), anything else is a game effect. With no service running the
// call does nothing, so components and tests need no audio device.
//
// The service (AudioService) runs over SDL_mixer, the only code that includes it. It keeps:
//  - a cap on copies of one effect playing at once (kMaxCopies); a request over it is dropped;
//  - a few pitch variants of each effect (resampled once at load, by kPitchSteps), taken in turn,
//    so a repeated hit does not sound the same each time;
//  - game effects paused while the game is frozen (pause, power wheel, result screen) and resumed
//    with it; an effect asked for during a freeze waits for the game to run again. In slow motion
//    effects play at their own speed: they are short, and stretching them would blur the hits;
//  - the music lowered ("ducked") while any reason holds: the result screen, the pause, a window
//    without focus;
//  - the volumes and the mute of the preferences (AudioSettings.h), read at start and whenever
//    `settingsChanged` is called.
// A machine without an audio device, or a device that will not open, runs silently with one log
// line.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/serial/Json.h"

namespace eng::audio {

// The one request hook; set by the running service.
inline std::function<void(std::string_view)> request;
inline void Play(std::string_view name) {
    if (request) request(name);
}
// Lowers the music while `reason` is on (any number of reasons; the music comes back when none is).
inline std::function<void(std::string_view reason, bool on)> duck;
inline void Duck(std::string_view reason, bool on) {
    if (duck) duck(reason, on);
}

enum class Channel { Music, Effects, Interface };
// Where a sound of that path plays (see above).
Channel ChannelOf(std::string_view name);

inline constexpr int kMaxCopies = 3;
inline constexpr std::array<float, 3> kPitchSteps{1.f, 1.06f, 0.94f};
inline constexpr float kCrossfadeSeconds = 1.2f;
inline constexpr float kDuckLevel = 0.35f;   // the music's share of its volume while ducked
inline constexpr float kDuckSeconds = 0.3f;  // how long the music takes to go down or up

// The effective volumes, 0..128 as SDL_mixer counts, from the stored settings.
struct Volumes {
    int music = 0, effects = 0;
};
Volumes VolumesFromPrefs();

// Resamples interleaved 16-bit frames by `pitch` (above 1: higher and shorter), linearly.
std::vector<int16_t> Resample(const int16_t* samples, size_t frames, int channels, float pitch);

class AudioService {
public:
    struct Stats {
        int effectsPlayed = 0;   // effects and interface sounds asked for that exist
        int effectsStarted = 0;  // of those, the ones the cap let through
        int effectsCapped = 0;   // dropped for the cap on copies
        int effectsMissing = 0;  // requests for a sound that does not exist
        std::map<std::string, int> byName;
        std::vector<std::string> tracks;  // music started, in order
    };

    // Opens the device. Headless runs use SDL's dummy driver unless SDL_AUDIODRIVER names another.
    // False (and one log line) when no device opens; the game then runs silently.
    static bool Start(bool headless);
    static void Stop();
    static bool running();
    static std::string driver();  // the SDL audio driver in use; empty when silent

    // Decodes these effects now (and makes their pitch variants), so their first request in a
    // battle does not stall a frame. Music is left out: a loop is decoded when it starts.
    static void Preload(const std::vector<std::string>& names);
    static void PlaySound(std::string_view name);
    static void PlayMusic(std::string_view name);
    static void SetDuck(std::string_view reason, bool on);
    // Once a frame, in real seconds: fades, the duck, the freeze of game effects.
    static void Update(float realSeconds);
    // Reads the volumes and the mute from the preferences.
    static void ApplySettings();

    static Volumes volumes();            // what the settings gave
    // The volume SDL_mixer plays a channel at now (0..128); the music's is its current track's.
    static int channelVolume(Channel which);
    static int pausedEffects();          // game effects waiting for the game to run again
    static float musicLevel();           // the music's current level, 0..1 of its volume, with the duck
    static const std::string& currentMusic();
    static int playing(std::string_view name);  // copies of that effect playing now
    // The pitches (kPitchSteps) of the copies of that effect playing now, in channel order.
    static std::vector<float> pitchesPlaying(std::string_view name);
    static const Stats& stats();
    // {"effects_played", "effects_missing", "music_started", "music": [...], "by_name": {...},
    //  "driver"}: what the game asked for, the same in every run of the same inputs.
    static Json Summary();
    // {"effects_started", "effects_capped"}: what the cap on copies let through depends on the real
    // time a run takes (a headless run goes faster than sounds play), like the other wall figures.
    static Json WallSummary();
};

} // namespace eng::audio
