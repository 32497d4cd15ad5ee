#include "app/Game.h"

namespace wg {
int RunGame(int, char**) { return 0; }
}
