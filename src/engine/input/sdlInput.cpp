// SDL side of input: translates SDL events into the device feeds of Input, opens and closes game
// controllers as they come and go, and loads controller mapping databases.
#include <SDL.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"

namespace eng {

namespace {

// Open controller handles by SDL instance id, which stays with a device while it is connected,
// unlike its device index. An entry owns its handle: it must be closed before it is dropped.
std::unordered_map<SDL_JoystickID, SDL_GameController*>& Controllers() {
    static std::unordered_map<SDL_JoystickID, SDL_GameController*> open;
    return open;
}

// True while this code holds one SDL_InitSubSystem reference, so that StartDevices can run
// repeatedly and StopDevices quits exactly once.
bool g_subsystemStarted = false;

// Letters and digits follow the key's label in the current layout (SDL key codes), so the
// command table's "v" is the key marked V.
Key KeyFromSdl(SDL_Keycode k) {
    // These ranges need Key to list its letters, digits and function keys consecutively, as SDL
    // does: SDLK_c is 2 past SDLK_a and becomes Key::A + 2.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Digit0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_UP: return Key::UpArrow;
        case SDLK_DOWN: return Key::DownArrow;
        case SDLK_LEFT: return Key::LeftArrow;
        case SDLK_RIGHT: return Key::RightArrow;
        case SDLK_SPACE: return Key::Space;
        // Both Enter keys report as one key, so bindings cannot tell the keypad's from the main
        // one.
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_TAB: return Key::Tab;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_DELETE: return Key::Delete;
        case SDLK_LSHIFT: return Key::LeftShift;
        case SDLK_RSHIFT: return Key::RightShift;
        case SDLK_LCTRL: return Key::LeftCtrl;
        case SDLK_RCTRL: return Key::RightCtrl;
        case SDLK_LALT: return Key::LeftAlt;
        case SDLK_RALT: return Key::RightAlt;
        case SDLK_MINUS: return Key::Minus;
        case SDLK_EQUALS: return Key::Equals;
        case SDLK_COMMA: return Key::Comma;
        case SDLK_PERIOD: return Key::Period;
        case SDLK_SLASH: return Key::Slash;
        case SDLK_BACKQUOTE: return Key::Backquote;
        // An unlisted key still reaches FeedKey, as Key::None.
        default: return Key::None;
    }
}

// Face buttons are renamed by position, A being South. Buttons without a counterpart give nullopt,
// and the caller drops the event.
std::optional<GamepadButton> ButtonFromSdl(int b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return GamepadButton::South;
        case SDL_CONTROLLER_BUTTON_B: return GamepadButton::East;
        case SDL_CONTROLLER_BUTTON_X: return GamepadButton::West;
        case SDL_CONTROLLER_BUTTON_Y: return GamepadButton::North;
        case SDL_CONTROLLER_BUTTON_BACK: return GamepadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE: return GamepadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START: return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return GamepadButton::LeftStickPress;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return GamepadButton::RightStickPress;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadButton::DpadRight;
        default: return std::nullopt;
    }
}

void OnAxis(const SDL_ControllerAxisEvent& e) {
    // SDL axis values run from -32768 to 32767. Full positive becomes exactly 1, while -32768
    // becomes about -1.00003.
    float v = e.value / 32767.f;
    switch (e.axis) {
        // SDL's stick y grows downwards; ours grows upwards.
        case SDL_CONTROLLER_AXIS_LEFTX: Input::FeedGamepadAxis(e.which, GamepadAxis::LeftX, v); break;
        case SDL_CONTROLLER_AXIS_LEFTY: Input::FeedGamepadAxis(e.which, GamepadAxis::LeftY, -v); break;
        case SDL_CONTROLLER_AXIS_RIGHTX: Input::FeedGamepadAxis(e.which, GamepadAxis::RightX, v); break;
        case SDL_CONTROLLER_AXIS_RIGHTY: Input::FeedGamepadAxis(e.which, GamepadAxis::RightY, -v); break;
        // SDL triggers rest at 0 and reach 32767, so they give 0 to 1 and need no sign change.
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: Input::FeedGamepadAxis(e.which, GamepadAxis::LeftTrigger, v); break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: Input::FeedGamepadAxis(e.which, GamepadAxis::RightTrigger, v); break;
        default: break;
    }
}

// Takes a device index, which is only a position in SDL's current joystick list. Everything after
// opening uses the instance id instead.
void OpenController(int deviceIndex) {
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id >= 0 && Controllers().count(id)) return;  // already open (start-up sends "added" too)
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc) {
        // A controller that fails to open is left out of the map and never announced to Input.
        Console::Warn(std::string("input: cannot open game controller ") + std::to_string(deviceIndex) + ": " +
                      SDL_GetError());
        return;
    }
    // The id is read again from the opened handle, since the lookup by index may have failed with
    // a negative value.
    id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
    Controllers()[id] = gc;
    Input::FeedGamepadAdded(id);
    const char* name = SDL_GameControllerName(gc);
    Console::Log(std::string("input: game controller connected: ") + (name ? name : "unnamed"));
}

// Takes an instance id, not a device index. The removal is fed to Input even when no handle was
// open under that id.
void CloseController(SDL_JoystickID id) {
    auto& open = Controllers();
    if (auto it = open.find(id); it != open.end()) {
        SDL_GameControllerClose(it->second);
        open.erase(it);
        Console::Log("input: game controller disconnected");
    }
    Input::FeedGamepadRemoved(id);
}

// Extra mouse buttons give nullopt; their events still move the pointer but press nothing.
std::optional<MouseButton> MouseFromSdl(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return MouseButton::Left;
        case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
        case SDL_BUTTON_RIGHT: return MouseButton::Right;
        default: return std::nullopt;
    }
}

} // namespace

// The pointer must refer to an SDL_Event; null is ignored. Each event is translated and fed on at
// once, and event types not listed have no effect.
void Input::HandleSdlEvent(const void* sdlEvent) {
    if (!sdlEvent) return;
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    switch (e.type) {
        case SDL_KEYDOWN:
            // Repeats sent while a key is held are dropped, so holding a key counts as one press.
            if (!e.key.repeat) FeedKey(KeyFromSdl(e.key.keysym.sym), true);
            break;
        case SDL_KEYUP:
            FeedKey(KeyFromSdl(e.key.keysym.sym), false);
            break;

        case SDL_CONTROLLERDEVICEADDED:
            // The same field means different things in the two events: a device index when added,
            // an instance id when removed.
            OpenController(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            CloseController(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (auto b = ButtonFromSdl(e.cbutton.button))
                FeedGamepadButton(e.cbutton.which, *b, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            OnAxis(e.caxis);
            break;

        // Mouse events SDL makes up from touches are left out: the fingers are tracked themselves.
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                FeedMouseMotion({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            // The position goes in before the button, so a press or release is seen where it
            // happened even if no motion event came before it.
            FeedMouseMotion({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            if (auto b = MouseFromSdl(e.button.button)) FeedMouseButton(*b, e.type == SDL_MOUSEBUTTONDOWN);
            break;

        case SDL_FINGERDOWN:
            // SDL gives finger positions as fractions of the window, 0 to 1 with y downwards,
            // whereas the mouse positions above are in window coordinates. A finger at the centre
            // arrives as (0.5, 0.5).
            FeedTouchDown(e.tfinger.fingerId, {e.tfinger.x, e.tfinger.y});
            break;
        case SDL_FINGERMOTION:
            FeedTouchMove(e.tfinger.fingerId, {e.tfinger.x, e.tfinger.y});
            break;
        case SDL_FINGERUP:
            FeedTouchUp(e.tfinger.fingerId, {e.tfinger.x, e.tfinger.y});
            break;

        case SDL_WINDOWEVENT:
            // Once focus is gone, the key-up for a held key may go to another window, which would
            // leave the key stuck down here.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll();
            else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SetWindowSize(e.window.data1, e.window.data2);
            break;
        // In the background the matching finger-up events may not arrive either, so touches are
        // ended as well as keys and buttons.
        case SDL_APP_WILLENTERBACKGROUND:
            ReleaseAll();
            CancelTouches();
            break;
        default:
            break;
    }
}

// Applies the keyboard setting and bindings before touching SDL, so a failed controller start
// still leaves those in place. The flag stays false in that case and a later call tries again.
void Input::StartDevices() {
    SetKeyboardEnabled(Prefs::GetInt(kKeyboardSetting, 1) != 0);
    SetBindings(BindingTable::LoadForGame());
    if (!g_subsystemStarted) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            Console::Warn(std::string("input: no game controller support: ") + SDL_GetError());
            return;
        }
        g_subsystemStarted = true;
    }
    // Mappings must be loaded before the loop, because SDL_IsGameController accepts only joysticks
    // that have one.
    LoadControllerMappings();
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) OpenController(i);
}

// Handles are closed while the subsystem is still running, and Input hears of each removal. The
// map is cleared after the loop because erasing inside it would invalidate the iteration.
void Input::StopDevices() {
    auto& open = Controllers();
    for (auto& [id, gc] : open) {
        SDL_GameControllerClose(gc);
        FeedGamepadRemoved(id);
    }
    open.clear();
    if (g_subsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        g_subsystemStarted = false;
    }
}

// Returns how many mappings were added, or -1 both when there is no such file and when SDL cannot
// read it. Only the second case warns, since most places are optional. The error_code overload
// keeps a failed lookup from throwing.
int Input::LoadControllerMappingsFrom(const std::string& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return -1;
    int added = SDL_GameControllerAddMappingsFromFile(file.c_str());
    if (added < 0) Console::Warn("input: controller mappings in " + file + " unreadable: " + SDL_GetError());
    return added;
}

std::vector<std::string> Input::ControllerMappingPlaces() {
    // System databases first, then the file the environment names, then ours, then the player's:
    // a later mapping of a controller replaces an earlier one.
    std::vector<std::string> places = {
        "/usr/share/sdl2/gamecontrollerdb.txt",
        "/usr/local/share/sdl2/gamecontrollerdb.txt",
        "/usr/share/gamecontrollerdb/gamecontrollerdb.txt",
    };
    // A variable that is set but empty counts as unset.
    if (const char* named = SDL_getenv("SDL_GAMECONTROLLERCONFIG_FILE"); named && *named) places.emplace_back(named);
    places.push_back(Application::ResourcesPath() + "/Input/gamecontrollerdb.txt");
    places.push_back(Application::PersistentDataPath() + "/gamecontrollerdb.txt");
    return places;
}

int Input::LoadControllerMappings() {
    int total = 0;
    for (const auto& file : ControllerMappingPlaces()) {
        int n = LoadControllerMappingsFrom(file);
        // SDL counts new mappings only, so a file that merely updates known ones gives 0 and is
        // neither logged nor totalled. Missing files give -1 and are skipped the same way.
        if (n > 0) {
            Console::Log("input: " + std::to_string(n) + " controller mappings from " + file);
            total += n;
        }
    }
    return total;
}

} // namespace eng
