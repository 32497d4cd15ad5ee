#pragma once
// Gives the Label on the same object the text of a localization key in the current language, so
// a template's fixed words (titles, button captions) follow the player's language choice. A label
// whose words the screen's code fills in carries one with `byCode` set and no key: the mark tells
// the template check that its words come from the language files through the code.
#include <string>

#include "engine/core/Component.h"

namespace wg {

class LocalizedLabel : public eng::Component {
public:
    std::string key;
    bool byCode = false;

    // Sets the text again, after a change of language.
    void Refresh();

    void Awake() override { Refresh(); }
    void Fields(eng::FieldVisitor& v) override;
};

} // namespace wg
