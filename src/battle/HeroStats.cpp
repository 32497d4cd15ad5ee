/*
 * Builds the two text columns of a hero's attributes and puts them on two labels. Init hands the
 * role to FirstColumn and SecondColumn, which read its attributes, turn each figure into a line
 * with cloneText and glue the lines with JoinLines. cloneText gives an empty string for a zero
 * figure and JoinLines drops empty strings, so the columns need no zero test of their own. Nothing
 * is kept between calls: a later change of the role shows after another Init.
 */
#include "battle/HeroStats.h"

#include <cmath>
#include <vector>

#include "battle/TextFormat.h"
#include "combat/Role.h"
#include "engine/core/Fields.h"
#include "engine/ui/Label.h"
#include "runtime/LocalizationManager.h"

namespace wg {

namespace {

std::string Rounded(float v) {
    // A whole number, so the double's text is exact; -0 comes out as "0".
    return NumberText(RoundHalfEven(static_cast<double>(v)));
}

bool IsGrowthKey(const std::string& key) { return key == "KEY.2691" || key == "KEY.2692" || key == "KEY.2693"; }

// Star growth shown on the sheet: the role's growth per star times the stars, to one decimal.
float Growth(const Role& role, RoleAttribute attr) {
    const float perStar = role.Data[RoleAttributes::GetPSNameField(ToIndex(attr), 1)];
    // The product is rounded half to even: 1.25 per star at 3 stars is 3.75, which becomes 3.8.
    // Returned as a float, it is later printed by NumberText(float) as "3.8", without the extra
    // digits it would show if widened to double.
    return static_cast<float>(RoundHalfEven(static_cast<double>(perStar) * role.Hero.stars, 1));
}

} // namespace

std::string HeroStats::cloneText(float val1, float val2, const std::string& text, bool percent, bool headline) {
    // The raw values are tested, so 0.3 still gets a line although it reads "0" once rounded.
    if (val1 == 0 && val2 == 0) return {};
    const std::string L = LocalizationManager::Instance().GetString(text);
    const std::string pct = percent ? " %" : "";
    if (headline) {
        if (val1 > 0 && val2 > 0)
            return FormatText("<color=white>{0}</color><color=yellow>{1}</color> <color=#7CFC00>+ {2}%</color>",
                              {NumberText(val1), L, NumberText(val2)});
        // At least one value is not positive here, so they are shown as one sum: 10 and 0 give 10,
        // 10 and -3 give 7.
        return FormatText("<color=white>{0}</color><color=yellow>{1}</color>", {NumberText(val1 + val2), L});
    }
    // The template supplies the minus sign, so fabs takes it off the number: -2.5 rounds to -2 and
    // reads " - 2".
    if (val2 < 0)
        return FormatText("<color=yellow>{0}</color>  <color=white>{1}</color><color=#7CFC00> - {2}</color>",
                          {L, Rounded(val1), NumberText(std::fabs(RoundHalfEven(static_cast<double>(val2))))});
    if (val2 == 0) {
        // Growth figures carry one decimal, which Rounded would lose: 3.8 would read 4.
        if (IsGrowthKey(text)) {
            // The growth names end in a blank ("Str growth "), which the language files cannot
            // keep (their values are trimmed): without it the figure is glued to the name.
            const std::string name = L.empty() || L.back() == ' ' ? L : L + " ";
            return FormatText("<color=red>{0}</color><color=white>{1}</color>", {name, NumberText(val1)});
        }
        return FormatText("<color=yellow>{0}</color>  <color=white>{1}</color>", {L, Rounded(val1) + pct});
    }
    // The two figures are rounded separately: 12.5 and 3.5 with percent read "12 % + 4 %".
    return FormatText("<color=yellow>{0}</color>  <color=white>{1}</color><color=#7CFC00> + {2}</color>",
                      {L, Rounded(val1) + pct, Rounded(val2) + pct});
}

std::string HeroStats::JoinLines(const std::string* lines, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        if (!lines[i].empty()) out += lines[i] + "\r\n";
    return out;
}

std::string HeroStats::FirstColumn(const Role& role) {
    const RoleAttributes& a = role.Attributes;
    // The array order is the order on the label. The first three keys are those IsGrowthKey knows,
    // which keeps the decimal that Growth left.
    const std::string lines[] = {
        cloneText(Growth(role, RoleAttribute::Intelligence), 0, "KEY.2692", false, false),
        cloneText(Growth(role, RoleAttribute::Agility), 0, "KEY.2693", false, false),
        cloneText(Growth(role, RoleAttribute::Strength), 0, "KEY.2691", false, false),
        cloneText(a.Intelligence(), 0, "KEY.2379", false, false),
        cloneText(a.Agility(), 0, "KEY.2380", false, false),
        cloneText(a.Strength(), 0, "KEY.2378", false, false),
        cloneText(a.HP(), 0, "KEY.2362", false, false),
        cloneText(a.AttackDamage(), 0, "KEY.2363", false, false),
        cloneText(a.AbilityPower(), 0, "KEY.2383", false, false),
    };
    return JoinLines(lines, std::size(lines));
}

std::string HeroStats::SecondColumn(const Role& role) {
    const RoleAttributes& a = role.Attributes;
    struct Entry {
        const char* key;
        float value;
    };
    // Position 0 is the headline; positions 1 to 5 are shown as percentages.
    const Entry listed[] = {
        {"KEY.4135", a.SilenceResistRate()}, {"KEY.2374", a.ManaCostReduction()}, {"KEY.2375", a.Heal()},
        {"KEY.6013", a.Toughness()},         {"KEY.6638", a.SHealHp()},           {"KEY.6639", a.AttackSpeed()},
        {"KEY.2368", a.MagicCritical()},     {"KEY.2369", a.HPSupply()},          {"KEY.2370", a.MPSupply()},
        {"KEY.2371", a.Dodge()},             {"KEY.2372", a.ArmorPenetration()},  {"KEY.2373", a.MagicResistIgnore()},
        {"KEY.2391", a.LifeSteal()},         {"KEY.4133", a.HitRate()},           {"KEY.4134", a.SkillLevel()},
        {"KEY.6637", a.STMP()},
    };
    std::vector<std::string> lines = {
        cloneText(a.Armor(), 0, "KEY.2365", false, false),
        cloneText(a.MagicResistance(), 0, "KEY.2366", false, false),
        cloneText(a.Critical(), 0, "KEY.2367", false, false),
    };
    // The index counts positions in listed, not in lines, so the three lines already there do not
    // shift the formats. Moving an entry changes its format: Heal at position 2 gets " %",
    // MagicCritical at position 6 does not.
    for (std::size_t i = 0; i < std::size(listed); ++i)
        lines.push_back(cloneText(listed[i].value, 0, listed[i].key, i >= 1 && i <= 5, i == 0));
    return JoinLines(lines.data(), lines.size());
}

void HeroStats::Init(const Role* role) {
    // Without a role both labels keep the text they had.
    if (!role) return;
    if (eng::Label* l = statsText.Get()) l->SetText(FirstColumn(*role));
    if (eng::Label* l = statsText2.Get()) l->SetText(SecondColumn(*role));
}

void HeroStats::Fields(eng::FieldVisitor& v) {
    v.Field("statsText", statsText);
    v.Field("statsText2", statsText2);
}

} // namespace wg
