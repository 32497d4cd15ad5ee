// Language files: key=value lines of any text.
#include <cstdint>
#include <string_view>

#include "runtime/LocalizationManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)wg::ParseLanguageFile(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
