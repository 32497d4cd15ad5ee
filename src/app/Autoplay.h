#pragma once
// Autoplay: the game plays itself from boot, as a player would who always fights the next stage,
// and it does so only through the screen: every action between battles is a tap (a pointer press
// and release through the event system) at the centre of a control that is shown, usable and on
// top, found by its path of object names. It closes the patch notes, answers the tutorial's tips,
// spends the loot (the next trophy whose slot shows its "+", through the slot and its popup's OK;
// the promote button; stars on the star screen; gems for gold in the store when a trophy lacks
// gold and the gems are not needed for the promotion), chooses the stage in the chapter selector
// when the preparation screen offers another chapter than the one it wants (or the --stage of the
// first battle), and taps Fight, confirming the bread purchase in its dialog when bread is short.
// In a battle the hero fights under automatic control; autoplay takes the power wheel's first
// stopped reel, and on the result screen after a first defeat watches the ad that brings the hero
// back, then taps Continue, which credits the loot. It stops the game after the requested number
// of battles, or when a control it cannot do without is not on the screen.
//
// A control that is not there, or that stays hidden, disabled or covered, is never worked around:
// it is listed in "missing_controls" and the action is left until the next battle. "actions"
// counts the taps of each kind of action.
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
// The taps taken, by kind: "patch_notes", "tutorial", "trophy", "promote", "star", "exchange",
// "bread", "stage", "fight", "wheel", "ad", "continue" (every kind present).
eng::Json AutoplayActions();
// The controls looked for and not found on the screen, each once, in the order they were missed.
eng::Json AutoplayMissingControls();
// The live account as the summary reports it (null before the account is loaded).
eng::Json AccountSummary();
eng::Json AutoplayWallFigures();

} // namespace wg
