#pragma once
// Connects what the game raises to the screens that show it: the battle master's tooltips,
// confirmations and pop-up closing, the account's quick tips, the save notices, and opening the
// options (Escape opens and closes them).
namespace wg {

struct SaveNotice;

// The battle master's and the account's hooks; called when the main scene is built.
void InstallScreenHooks();
// The save notices: installed at start, before the first load, so a save set aside during the
// boot is told once the main screens are up.
void InstallSaveNoticeHook();
// Shows the save notices that waited for the screens.
void ShowPendingSaveNotices();
// The words shown for a notice.
struct SaveNoticeText {
    bool dialog;       // a question the player answers, else a line in the notice log
    const char* key;   // language key
    const char* english;
};
SaveNoticeText TextFor(const SaveNotice& notice);

} // namespace wg
