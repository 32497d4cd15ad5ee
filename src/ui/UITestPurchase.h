#pragma once
// The desktop stand-in's purchase screen: it names the product, its gems and its price, says in
// large letters that this is a test purchase and that no money is charged, and lets the player
// complete or fail it. Either button closes the screen and reports the answer once.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Button;
class Label;
} // namespace eng

namespace wg {

namespace platform {
struct Product;
}

class UITestPurchase : public eng::Component {
public:
    eng::Ref<eng::Label> productText;
    eng::Ref<eng::Button> completeButton, failButton;

    // Shows `product`; `answered(true)` on Complete, `answered(false)` on Fail or when the screen
    // goes without an answer.
    void Begin(const platform::Product& product, std::function<void(bool completed)> answered);
    void Complete() { Answer(true); }
    void Fail() { Answer(false); }

    void Awake() override;
    void OnDestroy() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void Answer(bool completed);
    std::function<void(bool)> answered_;
};

void RegisterTestPurchase();

} // namespace wg
