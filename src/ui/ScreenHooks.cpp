#include "ui/ScreenHooks.h"

#include <deque>

#include "account/Account.h"
#include "account/GameCloudSave.h"
#include "account/SaveNotice.h"
#include "battle/GameMaster.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Label.h"
#include "engine/ui/Navigation.h"
#include "runtime/Debug.h"
#include "runtime/ObjectPoolManager.h"
#include "runtime/Words.h"
#include "ui/UIDialog.h"
#include "ui/UIOptions.h"
#include "ui/UIStore.h"
#include "ui/UIPause.h"
#include "ui/UIPrepare.h"
#include "ui/UIToolTip.h"

namespace wg {

namespace {

std::deque<SaveNotice> pending;
bool screensUp = false;

std::string Words(const SaveNotice& n) {
    const SaveNoticeText t = TextFor(n);
    // A save set aside or kept is named by its file (the fault itself is in the log); a failed write
    // by the system's reason, with the file below it.
    if (t.dialog) return Fill(wg::Words(t.key, t.english), "\n<size=70%>" + (n.path.empty() ? n.reason : n.path));
    std::string s = Fill(wg::Words(t.key, t.english), n.reason.empty() ? std::string("?") : n.reason);
    if (!n.path.empty() && n.kind != SaveNotice::Kind::WriteRecovered) s += "\n<size=70%>" + n.path;
    return s;
}

void Show(const SaveNotice& n) {
    const std::string text = Words(n);
    Debug::Log("Save notice: " + text);
    if (TextFor(n).dialog) {
        UIDialog::Show(text, nullptr, nullptr, false);
    } else if (UITooltipLog* log = UITooltipLog::Instance()) {
        log->AddLog(text);
    } else {
        UITip::ShowFast(text);
    }
}

std::string PlayedText(std::int64_t seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return buf;
}

// The saved-games picker: one saved game at a time (its name, played time and description); OK
// opens it for the saves that follow, Cancel shows the next, and after the last one closes.
void ShowSavedGame(std::shared_ptr<std::vector<platform::SavedGameInfo>> games, std::size_t at,
                   std::shared_ptr<std::function<void(const std::string&)>> onPick, std::string title) {
    if (at >= games->size()) return;
    const platform::SavedGameInfo& g = (*games)[at];
    std::string text = wg::Words("KEY.CloudPickEntry", "{0}\nPlayed {1}\n{2}\nOK uses it for your saves; Cancel shows the next ({3} of {4}).");
    const std::string args[] = {g.name, PlayedText(g.playedSeconds), g.description, std::to_string(at + 1),
                                std::to_string(games->size())};
    for (int i = 0; i < 5; ++i)
        if (auto p = text.find("{" + std::to_string(i) + "}"); p != std::string::npos) text.replace(p, 3, args[i]);
    const std::string name = g.name;
    UIDialog::Show("<b>" + title + "</b>\n" + text, [onPick, name] { (*onPick)(name); },
                   [games, at, onPick, title] { ShowSavedGame(games, at + 1, onPick, title); }, false);
}

UIOptions* OpenOptions() {
    for (UIOptions* o : eng::World::FindObjectsOfType<UIOptions>())
        if (o->gameObject().ActiveInHierarchy()) return o;
    return nullptr;
}

// Shows the notices that waited once the hero row stands (the pools are settled by then).
class PendingNotices : public eng::Component {
public:
    void Update() override {
        GameMaster* gm = GameMaster::gm.Get();
        if (!gm || !gm->RowReady()) return;
        ShowPendingSaveNotices();
        SetEnabled(false);
    }
};

} // namespace

SaveNoticeText TextFor(const SaveNotice& notice) {
    switch (notice.kind) {
        case SaveNotice::Kind::WriteFailed:
            return {false, "KEY.SaveWriteFailed", "Your progress could not be saved: {0}"};
        case SaveNotice::Kind::WriteRecovered:
            return {false, "KEY.SaveWriteRecovered", "Your progress is being saved again."};
        case SaveNotice::Kind::DamagedSetAside:
            return {true, "KEY.SaveDamagedSetAside", "Your save was damaged and has been set aside: {0}"};
        case SaveNotice::Kind::UnreadableKept:
            return {true, "KEY.SaveUnreadableKept", "Your save cannot be read and is kept untouched: {0}"};
        case SaveNotice::Kind::CloudUnavailable:
            return {true, "KEY.SaveCloudUnavailable",
                    "The cloud save cannot be reached, so this device's save is played. The cloud copy stays as it is "
                    "until you save or load it in the options: {0}"};
        case SaveNotice::Kind::CloudUnreadable:
            return {true, "KEY.SaveCloudUnreadable",
                    "The cloud save cannot be read, so this device's save is played. The cloud copy stays untouched "
                    "until you save or load it in the options: {0}"};
        case SaveNotice::Kind::CloudConflictCloudWon:
            return {true, "KEY.SaveCloudConflictCloud",
                    "This device's save and the cloud save differed. The cloud save was played longer and is used; "
                    "this device's save is kept aside: {0}"};
        case SaveNotice::Kind::CloudConflictLocalWon:
            return {true, "KEY.SaveCloudConflictLocal",
                    "This device's save and the cloud save differed. This device's save was played longer and is used; "
                    "the cloud save is kept aside: {0}"};
        case SaveNotice::Kind::CloudPlayedElsewhere:
            return {true, "KEY.SaveCloudPlayedElsewhere",
                    "The cloud save was played longer on another device in the meantime, so it is kept. This device's "
                    "progress is kept aside in the cloud folder; load the cloud save in the options to go on with it: {0}"};
        case SaveNotice::Kind::CloudWriteFailed:
            return {false, "KEY.SaveCloudWriteFailed", "Saved on this device, but not in the cloud: {0}"};
    }
    return {false, "KEY.SaveWriteFailed", "Your progress could not be saved: {0}"};
}

void InstallSaveNoticeHook() {
    SaveNotices::show = [](const SaveNotice& n) {
        if (screensUp && GameMaster::gm.Get()) Show(n);
        else pending.push_back(n);
    };
}

void ShowPendingSaveNotices() {
    screensUp = true;
    while (!pending.empty()) {
        SaveNotice n = pending.front();
        pending.pop_front();
        Show(n);
    }
}

void InstallScreenHooks() {
    // A hook already set (a test) is kept.
    if (!BattleScreens::tooltip) BattleScreens::tooltip = [](const std::string& text) {
        if (UIToolTip* t = TakeToolTip()) t->Init(text, kTooltipColor);
        else Debug::Log("Tooltip: " + text);
    };
    if (!BattleScreens::confirm) BattleScreens::confirm = [](const std::string& text, std::function<void()> onOk) {
        UIDialog::Show(text, std::move(onOk), nullptr, true);
    };
    if (!BattleScreens::hidePopups) BattleScreens::hidePopups = [] { PopupWidow::HideAll(); };
    if (!BattleScreens::open) BattleScreens::open = [](const std::string& name) {
        if (name == "UIOptions") {
            // The menu key between battles: it answers an open dialog first ("Cancel"), goes back
            // from the screen on top (its close button: the options themselves, or a screen over
            // them), and opens the options otherwise. A controls screen waiting for a key takes
            // the key itself.
            if (eng::Navigation::Captured()) return;
            if (UIDialog* d = UIDialog::Open()) {
                d->PressCancel();
                return;
            }
            if (eng::Navigation::Back()) return;
            if (UIOptions* o = OpenOptions()) {
                o->Close();
                return;
            }
        }
        // The store opens once: its own currency bar's add buttons leave it as it is.
        if (name == "UIStore" && UIStore::Open()) return;
        if (!ObjectPoolManager::Take("UI/Prefabs/", name)) Debug::LogError("No screen " + name);
    };
    if (!GameCloudSave::picker)
        GameCloudSave::picker = [](const std::string&, const std::vector<platform::SavedGameInfo>& games,
                                   std::function<void(const std::string&)> onPick) {
            if (games.empty()) {
                UITip::ShowFast(wg::Words("KEY.CloudPickNone", "There is no saved game in the cloud folder yet."));
                return;
            }
            ShowSavedGame(std::make_shared<std::vector<platform::SavedGameInfo>>(games), 0,
                          std::make_shared<std::function<void(const std::string&)>>(std::move(onPick)),
                          wg::Words("KEY.CloudPickTitle", "Select saved game"));
        };
    // The gamepad's back button: a dialog's Cancel, the screen's close button, or the pause
    // screen's resume.
    eng::Navigation::onBack = [] {
        if (eng::Navigation::Captured()) return;
        if (UIDialog* d = UIDialog::Open()) {
            d->PressCancel();
            return;
        }
        if (eng::Navigation::Back()) return;
        GameMaster* g = GameMaster::gm.Get();
        if (g && g->InBattle()) {
            UIPrepare* p = g->uiPrepare.Get();
            UIPause* pause = p ? p->uIPause.Get() : nullptr;
            if (pause && pause->gameObject().ActiveSelf()) pause->resumeGame();
        }
    };
    if (!Account::Instance().Hooks.quickTip) Account::Instance().Hooks.quickTip = [](const std::string& text) { UITip::ShowFast(text); };
    // The battle master takes its place as `gm` only when it starts, after the hooks are in; the
    // notices wait on its object either way.
    for (GameMaster* gm : eng::World::FindObjectsOfType<GameMaster>()) {
        if (!gm->gameObject().GetComponent<PendingNotices>()) gm->gameObject().AddComponent<PendingNotices>();
        break;
    }
}

} // namespace wg
