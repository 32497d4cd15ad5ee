/*
 * Enters the UI component classes in the component registry, each under a string equal to its
 * class name.
 */
#include "engine/ui/UiComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

namespace eng {

void RegisterUiComponents() {
    // Register takes the class as its template argument, which is why the headers of the component
    // classes are included above. A new UI component needs both its include and a line here. The
    // string is the name the registry is given for the class, so renaming the class alone leaves
    // that name as it was.
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<RectTransform>("RectTransform");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<Label>("Label");
    ComponentRegistry::Register<Button>("Button");
    ComponentRegistry::Register<Slider>("Slider");
    ComponentRegistry::Register<Toggle>("Toggle");
    ComponentRegistry::Register<ToggleGroup>("ToggleGroup");
    ComponentRegistry::Register<CanvasGroup>("CanvasGroup");
    ComponentRegistry::Register<VerticalLayoutGroup>("VerticalLayoutGroup");
    ComponentRegistry::Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    ComponentRegistry::Register<GridLayoutGroup>("GridLayoutGroup");
    ComponentRegistry::Register<ContentSizeFitter>("ContentSizeFitter");
    ComponentRegistry::Register<RectMask2D>("RectMask2D");
    ComponentRegistry::Register<ScrollRect>("ScrollRect");
    ComponentRegistry::Register<ParticleEmitter>("ParticleEmitter");
}

} // namespace eng
