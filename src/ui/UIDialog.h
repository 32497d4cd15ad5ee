#pragma once
// The two-button confirmation dialog, pooled as "UIDialog" under "UI/Prefabs/". OK runs the
// caller's action, Cancel and Back its refusal; any of the three then closes the dialog. The Back
// button is there only for a blocking question (isBolck). While it shows, the game stands still
// (a freeze request of the game speed); it goes back to its pool whenever it is hidden.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameSpeed.h"
#include "engine/core/Object.h"

namespace eng {
class Button;
class Label;
} // namespace eng

namespace wg {

class UIDialog : public eng::Component {
public:
    eng::Ref<eng::Button> btnOk, btnCancel, btnBack;
    eng::Ref<eng::Label> text;

    // Takes a dialog from the pool and asks; nullptr (logged, and `onFalse` run) without one.
    static UIDialog* Show(const std::string& text, std::function<void()> onOK, std::function<void()> onFalse, bool isBolck);
    void Init(const std::string& text, std::function<void()> onOK, std::function<void()> onFalse, bool isBolck);
    // The open dialog on top, or nullptr.
    static UIDialog* Open();

    // What the three buttons do (Back as Cancel; Escape presses Back, or Cancel without one).
    void PressOk();
    void PressCancel();
    void PressBack();
    void Close();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void Answer(const std::function<void()>& fn);
    std::function<void()> onOk_, onFalse_;
    eng::GameSpeed::Token freeze_ = 0;
    bool closing_ = false;
};

void RegisterDialog();

} // namespace wg
