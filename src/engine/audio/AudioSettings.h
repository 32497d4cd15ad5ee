#pragma once
// The sound settings a player changes on the options screen. They live in the preferences; the
// audio service reads them at start and again whenever `settingsChanged` is called.
#include <functional>

namespace eng::audio {

inline constexpr const char* kMusicVolumeKey = "MusicVolume";      // 0..100
inline constexpr const char* kEffectsVolumeKey = "EffectsVolume";  // 0..100
inline constexpr const char* kMuteKey = "Mute";                    // 0 or 1
inline constexpr int kDefaultVolume = 80;

// Set by the audio service; the options screen calls it after storing one of the keys above.
inline std::function<void()> settingsChanged;

} // namespace eng::audio
