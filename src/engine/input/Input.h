#pragma once
// Input state as the game reads it: keys, gamepads, the mouse and touches.
//
// Devices report changes as they arrive (the app host passes every SDL event to HandleSdlEvent);
// BeginFrame, run once at the start of each frame in the Input phase, turns what arrived into this
// frame's states: "held", "pressed this frame" and "released this frame". A press and release that
// both arrive between two frames still reads as pressed for one frame and released in the next,
// so short taps are never lost. After BeginFrame the input actions are updated and their callbacks
// run.
//
// Key states the game reads are the union of three sources: the keyboard (through the binding
// table, see Bindings.h), gamepad buttons bound to commands, and virtual keys that on-screen buttons
// set. Edges are computed on the union, so an on-screen button and a keyboard key are
// indistinguishable to the reader.
//
// Screen positions (mouse, touches) are pixels of the logical screen, origin at the bottom left,
// y up, like Camera::WorldToScreenPoint.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Bindings.h"
#include "engine/input/ControlPath.h"
#include "engine/input/Keys.h"

namespace eng {

class Engine;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int64_t id = 0;                 // finger id, stable while the finger is down
    TouchPhase phase = TouchPhase::Began;
    Vec2 startScreenPosition;       // where the finger came down
    Vec2 screenPosition;            // where it is now (where it left, once ended)
    Vec2 delta;                     // movement since the previous frame
    float startTime = 0;            // unscaled time of the touch-down
    bool IsActive() const { return phase != TouchPhase::Ended && phase != TouchPhase::Canceled; }
};

class Input {
public:
    // ---- the frame ----------------------------------------------------------------------------
    // Adds BeginFrame as an Input-phase hook of the engine (once per engine).
    static void Attach(Engine& engine);
    // Computes this frame's states from what arrived since the last call, then updates the
    // enabled input actions. Within one engine frame further calls do nothing.
    static void BeginFrame();
    // Takes an SDL_Event* (as void*, so callers need no SDL header): keys, mouse, fingers,
    // controller hot-plug, buttons and axes, focus loss.
    static void HandleSdlEvent(const void* sdlEvent);
    // Reads the keyboard setting and the command table (BindingTable::LoadForGame), opens the
    // game-controller subsystem, loads a mapping database where one is installed and opens the
    // controllers already connected. StopDevices closes them.
    static void StartDevices();
    static void StopDevices();
    // Loads every controller mapping database found in ControllerMappingPlaces, in that order
    // (a later mapping of a controller replaces an earlier one); returns the number of mappings
    // added, 0 when none is installed.
    static int LoadControllerMappings();
    // The system's places (/usr/share/sdl2/gamecontrollerdb.txt and the like), the file named by
    // the environment variable SDL_GAMECONTROLLERCONFIG_FILE, the resource folder's
    // Input/gamecontrollerdb.txt and the persistent folder's gamecontrollerdb.txt.
    static std::vector<std::string> ControllerMappingPlaces();
    // Loads one database file; -1 when it cannot be read.
    static int LoadControllerMappingsFrom(const std::string& file);
    // Forgets every device state, touch and virtual input (tests, returning to the title); the
    // command table and the window's mapping stay.
    static void Reset();

    // ---- keys (through the binding table and the virtual keys) --------------------------------
    static bool GetKey(Key key);      // held
    static bool GetKeyDown(Key key);  // pressed this frame
    static bool GetKeyUp(Key key);    // released this frame
    // The keyboard alone, as the device reports it now (no bindings, no virtual keys).
    static bool GetPhysicalKey(Key key);
    // Whether anything can feed the key states: the keyboard (unless switched off), a connected
    // gamepad, or on-screen buttons (from their first SetVirtualKey call on).
    static bool HasKeyboard();
    // Switches the physical keyboard off (its events are ignored, held keys released), to play as
    // on a phone without one. On by default; StartDevices applies the stored preference
    // kKeyboardSetting (0 off, 1 on).
    static constexpr const char* kKeyboardSetting = "Input.Keyboard";
    static void SetKeyboardEnabled(bool enabled);
    static bool KeyboardEnabled();
    // On-screen buttons hold and release keys through this.
    static void SetVirtualKey(Key key, bool down);

    // ---- the command table -------------------------------------------------------------------
    static const BindingTable& Bindings();
    static void SetBindings(BindingTable table);
    // Held state of a command of the table (the state of its key).
    static bool GetCommand(std::string_view command);
    // A controls screen's edits: they change the live table and store what differs from the
    // shipped table in the preferences at once. RebindCommand puts `input` in a command's slot
    // (slot == count appends) and takes it away from every other command; SetCommandInputs
    // replaces a command's list. False, and no change, for an unknown command, a bad slot or an
    // input that cannot hold a key. ResetBindings returns to the shipped table.
    static bool RebindCommand(std::string_view command, size_t slot, std::string input);
    static bool SetCommandInputs(std::string_view command, std::vector<std::string> inputs);
    static void ResetBindings();
    // The control path of an input first pressed this frame (a key, a gamepad button or a trigger
    // passing half way), as the table writes it, for a controls screen waiting for "press the new
    // key"; nullopt when none was. Reads the devices, not the command keys.
    static std::optional<std::string> PressedControlPath();

    // ---- gamepads (any connected pad counts) ------------------------------------------------
    static int GamepadCount();
    static bool GetGamepadButton(GamepadButton b);
    static bool GetGamepadButtonDown(GamepadButton b);
    static bool GetGamepadButtonUp(GamepadButton b);
    // Left stick: the physical sticks after the dead zone, combined with the virtual stick; the
    // longer of the two wins. y is up.
    static Vec2 GetLeftStick();
    static Vec2 GetPhysicalLeftStick();
    static Vec2 GetRightStick();
    static float GetTrigger(bool right);
    // The on-screen stick writes here (clamped to length 1).
    static void SetVirtualLeftStick(Vec2 value);
    static Vec2 VirtualLeftStick();
    // Radial dead zone: lengths below `inner` read as 0, above `outer` as 1, linear in between.
    static void SetStickDeadZone(float inner, float outer);

    // ---- mouse ------------------------------------------------------------------------------
    static bool GetMouseButton(MouseButton b);
    static bool GetMouseButtonDown(MouseButton b);
    static bool GetMouseButtonUp(MouseButton b);
    static Vec2 MousePosition();

    // ---- touches ----------------------------------------------------------------------------
    // Touches down this frame, plus those that ended or were canceled since the previous frame
    // (they stay listed, with that phase, until the next BeginFrame after their end).
    static const std::vector<Touch>& ActiveTouches();
    static const Touch* FindTouch(int64_t id);

    // ---- window to screen -------------------------------------------------------------------
    // The window's size in the units of mouse events (touches arrive as fractions of it).
    static void SetWindowSize(int width, int height);
    // Maps a window point (pixels, origin top left, y down) to a screen point. The default flips y
    // within the window's height, for a window the size of the logical screen.
    static void SetWindowToScreen(std::function<Vec2(Vec2 windowPoint)> map);

    // ---- reading controls ---------------------------------------------------------------------
    // The value of a control this frame: buttons and keys 0 or 1, triggers 0..1, stick parts
    // 0..1 (x and y -1..1). Keys read the game's key states; `physical` reads the devices alone
    // (keyboard, physical sticks), as the command table does.
    static float ReadControl(const Control& c, bool physical = false);
    static Vec2 ReadControlVector(const Control& c);

    // ---- the device layer's side (sdlInput.cpp and tests of it feed these) ---------------------
    static void FeedKey(Key key, bool down);
    static void FeedGamepadAdded(int32_t pad);
    static void FeedGamepadRemoved(int32_t pad);
    static void FeedGamepadButton(int32_t pad, GamepadButton b, bool down);
    static void FeedGamepadAxis(int32_t pad, GamepadAxis axis, float value);  // sticks -1..1 y up; triggers 0..1
    static void FeedMouseButton(MouseButton b, bool down);
    static void FeedMouseMotion(Vec2 windowPoint);
    static void FeedTouchDown(int64_t id, Vec2 windowFraction);
    static void FeedTouchMove(int64_t id, Vec2 windowFraction);
    static void FeedTouchUp(int64_t id, Vec2 windowFraction);
    static void CancelTouches();
    static void ReleaseAll();  // focus lost: every held physical key and button lets go
    static Vec2 WindowToScreen(Vec2 windowPoint);
    static Vec2 WindowSize();
};

} // namespace eng
