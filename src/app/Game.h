#pragma once

namespace wg {
// Parses the command line, starts the engine and runs the game until it quits. Returns the exit code.
int RunGame(int argc, char** argv);
}
