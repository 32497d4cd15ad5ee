/*
 * Composes the patch-note text and fills the window once in Awake, together with the toggle that
 * remembers a dismissal. The notes count as dismissed only while the stored version equals the
 * running one, so a new version clears the tick. Closing merely deactivates the object; OnDisable
 * then destroys the screen, so each showing needs a new instance.
 */
#include "ui/UIPatchNotes.h"

#include "data/DataManager.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"
#include "runtime/Debug.h"
#include "runtime/LocalizationManager.h"

namespace wg {

std::string UIPatchNotes::ComposeText(const PatchNoteTable& notes, const std::string& header) {
    std::string out;
    int shown = 0;
    for (const auto& [id, note] : notes) {
        // Tested before a note is added, so a shorter table is listed whole and an empty one gives
        // an empty text.
        if (shown == kShownNotes) break;
        // Notes follow each other after a blank line, so that a header never runs on from the
        // previous note's last line.
        if (shown > 0) out += "\r\n\r\n";
        out += header + " <color=#FBCF18>" + note.Version + "</color>\r\n" + note.Text;
        ++shown;
    }
    return out;
}

void UIPatchNotes::Awake() {
    const std::string last = eng::Prefs::GetString(kPrefKey, "");
    Debug::Log("lastShowedVersion " + last);
    if (eng::Toggle* t = dns.Get()) {
        // Set before the listener is attached and without notifying, so showing the stored state
        // does not write it again.
        t->SetIsOnWithoutNotify(last == eng::Application::Version());
        eng::Ref<UIPatchNotes> self(this);
        t->onValueChanged.AddListener([self](bool on) {
            if (UIPatchNotes* p = self.Get()) p->doNotShow(on);
        });
    }
    if (eng::Label* l = text.Get())
        l->SetText(ComposeText(DataManager::Instance().PatchNotes(), LocalizationManager::Instance().GetString("KEY.2832")));
}

void UIPatchNotes::doNotShow(bool on) {
    eng::Prefs::SetString(kPrefKey, on ? eng::Application::Version() : std::string());
    eng::Prefs::Save();
}

void UIPatchNotes::Close() { gameObject().SetActive(false); }

void UIPatchNotes::OnDisable() {
    eng::Transform* parent = transform().Parent();
    // The window sits below the screen's root, so the parent goes; without a parent it destroys
    // its own object.
    eng::World::Destroy(parent ? &parent->gameObject() : &gameObject());
}

void UIPatchNotes::Fields(eng::FieldVisitor& v) {
    v.Field("text", text);
    v.Field("dns", dns);
}

} // namespace wg
