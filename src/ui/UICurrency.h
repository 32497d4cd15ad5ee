#pragma once
// The currency bar of the main screens: gems, coins and runes, each counting from the shown value
// to the account's new one when it changes (a fifth of the way at once, there after 2 s at the
// default speed), and the bread beside them with the time to the next loaf and until the larder is
// full, refreshed every second. Pressing the bread for a moment explains it.
//
// The bar counts on real time, so it also counts behind the result screen, which holds the game.
// It is made from "UI/Prefabs/UICurrency" and put under a screen by `UICurrency::AddTo`.
#include <cstdint>
#include <string>

#include "account/Event.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Animator;
class Label;
} // namespace eng

namespace wg {

class UIToolTipRenderer;
class VitalityCounter;

class UICurrency : public eng::Component {
public:
    static constexpr float kCountTime = 5;  // the count's "delta time" at its start

    // One counting currency: current moves from start to end.
    struct Count {
        std::int32_t current = 0, start = 0, end = 0;
        float deltaTime = kCountTime;
        // Starts over from the shown value towards `target`.
        void Retarget(std::int32_t target) {
            start = current;
            end = target;
            deltaTime = kCountTime;
        }
        // One frame of `dt` seconds; true when the shown value changed or is still moving.
        bool Step(float dt, float countingSpeed);
    };

    float countingSpeed = 2;
    eng::Ref<eng::Label> gem, coin, rune;
    eng::Ref<eng::Animator> gemAnimator, coinAnimator, runeAnimator;
    Count gems, coins, runes;

    // The bar put under `screen` (its top right), once; the existing one when it has one.
    static UICurrency* AddTo(eng::GameObject& screen);
    // The bar under `screen`, or nullptr.
    static UICurrency* Find(eng::GameObject& screen);
    // Where collected currency flies: the preparation screen's bar, else the bar shown last.
    static UICurrency* Target();
    void MakeMain();

    void InitCurrency();
    void updGem(std::int32_t amount) { gems.Retarget(amount); }
    void updCoin(std::int32_t amount) { coins.Retarget(amount); }
    void updRune(std::int32_t amount) { runes.Retarget(amount); }

    static std::string GemText(std::int32_t n) { return "<sprite name=\"Icon_Gem\"> " + std::to_string(n); }
    static std::string CoinText(std::int32_t n) { return "<sprite name=\"Icon_Coin\"> " + std::to_string(n); }
    static std::string RuneText(std::int32_t n) { return "<sprite name=\"Rune\"> " + std::to_string(n); }

    // Advances the three counts by `dt` real seconds and writes the texts.
    void Advance(float dt);

    // The add buttons beside the gems and the coins (Bar/Gem/Add, Bar/Coin/Add) open the store.
    static void OpenStore();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void Write();
    bool started_ = false;
    Subscription subGem_, subCoin_, subRune_;
};

// The bread beside the currency bar: the counter's text ("<bread> 42/60") and, below the cap, the
// time to the next loaf and until full, once a second. It shows what the bread counter (on the
// battle master's object) hands it, and presses on it reach the counter.
class UIBread : public eng::Component {
public:
    eng::Ref<eng::Label> text;
    eng::Ref<UIToolTipRenderer> tooltip;
    VitalityCounter* counter = nullptr;  // the scene's, found when shown unless set

    // The text for `counterText` with `next` and `full` seconds to go; just the counter at the cap.
    static std::string Compose(const std::string& counterText, std::int64_t next, std::int64_t full, bool atCap);
    void Refresh();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void Hook();
    float sinceRefresh_ = 0;
};

void RegisterCurrencyBar();

} // namespace wg
