#pragma once
// The runtime wrapper of one owned hero: it refers to the hero's record in the live account (the
// same object, not a copy), so a change made through either is saved with the account. The hero
// operations (experience, equipment, quality and power) build on this.
#include "account/SaveData.h"

namespace wg {

class Hero {
public:
    explicit Hero(Common::Hero& data) : HeroData(&data) {}
    Common::Hero* HeroData;
};

} // namespace wg
