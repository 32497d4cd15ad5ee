/*
 * Builds repeatable accounts from one number and finds files by part of their name, so the tests
 * can compare saves without stored samples.
 */
#include "account/AccountFixtures.h"

#include <filesystem>

namespace wgtest {

std::unique_ptr<wg::Server::User> MakeState(std::int64_t k) {
    auto u = wg::Account::NewUser({});
    u->money = 3'000'000'000LL + k * 7;
    u->gem = static_cast<std::int32_t>(k % 100000);
    u->rune = static_cast<std::int32_t>(k % 977);
    // The check values must be computed after the amounts are set, since each one has to match its
    // amount.
    u->moneyCount = wg::Account::CheckValue(u->money);
    u->gemCount = wg::Account::CheckValue(u->gem);
    u->runeCount = wg::Account::CheckValue(u->rune);
    u->vitality->current = k % 60;
    u->vitality->lastChange = 1'700'000'000'000LL + k;
    u->heroes->clear();
    const std::int32_t tids[] = {46, 33, 35, 100050};
    for (int h = 0; h < 4; ++h) {
        auto hero = std::make_unique<wg::Common::Hero>();
        hero->tid = tids[h];
        // The remainders keep values in range for any k of 0 or more. For k = 3 the four heroes
        // get ranks 4 to 7 and levels 10 to 13.
        hero->rank = 1 + static_cast<std::int32_t>((k + h) % 12);
        hero->level = 1 + static_cast<std::int32_t>((k * 3 + h) % 90);
        hero->stars = 1 + h;
        hero->exp = static_cast<std::int32_t>(k % 1000);
        for (int s = 0; s < 6; ++s) hero->items->push_back({s, 5000 + h * 10 + s, 0});
        hero->customAttr.push_back({h, static_cast<std::int32_t>(k % 50)});
        u->heroes->push_back(std::move(hero));
    }
    u->userStage->normalStageStars->assign(43, 1u);
    u->userStage->eliteStageStars->assign(43, 1u);
    u->userStage->epicStageStars->assign(43, 1u);
    return u;
}

std::vector<std::string> FilesWith(const std::string& dir, const std::string& part) {
    std::vector<std::string> out;
    // The directory is not searched recursively, and the order of the result is unspecified, so
    // callers should not rely on it.
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().find(part) != std::string::npos) out.push_back(e.path().string());
    return out;
}

} // namespace wgtest
