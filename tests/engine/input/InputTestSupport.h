/*
 * Builds SDL events by hand and feeds them straight into eng::Input, so a test decides exactly
 * what arrives between two frames. The usual path is a builder such as KeyEvent or Finger, then
 * Send, then Frame, after which the test reads the input state. That state is static and shared by
 * the tests, so InputFixture puts it back before and after each one, and table-driven tests call
 * Fresh between their cases.
 */
#pragma once
// Synthetic SDL events for the input tests: filled by hand, no device needed.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input/Input.h"

namespace wgtest::input {

inline SDL_Event KeyEvent(SDL_Keycode key, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    return e;
}

inline SDL_Event PadButton(SDL_JoystickID pad, SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(button);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

inline SDL_Event PadAxis(SDL_JoystickID pad, SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
}

// SDL gives which two meanings: a device index in SDL_CONTROLLERDEVICEADDED, but a joystick
// instance id in SDL_CONTROLLERDEVICEREMOVED.
inline SDL_Event PadDevice(Uint32 type, Sint32 which) {
    SDL_Event e{};
    e.type = type;
    e.cdevice.which = which;
    return e;
}

// x and y are fractions of the window from 0 to 1, with y pointing down, as SDL reports touches.
inline SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = 1;
    return e;
}

inline void Send(const SDL_Event& e) { eng::Input::HandleSdlEvent(&e); }

// Every input test starts from nothing held, the shipped command table, and a 1000 x 500 window
// that is the screen (y flipped).
class InputFixture : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    void TearDown() override { Fresh(); }
    static void Fresh() {
        eng::Input::Reset();
        eng::Input::SetBindings(eng::BindingTable::Defaults());
        eng::Input::SetKeyboardEnabled(true);
        eng::Input::SetStickDeadZone(0.125f, 0.925f);
        eng::Input::SetWindowSize(1000, 500);
        eng::Input::SetWindowToScreen(nullptr);
    }
    static void Frame() { eng::Input::BeginFrame(); }
};

} // namespace wgtest::input
