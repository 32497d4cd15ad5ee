/*
 * Fills one reel item with its icon, name and count, skipping the parts the template does not
 * have.
 */
#include "ui/UIPowerUp.h"

#include "engine/core/Fields.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

namespace wg {

// The wheel passes an empty name and a count of 0, which leaves the icon alone in view.
void UIPowerUp::Init(PowerUpType type, const std::string& name, int count) {
    powerType = type;
    if (eng::Image* img = powerImage.Get()) img->SetSprite(IconPath(type));
    if (eng::Label* l = powerName.Get()) l->SetText(name);
    if (eng::Label* l = powerCount.Get()) {
        l->SetText(std::to_string(count));
        l->SetEnabled(count > 1);
    }
}

void UIPowerUp::Fields(eng::FieldVisitor& v) {
    v.Field("powerImage", powerImage);
    v.Field("powerName", powerName);
    v.Field("powerCount", powerCount);
}

} // namespace wg
