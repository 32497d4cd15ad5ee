#pragma once
// In-app purchases: the product catalogue with its payouts, the purchase flow, and the reports of
// finished purchases, which the game takes on its main thread.
//
// On a phone the service is the platform's store, which may report a finished purchase from any
// thread. The report only goes into a queue (`Report`, safe from any thread); the battle master
// takes the queue every frame on the main thread (`Drain`) and credits what it says.
//
// On the desktop nothing is sold: the catalogue is the resource "Settings/Products" and buying
// opens the test-purchase screen ("UI/Prefabs/UITestPurchase"), which says that no money is
// charged and lets the player complete or fail the purchase.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace wg::platform {

// What a product gives. Only currency payouts of subtype "gem" are credited by the game.
enum class PayoutType : int { Other = 0, Currency = 1, Item = 2, Resource = 3 };

struct ProductPayout {
    PayoutType type = PayoutType::Other;
    std::string subtype;  // "gem" for gems
    double quantity = 0;
    std::string data;
};

struct Product {
    std::string id;
    std::string nameKey;         // language key of the shown name
    std::string descriptionKey;  // language key of the description (logged on purchase)
    double price = 0;            // in `currency`
    std::string currency;        // ISO code: "EUR", "USD", "GBP", ...
    std::vector<ProductPayout> payouts;
};

struct ProductCatalog {
    std::vector<Product> products;

    const Product* Find(const std::string& id) const;
    // Reads {"products": [{"id", "name", "description", "price", "currency",
    // "payouts": [{"type", "subtype", "quantity", "data"}]}]}. A product without an id, or a
    // second one with the same id, is left out with an error line; bad JSON gives no catalogue
    // and the reason in `error`.
    static std::optional<ProductCatalog> Parse(const std::string& text, std::string* error);
    // The catalogue of "Settings/Products" (read once); empty when missing or unreadable (logged).
    static const ProductCatalog& Get();
};

// The price as a player of `language` reads it: "€1.99" / "$4.99" in en-US, "1,99 €" in de-DE.
std::string FormatPrice(double price, const std::string& currency, const std::string& language);

struct PurchaseReport {
    enum class Kind { Completed, Failed };
    Kind kind = Kind::Failed;
    std::string productId;
    std::string reason;  // why it failed
};

class IPurchases {
public:
    virtual ~IPurchases() = default;
    virtual const ProductCatalog& Catalog() const = 0;
    // Starts the purchase flow of a catalogue product; the outcome comes as a report.
    virtual void Buy(const std::string& productId) = 0;

    // Safe from any thread: queues the outcome of a purchase.
    void Report(PurchaseReport report);
    // Main thread: hands every queued report to `handle`, oldest first; returns how many.
    std::size_t Drain(const std::function<void(const PurchaseReport&)>& handle);
    std::size_t Pending() const;

private:
    mutable std::mutex mutex_;
    std::deque<PurchaseReport> queue_;
};

// Desktop stand-in: the catalogue of the settings resource, the test-purchase screen.
class DesktopPurchases final : public IPurchases {
public:
    DesktopPurchases() = default;
    explicit DesktopPurchases(ProductCatalog catalog) : catalog_(std::move(catalog)) {}
    const ProductCatalog& Catalog() const override { return catalog_ ? *catalog_ : ProductCatalog::Get(); }
    void Buy(const std::string& productId) override;

private:
    std::optional<ProductCatalog> catalog_;
};

// The service the game uses: the desktop stand-in unless another was installed.
IPurchases& Purchases();
void SetPurchases(std::shared_ptr<IPurchases> service);

} // namespace wg::platform
