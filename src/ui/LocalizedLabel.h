#pragma once
// Gives the Label on the same object the text of a localization key in the current language, so
// a template's fixed words (titles, button captions) follow the player's language choice.
#include <string>

#include "engine/core/Component.h"

namespace wg {

class LocalizedLabel : public eng::Component {
public:
    std::string key;

    // Sets the text again, after a change of language.
    void Refresh();

    void Awake() override { Refresh(); }
    void Fields(eng::FieldVisitor& v) override;
};

} // namespace wg
