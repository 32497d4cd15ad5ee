#pragma once
// The level display of the preparation screen: "Lv. n", the experience bar and "exp/need". A level
// without an experience requirement (or a requirement of 0) shows a full bar and "exp/—".
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Image;
class Label;
} // namespace eng

namespace wg {

class Role;

class HeroLevelExp : public eng::Component {
public:
    std::string LevelTextFormat = "KEY.7829";
    eng::Ref<eng::Label> heroLevelText;
    eng::Ref<eng::Image> expBar;
    eng::Ref<eng::Label> expText;

    void Init(const Role* role);

    // The bar's fill and the experience text for `exp` of `need` (whole percent steps).
    static float Fill(std::int32_t exp, std::int32_t need);
    static std::string ExpText(std::int32_t exp, std::int32_t need);

    void Fields(eng::FieldVisitor& v) override;
};

} // namespace wg
