#pragma once
// The patch-notes window, shown at boot when the player has not dismissed this version's notes,
// and from the options. It lists the first three patch notes, each under a "Version x.y.z" header;
// its do-not-show-again toggle stores the application version under "DoNotShowPatchNotes" (or
// clears it). Hiding the window destroys its parent, the whole screen.
#include <string>

#include "data/Tables.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Label;
class Toggle;
} // namespace eng

namespace wg {

class UIPatchNotes : public eng::Component {
public:
    static constexpr const char* kPrefKey = "DoNotShowPatchNotes";
    static constexpr int kShownNotes = 3;

    eng::Ref<eng::Label> text;
    eng::Ref<eng::Toggle> dns;

    // The window text for `notes`: the first three, in table order, each as `header` + " " +
    // the coloured version, a line break and the note's text; a blank line between notes.
    static std::string ComposeText(const PatchNoteTable& notes, const std::string& header);

    // The toggle's change: on stores the application version, off the empty string.
    void doNotShow(bool on);
    // Hides the window (the close button), which takes the screen away.
    void Close();

    void Awake() override;
    void OnDisable() override;
    void Fields(eng::FieldVisitor& v) override;
};

} // namespace wg
