#pragma once
// The boot component of the loading scene. It starts the runtime in a fixed order while the
// progress bar and its text move: graphics quality, localization, the version label, the patch
// notes when due, the preload of the configuration tables, then the account, the wave plans and
// the asynchronous load of the main scene.
//
// A table that cannot be loaded, or wave plans that cannot be built, stop the boot: the loading
// screen and the log name what is wrong, and a headless run exits with an error.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Slider;
class Label;
} // namespace eng

namespace wg {

class InitGameData : public eng::Component {
public:
    eng::Ref<eng::Slider> progress;
    eng::Ref<eng::Label> progressValue;
    eng::Ref<eng::Label> version;
    int resCount = 12;
    std::vector<std::pair<float, std::string>> loadingProgressText = {
        {0.f, "KEY.Loading0010"}, {30.f, "KEY.Loading0050"}, {70.f, "KEY.Loading0060"}};

    // Builds the wave plans after the account; returns an error text when the tables do not make
    // a playable game. Filled in by the wave compiler; until then there is nothing to build.
    static inline std::function<std::optional<std::string>()> loadWaves;

    void Start() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

    void setProgressValue(float value);
    void setProgressText(const std::string& text);
    bool LoadWaves();
    eng::Routine LoadScene();

    // What stopped the boot, if anything.
    const std::optional<std::string>& BootError() const { return bootError_; }

private:
    void Stop(const std::string& message);
    std::optional<std::string> bootError_;
};

// Exit code of a headless run whose boot stopped on a data error.
inline constexpr int kBootFailedExitCode = 3;

} // namespace wg
