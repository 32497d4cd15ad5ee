/*
 * Looks up a localization key and writes the result into the label on the same object.
 */
#include "ui/LocalizedLabel.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"
#include "runtime/LocalizationManager.h"

namespace wg {

void LocalizedLabel::Refresh() {
    // Without a key the label is left alone, so words set by code are not overwritten.
    if (key.empty()) return;
    if (eng::Label* l = gameObject().GetComponent<eng::Label>()) l->SetText(LocalizationManager::Instance().GetString(key));
}

void LocalizedLabel::Fields(eng::FieldVisitor& v) { 
    v.Field("key", key);
    v.Field("byCode", byCode);
}

} // namespace wg
