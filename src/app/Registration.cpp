#include "app/Registration.h"

#include "runtime/RuntimeComponents.h"

namespace wg {

void RegisterAllComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterRuntimeComponents();
}

} // namespace wg
