/*
 * Makes the UI components known to the engine's registry under string names. Three types are
 * registered directly, and the rest through the Register function of each screen or group, so a
 * new screen adds its own function and one call here.
 */
#include "ui/UiScreens.h"

#include "engine/core/ComponentRegistry.h"
#include "ui/BattleHud.h"
#include "ui/UIChapterSelector.h"
#include "ui/LocalizedLabel.h"
#include "ui/ToggleOffCheckmark.h"
#include "ui/UIBattleResult.h"
#include "ui/UIPatchNotes.h"
#include "ui/UIPause.h"
#include "ui/UIPrepare.h"
#include "ui/RewardedAdButton.h"
#include "ui/RewardEffect.h"
#include "ui/UINextStage.h"
#include "ui/UIEquip.h"
#include "ui/UICurrency.h"
#include "ui/UIStore.h"
#include "ui/UIDialog.h"
#include "ui/UIBindings.h"
#include "ui/UIComfort.h"
#include "ui/UIOptions.h"
#include "ui/UIToolTip.h"

namespace wg {

void RegisterUiScreens() {
    using eng::ComponentRegistry;
    using eng::MethodArg;
    ComponentRegistry::Register<UIPatchNotes>("UIPatchNotes");
    ComponentRegistry::Register<ToggleOffCheckmark>("ToggleOffCheckmark");
    ComponentRegistry::Register<LocalizedLabel>("LocalizedLabel");
    // The name must match the one UIPatchNotes is registered under above. The lambda drops the
    // argument because Close takes none.
    ComponentRegistry::Method<UIPatchNotes>("UIPatchNotes", "Close", [](UIPatchNotes& p, const MethodArg&) { p.Close(); });
    RegisterBattleHud();
    RegisterPrepareScreen();
    RegisterResultScreen();
    RegisterAdComponents();
    RegisterPauseScreen();
    RegisterChapterSelector();
    RegisterNextStage();
    RegisterRewardEffects();
    RegisterHeroScreens();
    RegisterToolTips();
    RegisterDialog();
    RegisterCurrencyBar();
    RegisterOptions();
    RegisterStoreScreens();
    RegisterComfort();
    RegisterBindings();
}

} // namespace wg
