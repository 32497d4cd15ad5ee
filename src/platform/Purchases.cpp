/*
 * Reads the product catalogue from JSON, formats prices and carries purchase outcomes from the
 * store to the game. Buy opens the test screen, whose answer becomes a report in a locked queue,
 * and Drain later hands the queued reports to the game. Failures on the way take the same path, so
 * the caller has one place to learn the outcome. The catalogue and the installed service are
 * created on first use and shared by the whole program.
 */
#include "platform/Purchases.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/serial/Json.h"
#include "runtime/Debug.h"
#include "ui/UITestPurchase.h"

namespace wg::platform {

namespace {

// Holds a service from the first call on, and SetPurchases replaces null with a new desktop one,
// so Purchases can dereference it without a check.
std::shared_ptr<IPurchases>& Installed() {
    static std::shared_ptr<IPurchases> service = std::make_shared<DesktopPurchases>();
    return service;
}

// The key is checked first because operator[] on a const JSON object must not be given a missing
// key. A missing or wrongly typed value reads as empty, as it reads as 0 in Number.
std::string Text(const eng::Json& j, const char* key) {
    return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

double Number(const eng::Json& j, const char* key) {
    return j.contains(key) && j[key].is_number() ? j[key].get<double>() : 0.0;
}

} // namespace

// The pointer leads into the products vector and is valid only while that vector is unchanged.
const Product* ProductCatalog::Find(const std::string& id) const {
    for (const Product& p : products)
        if (p.id == id) return &p;
    return nullptr;
}

// A broken outer structure fails the whole parse, while a bad entry costs only that entry. Ids
// "a", "", "b", "a" give a catalogue of "a" and "b". The error pointer may be null.
std::optional<ProductCatalog> ProductCatalog::Parse(const std::string& text, std::string* error) {
    std::string why;
    const eng::Json j = eng::ParseJson(text, &why);
    if (j.is_discarded()) {
        if (error) *error = why;
        return std::nullopt;
    }
    if (!j.is_object() || !j.contains("products") || !j["products"].is_array()) {
        if (error) *error = "no \"products\" list";
        return std::nullopt;
    }
    ProductCatalog catalog;
    std::set<std::string> seen;
    for (const eng::Json& p : j["products"]) {
        if (!p.is_object()) continue;
        Product product;
        product.id = Text(p, "id");
        if (product.id.empty()) {
            Debug::LogError("Settings/Products: a product without an id is left out");
            continue;
        }
        if (!seen.insert(product.id).second) {
            Debug::LogError("Settings/Products: product " + product.id + " is listed twice; the second is left out");
            continue;
        }
        product.nameKey = Text(p, "name");
        product.descriptionKey = Text(p, "description");
        product.price = Number(p, "price");
        product.currency = Text(p, "currency");
        if (p.contains("payouts") && p["payouts"].is_array())
            for (const eng::Json& o : p["payouts"]) {
                if (!o.is_object()) continue;
                ProductPayout payout;
                // A type that is missing or not a whole-number value, such as "1" or 1.0, becomes
                // Other. Other integers are kept as they are, even without a matching enumerator.
                payout.type = static_cast<PayoutType>(o.contains("type") && o["type"].is_number_integer() ? o["type"].get<int>() : 0);
                payout.subtype = Text(o, "subtype");
                payout.quantity = Number(o, "quantity");
                payout.data = Text(o, "data");
                product.payouts.push_back(std::move(payout));
            }
        catalog.products.push_back(std::move(product));
    }
    return catalog;
}

const ProductCatalog& ProductCatalog::Get() {
    // The result is kept for the rest of the run, an empty one after a failure included, so a
    // resource that turns up later is not read.
    static const ProductCatalog catalog = [] {
        auto text = eng::Resources::LoadText("Settings/Products");
        if (!text) {
            Debug::LogWarning("Settings/Products: no product catalogue; the store offers no gem packs");
            return ProductCatalog{};
        }
        std::string error;
        auto parsed = Parse(*text, &error);
        if (!parsed) {
            Debug::LogError("Settings/Products: " + error + "; the store offers no gem packs");
            return ProductCatalog{};
        }
        return std::move(*parsed);
    }();
    return catalog;
}

std::string FormatPrice(double price, const std::string& currency, const std::string& language) {
    // NaN fails every comparison, so the sign test alone would let it through to be printed.
    if (!std::isfinite(price) || price < 0) price = 0;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.2f", price);
    std::string amount = digits;
    // A prefix test, so "de", "de-DE" and "de-AT" all match.
    const bool german = language.rfind("de", 0) == 0;
    if (german)
        if (auto dot = amount.find('.'); dot != std::string::npos) amount[dot] = ',';
    std::string symbol = currency == "EUR" ? "€" : currency == "USD" ? "$" : currency == "GBP" ? "£" : "";
    // Currencies without a symbol here put their code last in either language: 3 CHF reads "3.00
    // CHF", or "3,00 CHF" in German.
    if (symbol.empty()) return amount + " " + currency;
    return german ? amount + " " + symbol : symbol + amount;
}

void IPurchases::Report(PurchaseReport report) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(report));
}

std::size_t IPurchases::Drain(const std::function<void(const PurchaseReport&)>& handle) {
    std::deque<PurchaseReport> taken;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The swap empties the queue in one step, so reports that arrive while these are handled
        // wait for the next Drain. With an empty handle the taken reports are dropped but still
        // counted.
        taken.swap(queue_);
    }
    // Handled outside the lock: crediting a purchase may start another one.
    for (const PurchaseReport& r : taken)
        if (handle) handle(r);
    return taken.size();
}

std::size_t IPurchases::Pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

void DesktopPurchases::Buy(const std::string& productId) {
    const Product* product = Catalog().Find(productId);
    if (!product) {
        Report({PurchaseReport::Kind::Failed, productId, "no such product"});
        return;
    }
    auto t = eng::Resources::LoadTemplate("UI/Prefabs/UITestPurchase");
    eng::GameObject* screen = t ? t->Instantiate() : nullptr;
    UITestPurchase* ui = screen ? screen->GetComponentInChildren<UITestPurchase>() : nullptr;
    if (!ui) {
        // The template was created but lacks the component; without this the screen would stay
        // open with nothing to answer it.
        if (screen) eng::World::Destroy(screen);
        Report({PurchaseReport::Kind::Failed, productId, "no test-purchase screen \"UI/Prefabs/UITestPurchase\""});
        return;
    }
    Debug::Log("Test purchase of " + productId + " (nothing is charged)");
    // Reported to the service in place when the player answers (the screen may outlive this one).
    ui->Begin(*product, [productId](bool completed) {
        if (completed) Purchases().Report({PurchaseReport::Kind::Completed, productId, ""});
        else Purchases().Report({PurchaseReport::Kind::Failed, productId, "the test purchase was failed"});
    });
}

IPurchases& Purchases() { return *Installed(); }

// Null brings back the desktop service. Reports still queued in the old service do not move to the
// new one, and a reference taken from Purchases earlier may dangle.
void SetPurchases(std::shared_ptr<IPurchases> service) {
    Installed() = service ? std::move(service) : std::make_shared<DesktopPurchases>();
}

} // namespace wg::platform
