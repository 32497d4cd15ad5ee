#pragma once
// The hero's attribute sheet on the preparation screen: two rich-text columns, one line per
// attribute that is not zero, each "label  value" in the screen's colours.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Label;
}

namespace wg {

class Role;

class HeroStats : public eng::Component {
public:
    eng::Ref<eng::Label> statsText;
    eng::Ref<eng::Label> statsText2;

    // Fills both columns from the unit's live attribute set (and its role record's star growth).
    void Init(const Role* role);

    // The first and second column of `role` (what Init writes).
    static std::string FirstColumn(const Role& role);
    static std::string SecondColumn(const Role& role);

    // One line of the sheet: `text` is the label's localization key. Empty when both values are 0.
    // Headline: the value first in white, then the label in yellow, unrounded (with the bonus as
    // "+ n%" when both are positive). Otherwise the label in yellow, then the value rounded to a
    // whole number (halves to even) in white, a bonus as " + n" or " - n" in green; the growth
    // labels ("KEY.2691" to "KEY.2693") come in red with the value unrounded. `percent` writes
    // " %" after the rounded values.
    static std::string cloneText(float val1, float val2, const std::string& text, bool percent, bool headline);

    // Joins lines: empty ones are dropped, every other ends with "\r\n".
    static std::string JoinLines(const std::string* lines, std::size_t count);

    void Fields(eng::FieldVisitor& v) override;
};

} // namespace wg
