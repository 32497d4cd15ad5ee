#pragma once
// A stage played on the sandbox field: the sandbox's hero (under automatic control) on the
// battlefield of the stage's chapter, with the enemy spawner releasing the stage's waves from both
// sides and the edge warner watching. The run ends two seconds after the stage is decided: cleared
// (the chapter's next stage would follow), won (it was the chapter's last), or lost (the hero
// fell); or when its frames are over. The summary's "battles" entry reports what happened.
#include "engine/serial/Json.h"

namespace wg {

struct StageRunSetup {
    int stage = 0;       // wave group id; 0: no stage run
    int difficulty = 1;  // 1 Normal, 2 Elite, 3 Epic
};

// Difficulty by name ("normal", "elite", "epic") or number; 0 when unknown.
int ParseDifficulty(const std::string& text);

// Builds the battlefield and starts the spawner in the active scene; call after the sandbox's
// hero has joined the field. False after one error line when the stage does not exist.
bool BeginStageRun(const StageRunSetup& setup);

// {"stage", "difficulty", "result", "game_seconds", "kills", "stages_cleared", "waves_spawned",
//  "enemies_spawned", "enemies_skipped", "substitutions", "warnings": {"left", "right",
//  "first_frame"}} or an empty array when no stage ran.
eng::Json StageRunSummary();

} // namespace wg
