/*
 * Makes the power wheel, power-up and popup text known to the component registry by name.
 */
#include "ui/BattleUiComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "ui/UIPopupText.h"
#include "ui/UIPowerUp.h"
#include "ui/UIPowerWheel.h"

namespace wg {

void RegisterBattleUiComponents() {
    using eng::ComponentRegistry;
    using eng::MethodArg;
    ComponentRegistry::Register<UIPowerWheel>("UIPowerWheel");
    ComponentRegistry::Register<UIPowerUp>("UIPowerUp");
    ComponentRegistry::Register<UIPopupText>("UIPopupText");
    // The argument is a variant: one holding the int 2 calls ChoosePowerUp(2), one holding another
    // type calls ChoosePowerUp(0).
    ComponentRegistry::Method<UIPowerWheel>("UIPowerWheel", "ChoosePowerUp", [](UIPowerWheel& w, const MethodArg& a) {
        // A call without a whole number is no reel.
        w.ChoosePowerUp(std::holds_alternative<int>(a) ? std::get<int>(a) : 0);
    });
}

} // namespace wg
