/*
 * Fills the trophy popup from one gear record and turns its numbers into text. Init compares the
 * account's coins and the hero's level with the record, colours the two requirement labels, sets
 * the state of OK and lets Description build the stat text from a fixed table. A caller that wants
 * another account must set `account` before Init. Cancel, Back and being hidden all lead to Close,
 * which destroys the popup and acts only once.
 */
#include "ui/UIEquipInformation.h"

#include <algorithm>
#include <vector>

#include "account/Account.h"
#include "battle/GameMaster.h"
#include "battle/TextFormat.h"
#include "data/GearData.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "runtime/LocalizationManager.h"

namespace wg {

namespace {

// For a stat called Armor and a number text of 5, Plain gives "Armor +5" and Percent "Armor +5%".
// ValueFirst gives "5Armor": it adds neither plus nor space, so any gap has to come from the
// localized string.
enum class Form { Plain, Percent, ValueFirst };

struct StatLine {
    RoleAttribute attr;  // None: the record's own SkillLevel field
    const char* key;
    Form form;
};

// The order and the look of the stat lines of an item.
const std::vector<StatLine>& StatLines() {
    using A = RoleAttribute;
    // Built on the first call and kept. The order of the rows is the order on screen, so moving a
    // row moves its line in the popup.
    static const std::vector<StatLine> lines = {
        {A::Strength, "KEY.968", Form::Plain},           {A::Intelligence, "KEY.970", Form::Plain},
        {A::Agility, "KEY.2380", Form::Plain},           {A::AttackDamage, "KEY.2363", Form::Plain},
        {A::AbilityPower, "KEY.2364", Form::Plain},      {A::Armor, "KEY.2365", Form::Plain},
        {A::ArmorPenetration, "KEY.2372", Form::Plain},  {A::ManaCostReduction, "KEY.2374", Form::Plain},
        {A::Critical, "KEY.2367", Form::Plain},          {A::Dodge, "KEY.2371", Form::Plain},
        {A::Heal, "KEY.2375", Form::Percent},            {A::HitRate, "KEY.4130", Form::Plain},
        {A::HP, "KEY.2362", Form::Plain},                {A::HPSupply, "KEY.2376", Form::Plain},
        {A::HPRegen, "KEY.2369", Form::Plain},           {A::LifeSteal, "KEY.832", Form::Plain},
        {A::MagicCritical, "KEY.2368", Form::Plain},     {A::STMP, "KEY.6637", Form::Plain},
        {A::SHealHp, "KEY.6638", Form::Percent},         {A::AttackSpeed, "KEY.6639", Form::Percent},
        {A::MPRegen, "KEY.2377", Form::Plain},           {A::MPSupply, "KEY.2370", Form::Plain},
        {A::MagicResistance, "KEY.2366", Form::Plain},   {A::MagicResistIgnore, "KEY.2373", Form::Plain},
        {A::SilenceResistRate, "KEY.4135", Form::ValueFirst}, {A::None, "KEY.4131", Form::Plain},
        {A::Toughness, "KEY.6013", Form::Percent},
    };
    return lines;
}

std::int32_t Coins(const Account& a) {
    if (!a.Data) return 0;
    // Clamped, so a balance beyond 32 bits stops at the limit and does not change sign.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(a.Data->money, INT32_MIN, INT32_MAX));
}

} // namespace

std::string UIEquipInformation::Description(const GearData& gear) {
    std::string out;
    for (const StatLine& s : StatLines()) {
        // The None row does not index the attributes; it takes its value from a separate field of
        // the record.
        const float value = s.attr == RoleAttribute::None ? gear.SkillLevel : gear[s.attr];
        // Written as a negated comparison so that NaN is skipped along with zero and negative
        // values. Such stats leave no line at all.
        if (!(value > 0)) continue;
        const std::string name = LocalizationManager::Instance().GetString(s.key);
        const std::string number = NumberText(value);
        std::string line = s.form == Form::ValueFirst ? number + name
                                                      : name + " +" + number + (s.form == Form::Percent ? "%" : "");
        if (!out.empty()) out += "\r\n";
        out += line;
    }
    // Trimmed of line breaks at both ends (a name may start or end with one).
    const auto first = out.find_first_not_of("\r\n");
    // Covers an item without bonuses as well as text made only of line breaks. Without this
    // return, substr would be given npos as its start and throw.
    if (first == std::string::npos) return {};
    // For "\nArmor +5\r\n" the first kept index is 1 and the last is 8, so 8 - 1 + 1 = 8
    // characters remain: "Armor +5".
    return out.substr(first, out.find_last_not_of("\r\n") - first + 1);
}

std::string UIEquipInformation::PriceText(std::int32_t price) {
    const char sep = LocalizationManager::Instance().CurrentLanguage() == "de-DE" ? '.' : ',';
    const bool negative = price < 0;
    // Widened to 64 bits before the sign is turned, because the lowest 32-bit value has no
    // positive counterpart in 32 bits.
    std::string digits = std::to_string(negative ? -static_cast<std::int64_t>(price) : static_cast<std::int64_t>(price));
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in where the digits still to come are a multiple of three. For 12500
        // that is at i = 2, with 5 - 2 = 3 left, giving "12,500". The `i > 0` test keeps 500 from
        // starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += sep;
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

void UIEquipInformation::Awake() {
    eng::Ref<UIEquipInformation> self(this);
    // One listener serves both buttons; through the Ref it does nothing once the popup is gone.
    auto close = [self] {
        if (UIEquipInformation* p = self.Get()) p->Close();
    };
    if (eng::Button* b = btnCancel.Get()) b->onClick.AddListener(close);
    if (eng::Button* b = btnBack.Get()) b->onClick.AddListener(close);
}

void UIEquipInformation::OnDisable() { Close(); }

void UIEquipInformation::Close() {
    if (closing_) return;
    // Destroying the object can disable it, which calls Close again through OnDisable; the flag
    // ends that second call. It is not lowered afterwards, since the popup is destroyed and not
    // reused.
    closing_ = true;
    eng::World::Destroy(&gameObject());
}

void UIEquipInformation::Init(const GearData& gear, std::shared_ptr<Hero> h, std::int32_t s, bool notEquiped) {
    // Only the address is kept, so the record must outlive the popup.
    gearData = &gear;
    hero = std::move(h);
    slot = s;
    Account& acc = account ? *account : Account::Instance();
    const bool coinsMet = Coins(acc) >= gear.BuyPrice;
    // A missing hero or missing hero data counts as the level not being met, so the label turns
    // red and OK stays unusable.
    const bool levelMet = hero && hero->HeroData && hero->HeroData->level >= gear.LevelRequirement;
    if (eng::Label* p = price.Get()) {
        p->color = coinsMet ? eng::Color{1, 1, 1, 1} : eng::Color{1, 0, 0, 1};
        p->SetText(PriceText(gear.BuyPrice));
    }
    if (eng::Label* l = level.Get()) {
        l->color = levelMet ? eng::Color{0, 1, 0, 1} : eng::Color{1, 0, 0, 1};
        l->SetText(FormatText(LocalizationManager::Instance().GetString("KEY.2542"), {std::to_string(gear.LevelRequirement)}));
    }
    if (eng::Button* ok = btnOk.Get()) {
        // At a price of 500 and level 10, a level 9 hero with 500 coins sees a white price, a red
        // level and an OK that cannot be pressed. Whether OK appears at all depends only on
        // `notEquiped`.
        ok->interactable = coinsMet && levelMet;
        ok->gameObject().SetActive(notEquiped);
    }
    if (eng::Image* i = icon.Get()) {
        i->SetSprite(gear.Icon);
        i->SetMaterial(eng::Material::Find(notEquiped ? "Custom/UI/Grayscale" : "Sprites/Default"));
    }
    // The flag is inverted here because TrophyFrame is asked about an owned item, while
    // `notEquiped` says the opposite.
    if (eng::Image* f = frame.Get()) f->SetSprite(GameMaster::TrophyFrame(gear.Quality, !notEquiped));
    if (eng::Label* n = equipName.Get()) n->SetText(LocalizationManager::Instance().GetString(gear.Name));
    if (eng::Label* st = stats.Get()) st->SetText(Description(gear));
}

void UIEquipInformation::Fields(eng::FieldVisitor& v) {
    v.Field("icon", icon);
    v.Field("frame", frame);
    v.Field("buyButton", buyButton);
    v.Field("equipName", equipName);
    v.Field("level", level);
    v.Field("price", price);
    v.Field("stats", stats);
    v.Field("btnOk", btnOk);
    v.Field("btnCancel", btnCancel);
    v.Field("btnBack", btnBack);
}

} // namespace wg
