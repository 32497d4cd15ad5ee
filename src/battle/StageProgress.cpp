/*
 * Derives the stage to play from the length of the star lists. Choose takes the stored choice,
 * limits it to the frontier that Frontier computes from Cleared, and lets ExistingAtOrBelow step
 * down to a group the wave table holds. AddStar lengthens a list by one entry and so moves that
 * difficulty's frontier up by one.
 */
#include "battle/StageProgress.h"

namespace wg {

namespace {
const std::optional<std::vector<std::uint32_t>>* ListOf(const Server::UserStage* s, int difficulty) {
    if (!s) return nullptr;
    switch (difficulty) {
        case 1: return &s->normalStageStars;
        case 2: return &s->eliteStageStars;
        case 3: return &s->epicStageStars;
        default: return nullptr;
    }
}
} // namespace

int StageProgress::ExistingAtOrBelow(int id, int low, const WaveTable& waves) {
    for (; id >= low; --id)
        if (waves.get(id)) return id;
    return 0;
}

// A missing record, an unknown difficulty and a list never created all count as 0.
int StageProgress::Cleared(const Server::UserStage* stage, int difficulty) {
    const auto* list = ListOf(stage, difficulty);
    return list && *list ? static_cast<int>((*list)->size()) : 0;
}

int StageProgress::Frontier(const Server::UserStage* stage, int difficulty) {
    switch (difficulty) {
        case 1:
        case 2: return Cleared(stage, difficulty) + 1;
        // Three cleared Epic stages give 3 + 42 = 45.
        case 3: return Cleared(stage, difficulty) + kEpicFirstGroup;
        default: return 0;
    }
}

void StageProgress::AddStar(Server::UserStage& stage, int difficulty) {
    std::optional<std::vector<std::uint32_t>>* list = difficulty == 1   ? &stage.normalStageStars
                                                      : difficulty == 2 ? &stage.eliteStageStars
                                                      : difficulty == 3 ? &stage.epicStageStars
                                                                        : nullptr;
    if (!list) return;
    // The list is optional and is created with its first star.
    if (!*list) list->emplace();
    (*list)->push_back(1);
}

StageChoice StageProgress::Choose(int storedStage, int storedDifficulty, const Server::UserStage* stage,
                                  const WaveTable& waves) {
    const int d = storedDifficulty == 2 || storedDifficulty == 3 ? storedDifficulty : 1;
    int s = storedStage;
    const int frontier = Frontier(stage, d);
    if (s <= 0 || s > frontier) s = frontier;
    const int low = d == 3 ? kEpicFirstGroup : 1;
    // With 10 Normal stages cleared and no group 11, the frontier 11 steps down to 10.
    if (int id = ExistingAtOrBelow(s, low, waves)) return {id, d};
    // Recurses once at most, since the second call has difficulty 1 and ends below.
    if (d != 1) return Choose(0, 1, stage, waves);
    return {0, 1};
}

} // namespace wg
