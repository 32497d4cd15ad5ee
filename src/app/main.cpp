/*
 * Starts the game with the command line and returns RunGame's result.
 */
#include "app/Game.h"

int main(int argc, char** argv) { return wg::RunGame(argc, argv); }
