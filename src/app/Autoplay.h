#pragma once
// Autoplay: the game plays itself from boot, as a player would who always fights the next stage.
// On the preparation screen it closes the patch notes, selects the next unplayed Normal stage (or
// the --stage of the first battle) and presses start, confirming the bread purchase when bread is
// short; the controlled hero fights under automatic control; when the result screen shows it
// notes the battle and takes the screen's exit, which credits the loot. It stops the game after
// the requested number of battles.
//
// The summary's "battles" lists each battle (stage, difficulty, result, game seconds, kills,
// stages cleared, rewards, and the pooled and scene objects left after its exit); "account" the
// account at the end; wall-clock figures are under keys that start with "wall".
#include "engine/serial/Json.h"

namespace wg {

class GameMaster;

struct AutoplaySetup {
    int battles = 0;     // 0: until the frames run out
    int stage = 0;       // the first battle's stage; 0: the next unplayed one
    int difficulty = 1;
};

// Arms autoplay: the main scene attaches it to its battle master when it is built.
void EnableAutoplay(const AutoplaySetup& setup);
bool AutoplayEnabled();

eng::Json AutoplayBattles();
// Gold spent on upgrades between the battles.
std::int64_t AutoplayGoldSpent();
// The live account as the summary reports it (null before the account is loaded).
eng::Json AccountSummary();
eng::Json AutoplayWallFigures();

} // namespace wg
