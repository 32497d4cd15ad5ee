#pragma once
// Resolves a resource path ("Units/C046", "UI/Prefabs/UIPatchNotes", "Data/Language/en-US") to a
// loaded asset, looking in a cache of recently used assets, the built-in resources and downloaded
// resource packs (files "<resource>.assets" in the scrambled file store). In the loading scene the
// built-in resources win; in the main scene packs do, so that packs can replace built-in assets.
//
// The cache keeps at most 250 entries before an insertion (251 right after one) and drops entries
// unused for 20 minutes, checked on every insertion and every physics step.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/AssetPack.h"
#include "runtime/Singleton.h"

namespace eng {
class Template;
}

namespace wg {

// A loaded asset: a template, or the text (or raw bytes) of a text resource.
struct Resource {
    std::shared_ptr<const eng::Template> tmpl;
    std::optional<std::string> text;
};
using ResourcePtr = std::shared_ptr<const Resource>;

class ResourcesLoader : public BehaviourSingleton<ResourcesLoader> {
public:
    static constexpr size_t MAX_CACHED_OBJECT_NUM = 250;
    static constexpr int64_t MAX_CACHED_OBJECT_TIME = 1200000;  // milliseconds

    std::map<std::string, std::shared_ptr<eng::AssetPack>> PreloadAssetBundles;
    std::unordered_map<std::string, ResourcePtr> cached_object;
    std::vector<std::string> cached_object_keys;  // oldest use first
    std::vector<int64_t> cached_object_times;

    static ResourcePtr Load(const std::string& resource);
    static std::shared_ptr<const eng::Template> LoadTemplate(const std::string& resource);
    static std::optional<std::string> LoadText(const std::string& resource);

    ResourcePtr getCachedObject(const std::string& resource);
    void pushCacheObject(const std::string& resource, ResourcePtr asset);
    std::shared_ptr<eng::AssetPack> GetPreloadBundle(const std::string& resource);
    // The pack file of `resource` opened in memory; nothing when there is none (or it is damaged,
    // which is logged).
    static std::shared_ptr<eng::AssetPack> CreateFromFileSync(const std::string& resource);
    // Writes a pack for `resource` into the file store (the tools and tests use this).
    static void WritePack(const std::string& resource, std::vector<uint8_t> packBytes);

    void FixedUpdate() override { RemoveTimedOut(); }

private:
    void RemoveTimedOut();
    void Forget(size_t index);
    ResourcePtr FromPack(eng::AssetPack& pack, const std::string& resource, bool uiTemplate);
};

} // namespace wg
