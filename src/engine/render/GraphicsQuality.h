#pragma once
// The graphics quality levels a player chooses on the options screen, stored as their index under
// "Quality". What each level changes:
//
//   0 Low     interface particle bursts at a quarter of their count, no camera shake
//   1 Medium  interface particle bursts at half their count, camera shake
//   2 High    everything (the default)
#include <string>

namespace eng {

class GraphicsQuality {
public:
    static constexpr const char* kPrefKey = "Quality";
    static constexpr int kLevels = 3;
    static constexpr int kDefault = 2;

    // The stored level, clamped to the known ones (read once, then kept).
    static int Level();
    // Sets and stores the level (clamped); returns the level set.
    static int SetLevel(int level);
    // The level's name in English ("Low", "Medium", "High"); its language key is "KEY.Quality" + name.
    static std::string Name(int level);

    // How many of `count` particles a burst emits at the current level (at least 1 of a burst).
    static int Particles(int count);
    static bool CameraShake();

    // Forgets the level read, so the next Level() reads the preferences again (tests).
    static void Reset();
};

} // namespace eng
