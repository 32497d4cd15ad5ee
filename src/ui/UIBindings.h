#pragma once
// The controls screen (pooled as "UIBindings" under "UI/Prefabs/", opened from the options): one
// row per command of the binding table with its key and its gamepad input. Pressing a cell waits
// for the new input: the next key (for the keyboard column) or gamepad button, trigger or d-pad
// direction (for the pad column) becomes the command's, and the table stores it in the
// preferences at once. Escape, or the pad's Back button, stops waiting and changes nothing.
//
// An input another command already has is not taken silently: a dialog names both and offers to
// swap them (the other command gets this one's old input) or to leave everything as it was.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Label;
} // namespace eng

namespace wg {

class UIBindings : public eng::Component {
public:
    // The commands shown, top to bottom; their rows are the children "Row0", "Row1", ... each with
    // the buttons "Keys" and "Pad" and a "Label" under each.
    std::vector<std::string> commands;
    eng::Ref<eng::Label> prompt;

    // A cell: 2 * row + 0 for the key, + 1 for the gamepad input. Starts waiting for the new one.
    void Pick(int cell);
    // Back to the shipped table.
    void ResetAll();
    void Close();
    bool Waiting() const { return waitingCell_ >= 0; }
    // Stops waiting, changing nothing.
    void CancelWaiting();
    // Binds `input` to the cell's command as if it had just been pressed (a conflict asks first).
    void Take(int cell, const std::string& input);

    // The words for an input on a cell ("V", "Up arrow", "South button"), in the player's language.
    static std::string InputName(const std::string& controlPath);
    // The language key naming a command ("KEY.BindAttack").
    static std::string CommandKey(const std::string& command);
    // The slot of a command's inputs a column shows: its first keyboard (or gamepad) input, else
    // one past the end (a new one is added there).
    static size_t SlotOf(const std::string& command, bool pad);

    void Refresh();
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void Wait(bool on);
    int waitingCell_ = -1;
    uint64_t waitingSince_ = 0;
};

void RegisterBindings();

} // namespace wg
