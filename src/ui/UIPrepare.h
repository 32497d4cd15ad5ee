#pragma once
// The preparation screen shown between battles: the controlled hero's name, level and quality,
// the stage the next battle plays (with its bread price), the start button and the arrows that
// switch heroes. Init refreshes it whenever the controlled hero changes and after each battle; it
// also chooses the next battle's stage from the stored choice and the account's progress.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Label;
}

namespace wg {

class UIPause;

class UIPrepare : public eng::Component {
public:
    eng::Ref<eng::Label> stageInfoText;
    eng::Ref<eng::Label> heroText;  // the controlled hero's name, level and rank
    eng::Ref<eng::GameObject> nextHeroButton, previousHeroButton, startButton;
    eng::Ref<UIPause> uIPause;  // the battle's pause screen, hidden whenever this screen shows

    void OnEnable() override;

    void Init();
    // Chooses the next battle's stage ("SelectedStage", "SelectedDifficulty" and the progress)
    // and hands it to the battle master.
    void InitStageInfo();
    void SetStageInfo(const std::string& text);
    const std::string& StageInfo() const { return stageInfo_; }

    void Fields(eng::FieldVisitor& v) override;

private:
    std::string stageInfo_;
};

void RegisterPrepareScreen();

} // namespace wg
