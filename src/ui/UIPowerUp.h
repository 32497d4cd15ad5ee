#pragma once
// One item on a reel of the power wheel: the power-up's icon ("UI/PowerUp/Btn_Camp" + the
// power-up's number), a name and a count shown only when above 1.
#include <string>

#include "data/Enums.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Image;
class Label;
} // namespace eng

namespace wg {

class UIPowerUp : public eng::Component {
public:
    static constexpr const char* kIconPrefix = "UI/PowerUp/Btn_Camp";

    eng::Ref<eng::Image> powerImage;
    eng::Ref<eng::Label> powerName;
    eng::Ref<eng::Label> powerCount;
    PowerUpType powerType = PowerUpType::HP;

    static std::string IconPath(PowerUpType p) { return kIconPrefix + std::to_string(static_cast<int>(p)); }

    void Init(PowerUpType type, const std::string& name, int count);
    void Fields(eng::FieldVisitor& v) override;
};

} // namespace wg
