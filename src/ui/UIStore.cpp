/*
 * Fills the store window from two sources, the fixed exchange offers and the purchase catalogue,
 * and passes the player's clicks on to Store or the purchase service. Awake measures the pack row
 * and wires the buttons once, with slot indexes; each enabling runs Refresh, which writes the
 * texts and rebuilds packIds_. That list links a pack button to its product, so it must keep the
 * order of the slots. Widgets are found by their path in the template, and a text whose label is
 * missing is skipped.
 */
#include "ui/UIStore.h"

#include <algorithm>

#include "battle/Store.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "platform/Purchases.h"
#include "runtime/Debug.h"
#include "runtime/LocalizationManager.h"
#include "runtime/ObjectPoolManager.h"
#include "runtime/Words.h"
#include "ui/UICurrency.h"
#include "ui/UITestPurchase.h"

namespace wg {

namespace {

eng::GameObject* Child(eng::Transform& root, const std::string& path) {
    eng::Transform* t = root.Find(path);
    return t ? &t->gameObject() : nullptr;
}

void SetText(eng::Transform& root, const std::string& path, const std::string& text) {
    if (eng::GameObject* o = Child(root, path))
        if (auto* l = o->GetComponent<eng::Label>()) l->SetText(text);
}

// 5000000 as "5,000,000" (en-US) or "5.000.000" (de-DE).
std::string Thousands(std::int64_t n) {
    // The first group takes the digits left over from threes: 1234567 has 7 digits, so lead is 1
    // and separators go before indexes 1 and 4, giving 1,234,567. With 123456 lead is 0, and the
    // test on i keeps a separator from standing before the first digit.
    const std::string digits = std::to_string(n), separator = Words("KEY.StoreDigitGroup", ",");
    std::string out;
    const std::size_t lead = digits.size() % 3;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i && i % 3 == lead) out += separator;
        out += digits[i];
    }
    return out;
}

std::string Offer(int i) { return "Window/Offers/Offer" + std::to_string(i); }
std::string Pack(int i) { return "Window/Packs/Pack" + std::to_string(i); }

// Counts up to the first gap: a template with Pack0, Pack1 and Pack3 has two slots. Every index
// below the result therefore has an object.
int PackSlots(eng::Transform& root) {
    int n = 0;
    while (Child(root, Pack(n))) ++n;
    return n;
}

} // namespace

UIStore* UIStore::Open() {
    // An instance that is not active in the hierarchy does not count as shown and is passed over.
    for (UIStore* s : eng::World::FindObjectsOfType<UIStore>())
        if (s->gameObject().ActiveInHierarchy()) return s;
    return nullptr;
}

void UIStore::Awake() {
    UICurrency::AddTo(gameObject());
    {
        eng::GameObject* a = Child(transform(), Pack(0));
        eng::GameObject* b = Child(transform(), Pack(1));
        // Measured before Refresh moves the slots. Once a lone pack has been centred, the distance
        // between the first two slots is no longer the template's. With fewer than two slots the
        // default spacing stays.
        if (a && b) packSpacing_ = b->GetComponent<eng::RectTransform>()->anchoredPosition.x - a->GetComponent<eng::RectTransform>()->anchoredPosition.x;
    }
    // The click handlers hold a Ref and look the store up at the click, so a click does nothing
    // once the store is gone. The index is captured by value, giving each button its own slot.
    eng::Ref<UIStore> self(this);
    eng::Transform& root = transform();
    for (int i = 0; i < static_cast<int>(Store::kOffers.size()); ++i)
        if (eng::GameObject* b = Child(root, Offer(i) + "/Buy"))
            if (auto* button = b->GetComponent<eng::Button>())
                button->onClick.AddListener([self, i] {
                    if (UIStore* s = self.Get()) s->BuyOffer(i);
                });
    for (int i = 0, n = PackSlots(root); i < n; ++i)
        if (eng::GameObject* b = Child(root, Pack(i) + "/Buy"))
            if (auto* button = b->GetComponent<eng::Button>())
                button->onClick.AddListener([self, i] {
                    if (UIStore* s = self.Get()) s->BuyPack(i);
                });
    if (eng::GameObject* b = Child(root, "Window/Close"))
        if (auto* button = b->GetComponent<eng::Button>())
            button->onClick.AddListener([self] {
                if (UIStore* s = self.Get()) s->Close();
            });
}

void UIStore::OnEnable() { Refresh(); }

void UIStore::Refresh() {
    eng::Transform& root = transform();
    for (int i = 0; i < static_cast<int>(Store::kOffers.size()); ++i) {
        const ExchangeOffer& o = Store::kOffers[i];
        const char* icon = Store::IsRune(o.id) ? "<sprite name=\"Rune\">" : "<sprite name=\"Icon_Coin\">";
        SetText(root, Offer(i) + "/Amount", std::string(icon) + " " + Thousands(o.amount));
        SetText(root, Offer(i) + "/Buy/Label", "<sprite name=\"Icon_Gem\"> " + Thousands(o.cost));
    }

    const platform::ProductCatalog& catalog = platform::Purchases().Catalog();
    const std::string language = LocalizationManager::Instance().CurrentLanguage();
    const int slots = PackSlots(root);
    // Surplus products are left out rather than squeezed in; the warning tells that the template
    // needs more slots.
    if (static_cast<int>(catalog.products.size()) > slots)
        Debug::LogWarning("Store: the catalogue has " + std::to_string(catalog.products.size()) + " products; the first " +
                          std::to_string(slots) + " are shown");
    packIds_.clear();
    // Centring example with a spacing of 330: three packs stand at -330, 0 and 330, two at -165
    // and 165. The division by 2.f keeps the half step that an even count needs.
    const int shown = std::min(slots, static_cast<int>(catalog.products.size()));
    for (int i = 0; i < slots; ++i) {
        // Needs no null test, because PackSlots has already found an object for each index below
        // slots.
        eng::GameObject* slot = Child(root, Pack(i));
        const bool used = i < shown;
        slot->SetActive(used);
        if (!used) continue;
        // The shown packs stand centred in the row, as far apart as the template sets them.
        if (auto* r = slot->GetComponent<eng::RectTransform>()) r->anchoredPosition.x = (i - (shown - 1) / 2.f) * packSpacing_;
        const platform::Product& p = catalog.products[static_cast<std::size_t>(i)];
        packIds_.push_back(p.id);
        // A product may carry several payouts; the gem ones are added up and other kinds do not
        // show in the amount.
        std::int64_t gems = 0;
        for (const platform::ProductPayout& o : p.payouts)
            if (o.type == platform::PayoutType::Currency && o.subtype == "gem") gems += static_cast<std::int64_t>(o.quantity);
        SetText(root, Pack(i) + "/Name", Words(p.nameKey, p.id));
        SetText(root, Pack(i) + "/Gems", "<sprite name=\"Icon_Gem\"> " + Thousands(gems));
        SetText(root, Pack(i) + "/Buy/Label", platform::FormatPrice(p.price, p.currency, language));
    }
    // This notice depends on the catalogue alone, not on how many slots the template has.
    if (eng::GameObject* none = Child(root, "Window/NoPacks")) none->SetActive(catalog.products.empty());
}

// Gold and rune offers alike go through this one call; the offer's id tells them apart.
void UIStore::BuyOffer(int index) {
    if (index < 0 || index >= static_cast<int>(Store::kOffers.size())) return;
    Store::storeBuyGold(std::string(Store::kOffers[static_cast<std::size_t>(index)].id));
}

// Checked against packIds_, which holds the shown packs only, so an index of a hidden slot, or a
// call before the first Refresh, buys nothing.
void UIStore::BuyPack(int index) {
    if (index < 0 || index >= static_cast<int>(packIds_.size())) return;
    platform::Purchases().Buy(packIds_[static_cast<std::size_t>(index)]);
}

void UIStore::Close() { ObjectPoolManager::Unspawn(&gameObject()); }

void RegisterStoreScreens() {
    eng::ComponentRegistry::Register<UIStore>("UIStore");
    RegisterTestPurchase();
}

} // namespace wg
