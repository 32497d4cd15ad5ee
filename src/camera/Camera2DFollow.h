#pragma once
// Camera2DFollow: the main camera's sideways follow of the controlled hero. It moves its own object
// (the camera) toward the target with a critically damped smoothing step, adds a look-ahead in the
// direction the target moves, keeps or clamps the height, and eases the main camera's
// orthographic size toward camSize. Four framings are switched by the game's phases:
//
//   mode                  camSize  damping  lookAhead  returnSpeed  moveThreshold  height
//   SetMenuMode           1.5      0.1      0          0            0.05           fixed; jumps to y 0.4, z -10
//   SetWaitingMode        3.5      0.1      0          0            0.05           follows within [minY, maxY]
//   SetFatalityMode(v)    1        0.01     0          0            0              follows; target = v
//   SetBattleMode soft    3.79     1        5          5            0.03           follows
//   SetBattleMode medium  3.79     0.5      2.5        10           0              follows
//   SetBattleMode hard    3.79     0        0          20           0              follows (lands at once)
//
// The battle feel is the stored preference "CameraMode" (0 soft, 1 medium, 2 hard; default 1),
// read when the component starts; a change applies at the next switch into battle mode.
#include <cstdint>
#include <functional>

#include "data/Enums.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {
class GameObject;
}

namespace wg {

class Camera2DFollow : public eng::Component {
public:
    static constexpr const char* kCameraModeKey = "CameraMode";
    static constexpr float kNoStaticPosition = -1000.f;  // staticPosition.z meaning "none"
    static constexpr float kSearchInterval = 0.5f;       // seconds between target searches
    static constexpr float kSizeEasing = 0.8f;           // per second, for the orthographic size
    static constexpr float kSizeSnap = 0.01f;

    eng::Ref<eng::GameObject> target;
    float damping = 1;
    float lookAheadFactor = 3;
    float lookAheadReturnSpeed = 0.5f;
    float lookAheadMoveThreshold = 0.1f;
    float yPosRestriction = -1;  // kept for scenes; the follow does not use it
    bool staticY = true;
    float maxY = 1.34f, minY = -1.34f;
    float camSize = 1;
    eng::Vec3 staticPosition{0, 0, kNoStaticPosition};

    float offsetZ = 0;
    eng::Vec3 lastTargetPosition{};
    eng::Vec3 currentVelocity{};
    eng::Vec3 lookAheadPos{};
    CameraBattleMode battleModeType = CameraBattleMode::medium;
    float nextTimeToSearch = 0;

    // Finds the controlled hero when the follow has no target (set by the battle master; empty
    // means there is nothing to search for).
    static inline std::function<eng::GameObject*()> findHero;

    void SetMenuMode();
    void SetWaitingMode();
    void SetFatalityMode(eng::GameObject* victim);
    void SetBattleMode();

    // The options screen's arrows: +1 cycles soft -> medium -> hard -> soft, -1 the other way; the
    // new feel is stored at once.
    void StepBattleMode(int direction);

    void Start() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void Framing(float size, float damp, float lookAhead, float returnSpeed, float threshold);
    void Follow(float dt);
    void EaseCameraSize(float dt);
};

} // namespace wg
