/*
 * Asks the player to complete or fail a test purchase and reports the answer through a callback.
 * Begin must be called first: it stores the callback and writes the product text, and without it
 * both buttons do nothing. Answer and OnDestroy share answered_, and whichever comes first empties
 * it, so one Begin leads to at most one report.
 */
#include "ui/UITestPurchase.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "platform/Purchases.h"
#include "runtime/LocalizationManager.h"
#include "runtime/Words.h"

namespace wg {

void UITestPurchase::Awake() {
    eng::Ref<UITestPurchase> self(this);
    if (eng::Button* b = completeButton.Get())
        b->onClick.AddListener([self] {
            if (UITestPurchase* s = self.Get()) s->Complete();
        });
    if (eng::Button* b = failButton.Get())
        b->onClick.AddListener([self] {
            if (UITestPurchase* s = self.Get()) s->Fail();
        });
}

void UITestPurchase::Begin(const platform::Product& product, std::function<void(bool)> answered) {
    answered_ = std::move(answered);
    std::int64_t gems = 0;
    for (const platform::ProductPayout& p : product.payouts)
        if (p.type == platform::PayoutType::Currency && p.subtype == "gem") gems += static_cast<std::int64_t>(p.quantity);
    std::string text = Words("KEY.TestPurchaseProduct", "{0}: <sprite name=\"Icon_Gem\">{1} for {2}");
    // The name goes in first, then the gems and the price. A translated text that lacks {1} or {2}
    // is left as it is there, since the replacement depends on finding the three-character mark.
    text = Fill(text, Words(product.nameKey, product.id));
    if (auto at = text.find("{1}"); at != std::string::npos) text.replace(at, 3, std::to_string(gems));
    const std::string price = platform::FormatPrice(product.price, product.currency, LocalizationManager::Instance().CurrentLanguage());
    if (auto at = text.find("{2}"); at != std::string::npos) text.replace(at, 3, price);
    if (eng::Label* l = productText.Get()) l->SetText(text);
}

void UITestPurchase::Answer(bool completed) {
    if (!answered_) return;
    // The callback is moved out before the screen is destroyed. OnDestroy then finds none and
    // cannot report a completed purchase as failed, and the call below does not depend on the
    // member any more.
    auto answered = std::move(answered_);
    // A moved-from std::function has no specified content, so it is emptied explicitly for the
    // test at the top.
    answered_ = nullptr;
    eng::World::Destroy(&transform().Root()->gameObject());
    answered(completed);
}

void UITestPurchase::OnDestroy() {
    // A screen taken away unanswered (a scene change) is a failed purchase, not a lost one.
    if (answered_) {
        auto answered = std::move(answered_);
        answered_ = nullptr;
        answered(false);
    }
}

void UITestPurchase::Fields(eng::FieldVisitor& v) {
    v.Field("productText", productText);
    v.Field("completeButton", completeButton);
    v.Field("failButton", failButton);
}

// Complete and Fail are also registered by name, which lets them be called through the registry
// without a button click.
void RegisterTestPurchase() {
    eng::ComponentRegistry::Register<UITestPurchase>("UITestPurchase");
    eng::ComponentRegistry::Method<UITestPurchase>("UITestPurchase", "Complete", [](UITestPurchase& s, const eng::MethodArg&) { s.Complete(); });
    eng::ComponentRegistry::Method<UITestPurchase>("UITestPurchase", "Fail", [](UITestPurchase& s, const eng::MethodArg&) { s.Fail(); });
}

} // namespace wg
