// The audio service on SDL's dummy driver: the stored settings and their hook, the cap on copies
// of one effect and its pitch variants, game effects held through a freeze, the music's crossfade
// and duck, a missing sound, and a machine without an audio device. Every sound the game names
// has its file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/app/AppHost.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSettings.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/GameSpeed.h"
#include "engine/core/Prefs.h"
#include "engine/assets/Resources.h"
#include "runtime/SoundNames.h"

namespace {

using eng::audio::AudioService;
using eng::audio::Channel;

// A long effect (the boss's death lasts over a second), so copies are still playing when counted.
constexpr const char* kLong = "Audio/Deaths/Boss";

// The service, the settings and the game speed are reached through static calls, so their state
// would carry over from one test to the next. They are therefore reset on both sides of a test.
class AudioServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before Start, which opens the device. The last argument overwrites an
        // existing value, including the bad driver name that one of the tests sets.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        eng::Prefs::DeleteAll();
        eng::GameSpeed::Reset();
    }
    void TearDown() override {
        AudioService::Stop();
        eng::GameSpeed::Reset();
        eng::Prefs::DeleteAll();
    }
    // Moves the service's clock by hand in steps of 0.05 s, without waiting in real time. Adding
    // floats can make the number of steps differ by one, so callers that need a finished fade ask
    // for 0.1 s more than it takes.
    static void Run(float seconds) {
        for (float t = 0; t < seconds; t += 0.05f) AudioService::Update(0.05f);
    }
};

TEST_F(AudioServiceTest, SettingsApplyAtStartAndWheneverTheHookIsCalled) {
    eng::Prefs::SetInt(eng::audio::kMusicVolumeKey, 50);
    eng::Prefs::SetInt(eng::audio::kEffectsVolumeKey, 25);
    ASSERT_TRUE(AudioService::Start(true));
    ASSERT_TRUE(eng::audio::settingsChanged) << "the options screen calls this after storing a setting";
    // Stored volumes are percentages and the applied ones run from 0 to 128: 50 becomes 64 and 25
    // becomes 32.
    EXPECT_EQ(AudioService::volumes().music, 64);
    EXPECT_EQ(AudioService::volumes().effects, 32);
    EXPECT_EQ(AudioService::channelVolume(Channel::Effects), 32);
    // Interface sounds have no setting of their own here; they follow the effects volume.
    EXPECT_EQ(AudioService::channelVolume(Channel::Interface), 32);

    struct Case {
        int music, effects, mute;
        int wantMusic, wantEffects;
    };
    // The percentage is scaled to 128 and rounded: 60 gives 76.8 and so 77. Above 100 counts as
    // 100, which is 128, and below 0 counts as 0.
    const Case cases[] = {
        {100, 100, 0, 128, 128},
        {0, 60, 0, 0, 77},
        {80, 80, 1, 0, 0},       // the mute silences both and keeps the volumes stored
        {150, -20, 0, 128, 0},   // out of range: clamped
    };
    for (const Case& c : cases) {
        eng::Prefs::SetInt(eng::audio::kMusicVolumeKey, c.music);
        eng::Prefs::SetInt(eng::audio::kEffectsVolumeKey, c.effects);
        eng::Prefs::SetInt(eng::audio::kMuteKey, c.mute);
        SCOPED_TRACE(testing::Message() << c.music << "/" << c.effects << "/" << c.mute);
        // Update does not read the settings, so the volume has to stay as the previous case left
        // it until the hook is called.
        const int before = AudioService::channelVolume(Channel::Effects);
        AudioService::Update(0.016f);
        EXPECT_EQ(AudioService::channelVolume(Channel::Effects), before) << "stored, not yet applied";
        eng::audio::settingsChanged();
        EXPECT_EQ(AudioService::volumes().music, c.wantMusic);
        EXPECT_EQ(AudioService::volumes().effects, c.wantEffects);
        EXPECT_EQ(AudioService::channelVolume(Channel::Effects), c.wantEffects);
    }

    // The music follows a change of its volume at once, at its current fade.
    eng::Prefs::SetInt(eng::audio::kMuteKey, 0);
    // Starts from full volume with the fade finished, so the channel reads exactly 128. Halving
    // the setting must then give 64 with no Update in between.
    eng::Prefs::SetInt(eng::audio::kMusicVolumeKey, 100);
    eng::audio::settingsChanged();
    AudioService::PlayMusic(wg::sound::kMenuMusic);
    Run(eng::audio::kCrossfadeSeconds + 0.1f);
    EXPECT_EQ(AudioService::channelVolume(Channel::Music), 128);
    eng::Prefs::SetInt(eng::audio::kMusicVolumeKey, 50);
    eng::audio::settingsChanged();
    EXPECT_EQ(AudioService::channelVolume(Channel::Music), 64);
}

TEST_F(AudioServiceTest, DefaultsWithNothingStored) {
    ASSERT_TRUE(AudioService::Start(true));
    // Adding 50 before the integer division rounds to the nearest step instead of down, the same
    // conversion that the stored volumes go through.
    const int expected = (eng::audio::kDefaultVolume * 128 + 50) / 100;
    EXPECT_EQ(AudioService::volumes().music, expected);
    EXPECT_EQ(AudioService::volumes().effects, expected);
}

TEST_F(AudioServiceTest, CopiesOfOneEffectAreCappedOthersStillPlay) {
    ASSERT_TRUE(AudioService::Start(true));
    // Asks for two more copies than may sound together, so exactly two requests must be turned
    // away.
    for (int i = 0; i < eng::audio::kMaxCopies + 2; ++i) eng::audio::Play(kLong);
    EXPECT_EQ(AudioService::playing(kLong), eng::audio::kMaxCopies);
    EXPECT_EQ(AudioService::stats().effectsCapped, 2);
    EXPECT_EQ(AudioService::stats().byName.at(kLong), eng::audio::kMaxCopies + 2) << "every request is counted";
    // Each copy at its own pitch, so repeats do not sound the same.
    std::vector<float> pitches = AudioService::pitchesPlaying(kLong);
    // Both lists are sorted because the order in which copies take their pitches is not part of
    // the check. Equality also means that no step is used twice and that there are as many steps
    // as allowed copies.
    std::sort(pitches.begin(), pitches.end());
    std::vector<float> steps(eng::audio::kPitchSteps.begin(), eng::audio::kPitchSteps.end());
    std::sort(steps.begin(), steps.end());
    EXPECT_EQ(pitches, steps);
    // Another effect is not held back by the first one's cap.
    eng::audio::Play("Audio/Deaths/Grunt");
    EXPECT_EQ(AudioService::playing("Audio/Deaths/Grunt"), 1);
    // Started counts what really sounds: the full set of copies plus the one grunt. The next
    // counter also includes the two requests over the cap, which makes it two higher.
    EXPECT_EQ(AudioService::stats().effectsStarted, eng::audio::kMaxCopies + 1);
    EXPECT_EQ(AudioService::stats().effectsPlayed, eng::audio::kMaxCopies + 3) << "asked for, over the cap or not";
}

TEST(AudioResample, PitchChangesTheLengthAndInterpolates) {
    // A stereo ramp: left counts up, right counts down.
    std::vector<int16_t> in;
    // The samples are interleaved, so frame i has its left value at index 2 * i and its right
    // value at 2 * i + 1. The opposite slopes would reveal swapped or mixed channels.
    for (int i = 0; i < 100; ++i) {
        in.push_back(int16_t(i * 100));
        in.push_back(int16_t(-i * 100));
    }
    const auto same = eng::audio::Resample(in.data(), 100, 2, 1.f);
    EXPECT_EQ(same, in);
    // At twice the pitch 100 frames become 50, and with two channels that is 100 samples. Index 2
    // is the left value of output frame 1, read from source frame 2, which holds 200.
    const auto higher = eng::audio::Resample(in.data(), 100, 2, 2.f);
    ASSERT_EQ(higher.size(), 100u);  // half the frames
    EXPECT_EQ(higher[2], 200);       // frame 1 is frame 2 of the source
    EXPECT_EQ(higher[3], -200);
    // Output frame 1 now falls at source position 0.5, between the left values 0 and 100, so it
    // must be 50. Taking the nearest frame would give 0 or 100.
    const auto lower = eng::audio::Resample(in.data(), 100, 2, 0.5f);
    ASSERT_EQ(lower.size(), 400u);  // twice the frames
    EXPECT_EQ(lower[2], 50);        // halfway between frames 0 and 1
    EXPECT_EQ(lower[3], -50);
    // No input frames and a pitch of 0, for which no finite length exists, both give an empty
    // result.
    EXPECT_TRUE(eng::audio::Resample(in.data(), 0, 2, 1.f).empty());
    EXPECT_TRUE(eng::audio::Resample(in.data(), 100, 2, 0.f).empty());
}

TEST_F(AudioServiceTest, GameEffectsWaitThroughAFreezeInterfaceSoundsDoNot) {
    ASSERT_TRUE(AudioService::Start(true));
    eng::audio::Play(kLong);
    // The token identifies this freeze and is needed to release it below.
    eng::GameSpeed::Token t = eng::GameSpeed::Freeze("pause");
    // The effect that is already playing is paused by the next Update, not by the freeze itself.
    AudioService::Update(0.016f);
    EXPECT_EQ(AudioService::pausedEffects(), 1);
    eng::audio::Play("Audio/Deaths/Grunt");  // asked for during the freeze: it waits too
    eng::audio::Play(wg::sound::kVictory);   // the interface keeps playing
    // No Update has run since the grunt was requested, so Play itself must have started it paused.
    EXPECT_EQ(AudioService::pausedEffects(), 2);
    EXPECT_EQ(AudioService::playing(wg::sound::kVictory), 1);
    eng::GameSpeed::Release(t);
    AudioService::Update(0.016f);
    EXPECT_EQ(AudioService::pausedEffects(), 0);
    // Held copies still count as playing, so the freeze delayed them and did not drop them.
    EXPECT_EQ(AudioService::playing(kLong), 1);
    EXPECT_EQ(AudioService::playing("Audio/Deaths/Grunt"), 1);
}

TEST_F(AudioServiceTest, MusicCrossfadesAndDucks) {
    ASSERT_TRUE(AudioService::Start(true));
    eng::audio::Play(wg::sound::kMenuMusic);  // music goes through the same hook
    EXPECT_EQ(AudioService::currentMusic(), wg::sound::kMenuMusic);
    // The level is read before any Update, so it shows where the fade begins.
    EXPECT_FLOAT_EQ(AudioService::musicLevel(), 0.f) << "a track fades in";
    Run(eng::audio::kCrossfadeSeconds + 0.1f);
    EXPECT_FLOAT_EQ(AudioService::musicLevel(), 1.f);
    // Asking for the current track must not restart it. The list of tracks would grow to two if it
    // did.
    eng::audio::Play(wg::sound::kMenuMusic);  // the same track again: it keeps playing
    EXPECT_EQ(AudioService::stats().tracks.size(), 1u);

    const std::string battle = wg::sound::BattleMusic(1);
    eng::audio::Play(battle);
    Run(eng::audio::kCrossfadeSeconds / 2);
    EXPECT_EQ(AudioService::currentMusic(), battle);
    // The tolerance leaves room for Run's steps of 0.05 s, which need not land exactly on the
    // middle of the fade.
    EXPECT_NEAR(AudioService::musicLevel(), 0.5f, 0.06f);
    EXPECT_GT(AudioService::channelVolume(Channel::Music), 0);
    Run(eng::audio::kCrossfadeSeconds);
    EXPECT_FLOAT_EQ(AudioService::musicLevel(), 1.f);

    // Ducks are held by name, and the music rises again only when no name holds it. Two holders
    // lower it to the same level as one, so the effect does not add up.
    eng::audio::Duck("result", true);
    eng::audio::Duck("pause", true);
    Run(eng::audio::kDuckSeconds + 0.1f);
    EXPECT_NEAR(AudioService::musicLevel(), eng::audio::kDuckLevel, 1e-4);
    eng::audio::Duck("result", false);
    Run(eng::audio::kDuckSeconds + 0.1f);
    EXPECT_NEAR(AudioService::musicLevel(), eng::audio::kDuckLevel, 1e-4) << "the pause still holds it down";
    eng::audio::Duck("pause", false);
    Run(eng::audio::kDuckSeconds + 0.1f);
    EXPECT_FLOAT_EQ(AudioService::musicLevel(), 1.f);

    // Tracks are listed in the order they started. The repeated request for the menu music left no
    // entry, which is why the summary counts two starts and not three.
    EXPECT_EQ(AudioService::stats().tracks, (std::vector<std::string>{wg::sound::kMenuMusic, battle}));
    const eng::Json s = AudioService::Summary();
    EXPECT_EQ(s["music_started"], 2);
    EXPECT_EQ(s["driver"], "dummy");
}

// The inner block ends the host's life before the last checks, because its destruction is what
// stops the service.
TEST_F(AudioServiceTest, TheHostStartsTheServiceAndAWindowWithoutFocusLowersTheMusic) {
    eng::AppConfig config;
    config.headless = true;
    config.width = 64;
    config.height = 64;
    {
        eng::AppHost host(config);
        ASSERT_TRUE(host.Ok());
        ASSERT_TRUE(AudioService::running());
        eng::audio::Play(wg::sound::kMenuMusic);
        Run(eng::audio::kCrossfadeSeconds + 0.1f);
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        // The event goes straight to the handler instead of through SDL's queue, and Run moves the
        // fade without drawing a frame. The host is headless, yet the loss of focus still reaches
        // the music.
        host.HandleEvent(e);
        Run(eng::audio::kDuckSeconds + 0.1f);
        EXPECT_NEAR(AudioService::musicLevel(), eng::audio::kDuckLevel, 1e-4);
        e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        host.HandleEvent(e);
        Run(eng::audio::kDuckSeconds + 0.1f);
        EXPECT_FLOAT_EQ(AudioService::musicLevel(), 1.f);
    }
    EXPECT_FALSE(AudioService::running()) << "the host stops it with SDL";
    // The hook is emptied along with the service, so a later request from the game has nothing
    // stale to call.
    EXPECT_FALSE(eng::audio::request);
}

// Separates two counts: errors are logged once per name, while missing plays are counted at each
// request.
TEST_F(AudioServiceTest, MissingSoundIsReportedOnceAndPlaysNothing) {
    std::vector<std::string> errors;
    auto old = eng::Console::SetSink([&](eng::LogLevel level, std::string_view m) {
        if (level == eng::LogLevel::Error) errors.emplace_back(m);
    });
    ASSERT_TRUE(AudioService::Start(true));
    // The missing name is logged here, so the two plays of it below stay silent in the log. The
    // only new line comes from the path outside the folder, which makes two errors in all.
    AudioService::Preload({"Audio/Nothing/Here", wg::sound::kHitNormal});  // the start's preload finds it missing
    EXPECT_EQ(errors.size(), 1u);
    eng::audio::Play("Audio/Nothing/Here");
    eng::audio::Play("Audio/Nothing/Here");
    eng::audio::Play("../outside");
    eng::Console::SetSink(old);
    // Only the three plays count as missing; the failed preload does not add to the number.
    EXPECT_EQ(AudioService::stats().effectsMissing, 3);
    EXPECT_EQ(AudioService::stats().effectsPlayed, 0);
    ASSERT_EQ(errors.size(), 2u) << "once per name";
    EXPECT_NE(errors[0].find("Audio/Nothing/Here"), std::string::npos);
}

TEST_F(AudioServiceTest, NoDeviceRunsSilentlyWithOneLine) {
    // Replaces the working driver that SetUp chose, and must come before Start.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::vector<std::string> lines;
    auto old = eng::Console::SetSink([&](eng::LogLevel, std::string_view m) { lines.emplace_back(m); });
    EXPECT_FALSE(AudioService::Start(true)) << "a driver the caller names is used, even headless";
    // Calls to Play and Update stay allowed after a failed start. They must have no effect on the
    // counters and add no log line, so game code needs no check of its own.
    eng::audio::Play(kLong);
    eng::audio::Play(wg::sound::kMenuMusic);
    AudioService::Update(0.1f);
    eng::Console::SetSink(old);
    EXPECT_FALSE(AudioService::running());
    EXPECT_FALSE(eng::audio::request) << "nothing is left to call";
    EXPECT_EQ(AudioService::stats().effectsPlayed, 0);
    EXPECT_TRUE(AudioService::stats().tracks.empty());
    // The sink collects every level, so this single line is all that the failed start and the
    // calls after it may log.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("without sound"), std::string::npos) << lines[0];
}

// The folder decides the channel, and it must match as a whole: Audio/UIX is not inside Audio/UI,
// and Music/Menu lacks the leading Audio. Whatever matches neither music nor interface falls to
// the effects.
TEST(AudioChannels, ThePathSaysWhereASoundPlays) {
    const std::pair<const char*, Channel> cases[] = {
        {"Audio/Music/Menu", Channel::Music},
        {"Audio/UI/Click", Channel::Interface},
        {"Audio/Hits/Normal", Channel::Effects},
        {"Audio/UIX", Channel::Effects},
        {"Music/Menu", Channel::Effects},
    };
    for (const auto& [name, want] : cases) EXPECT_EQ(eng::audio::ChannelOf(name), want) << name;
}

TEST_F(AudioServiceTest, EverySoundTheGameNamesLoads) {
    ASSERT_TRUE(AudioService::Start(true));
    const std::vector<std::string> all = wg::sound::AllSounds();
    EXPECT_GE(all.size(), 40u);
    for (const std::string& name : all) {
        // Looking up the file names the culprit when one is absent. Playing it as well covers the
        // service's own loading, checked by the missing count after the loop.
        EXPECT_TRUE(eng::Resources::FindFile(name, {".ogg"})) << name;
        eng::audio::Play(name);
    }
    EXPECT_EQ(AudioService::stats().effectsMissing, 0);
    // The whole folder stays small: short loops, mono, a modest bitrate.
    std::uintmax_t bytes = 0;
    // The walk also yields the folders themselves, so only regular files are added up.
    for (const auto& f : std::filesystem::recursive_directory_iterator(eng::Application::ResourcesPath() + "/Audio"))
        if (f.is_regular_file()) bytes += f.file_size();
    // 3 shifted left by 20 is 3 MiB, or 3145728 bytes.
    EXPECT_LT(bytes, 3u << 20);
}

} // namespace
