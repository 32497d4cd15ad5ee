#pragma once
// The one owner of the game's time scale. Screens that freeze the game (the pause, the result
// screen, the power wheel, a dialog, a tutorial tip) open a freeze request and close it when they
// go; gameplay effects (slow motion, the finishing blow) set the base scale. The game runs at 0
// while any freeze is open and at the base scale otherwise, so a screen never puts back a value
// that another one set, whatever order they open and close in.
#include <cstdint>
#include <string>

namespace eng {

class GameSpeed {
public:
    using Token = std::uint64_t;  // 0 stands for "no open request"

    // Opens a freeze request; `who` names it in the log and in `Describe()`.
    static Token Freeze(std::string who);
    // Closes the request once and sets `token` to 0; closing 0 or a closed request does nothing.
    static void Release(Token& token);
    static bool frozen();
    static int openFreezes();

    // The scale the game runs at when nothing freezes it (1, or a slow motion).
    static void SetBase(float scale);
    static float base();

    // The open requests, for logs and summaries ("pause, result").
    static std::string Describe();
    // No open request and a base of 1: a new scene, a test.
    static void Reset();
};

} // namespace eng
