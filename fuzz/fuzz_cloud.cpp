// What the cloud folder's server and the netrc file hand the game: a folder listing, a saved
// game's metadata and the netrc text are read without crashing, and what comes out is usable.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "platform/GamesService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using wg::platform::WebDavGamesService;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string& name : WebDavGamesService::ListingNames(text))
        if (name.size() > size) std::abort();  // a name comes from the answer, never from nowhere
    wg::platform::SavedGameInfo info;
    WebDavGamesService::ParseMetadata(std::span<const uint8_t>(data, size), info);
    if (info.playedSeconds < 0) std::abort();
    (void)WebDavGamesService::NetrcLogin(std::string(text), "127.0.0.1");
    return 0;
}
