#pragma once
// Stage progress of the account and the choice of the stage to play.
//
// Progress is one star-list entry per cleared stage of each difficulty. The next playable stage of
// a difficulty (its frontier) has wave-group id N + 1 for Normal and Elite and N + 42 for Epic, N
// being the list's entries. Once every stage of a difficulty is cleared the frontier names no
// stage; the choice then falls back to the highest stage that exists below it (the last stage is
// replayed), so a finished game stays playable.
#include "account/SaveData.h"
#include "data/Tables.h"

namespace wg {

struct StageChoice {
    int id = 0;          // wave-group id; 0 when no stage can be played at all
    int difficulty = 1;  // 1 Normal, 2 Elite, 3 Epic
    bool operator==(const StageChoice&) const = default;
};

struct StageProgress {
    static constexpr int kEpicFirstGroup = 42;
    // Cleared stages of a difficulty (0 for an unknown difficulty or no progress).
    static int Cleared(const Server::UserStage* stage, int difficulty);
    // The frontier group id of a difficulty; 0 for a difficulty other than 1, 2 or 3.
    static int Frontier(const Server::UserStage* stage, int difficulty);
    // The highest existing group id in [low, id], or 0 when there is none.
    static int ExistingAtOrBelow(int id, int low, const WaveTable& waves);
    // Appends one star to the difficulty's list.
    static void AddStar(Server::UserStage& stage, int difficulty);
    // The stage the next battle plays, from the stored choice ("SelectedStage",
    // "SelectedDifficulty"): a stored stage of 0, below 0 or beyond the frontier becomes the
    // frontier; a difficulty other than 2 or 3 counts as Normal; a stage that does not exist falls
    // back to the highest existing one below it (within Epic's groups for Epic), and when a
    // difficulty has none at all, to Normal's frontier.
    static StageChoice Choose(int storedStage, int storedDifficulty, const Server::UserStage* stage, const WaveTable& waves);
};

} // namespace wg
