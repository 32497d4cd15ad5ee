/*
 * Load answers from the cache first, then tries built-in resources and packs in an order set by
 * the active scene, and caches what it finds. LoadTemplate and LoadText go through it and pick one
 * half of the result. The cache is a map plus two parallel vectors of keys and use times, which
 * must change together; each use moves an entry to the back, so index 0 is the least recently
 * used. A failed lookup is not remembered, so the next request searches again.
 */
#include "runtime/ResourcesLoader.h"

#include "account/FileStore.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "runtime/Debug.h"
#include "runtime/Local.h"

namespace wg {

namespace {

// A path with a prefab or scene file is settled as a template: if that template fails to load, the
// result is null and the text lookup is not tried.
ResourcePtr LoadBuiltIn(const std::string& resource) {
    if (eng::Resources::FindFile(resource, {".prefab", ".scene"})) {
        auto t = eng::Resources::LoadTemplate(resource);
        if (!t) return nullptr;
        auto r = std::make_shared<Resource>();
        r->tmpl = std::move(t);
        return r;
    }
    if (auto text = eng::Resources::LoadText(resource)) {
        auto r = std::make_shared<Resource>();
        r->text = std::move(*text);
        return r;
    }
    return nullptr;
}

// The name looked up in a pack is the last path part without its extension: "Units/C046.prefab"
// gives "C046". With no slash, npos + 1 wraps to 0 and the whole string is used. A dot at position
// 0 does not count as an extension.
std::string AssetName(const std::string& resource) {
    std::string name = resource.substr(resource.find_last_of('/') + 1);
    if (auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

// Also false when no engine exists, so Load then tries the built-in resources first.
bool InMainScene() { return eng::Engine::Exists() && eng::Engine::Get().ActiveSceneName() == "Main"; }

} // namespace

ResourcePtr ResourcesLoader::Load(const std::string& resource) {
    ResourcesLoader* self = Instance();
    if (!self) return LoadBuiltIn(resource);  // the application is quitting: no cache
    // A hit skips the scene's search order: an asset cached in the loading scene is still served
    // in the main scene until it is dropped.
    if (auto cached = self->getCachedObject(resource)) return cached;

    const bool mainScene = InMainScene();
    if (!mainScene) {
        if (auto r = LoadBuiltIn(resource)) {
            self->pushCacheObject(resource, r);
            return r;
        }
    }
    // Kept literally: UI template paths are "UI/Prefabs/...", so this branch is for packs that
    // follow the older naming.
    const bool uiTemplate = resource.rfind("UI/prefab", 0) == 0;
    // When no preloaded pack matches, the path's own pack file is tried, even for a UI template.
    std::shared_ptr<eng::AssetPack> pack = self->GetPreloadBundle(uiTemplate ? "UI/UiInApp" : resource);
    bool opened = false;
    if (!pack) {
        pack = CreateFromFileSync(resource);
        opened = pack != nullptr;
    }
    ResourcePtr found;
    if (pack) {
        found = self->FromPack(*pack, resource, uiTemplate);
        if (found) self->pushCacheObject(resource, found);
        // Only a pack opened by this call is unloaded; a preloaded one stays registered for later
        // calls.
        if (opened) pack->Unload(false);
    }
    if (!found && mainScene) {
        found = LoadBuiltIn(resource);
        if (found) self->pushCacheObject(resource, found);
    }
    return found;
}

ResourcePtr ResourcesLoader::FromPack(eng::AssetPack& pack, const std::string& resource, bool uiTemplate) {
    std::string name = AssetName(resource);
    const eng::PackEntry* entry = nullptr;
    if (!pack.MainAssetName().empty() && pack.MainAssetName() == name) entry = pack.Find(name);
    if (!entry) entry = pack.Find(name);
    if (!entry) return nullptr;
    auto r = std::make_shared<Resource>();
    if (entry->kind == eng::AssetKind::Template) {
        r->tmpl = pack.LoadTemplate(name);
        if (!r->tmpl) return nullptr;
    } else {
        if (uiTemplate) return nullptr;  // a UI path must name a template
        r->text = std::string(entry->data.begin(), entry->data.end());
    }
    return r;
}

std::shared_ptr<const eng::Template> ResourcesLoader::LoadTemplate(const std::string& resource) {
    ResourcePtr r = Load(resource);
    return r ? r->tmpl : nullptr;
}

std::optional<std::string> ResourcesLoader::LoadText(const std::string& resource) {
    ResourcePtr r = Load(resource);
    return r && r->text ? r->text : std::nullopt;
}

// A hit also counts as a use: the key and its time move to the back of both vectors, which keeps
// them ordered by last use. The map is not modified, so the iterator stays valid for the return.
ResourcePtr ResourcesLoader::getCachedObject(const std::string& resource) {
    auto it = cached_object.find(resource);
    if (it == cached_object.end()) return nullptr;
    for (size_t i = 0; i < cached_object_keys.size(); ++i) {
        if (cached_object_keys[i] != resource) continue;
        cached_object_keys.erase(cached_object_keys.begin() + static_cast<std::ptrdiff_t>(i));
        cached_object_times.erase(cached_object_times.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    cached_object_keys.push_back(resource);
    cached_object_times.push_back(Local::GetMilliseconds());
    return it->second;
}

// Old entries are dropped before the new one is added, so an insertion cannot evict its own asset.
// With 251 entries held, one goes first and the count ends at 251 again.
void ResourcesLoader::pushCacheObject(const std::string& resource, ResourcePtr asset) {
    if (!asset) return;
    while (cached_object_keys.size() > MAX_CACHED_OBJECT_NUM) Forget(0);
    RemoveTimedOut();
    if (cached_object.count(resource)) {
        // Already held (a second load raced the first): refresh it instead of listing it twice.
        for (size_t i = 0; i < cached_object_keys.size(); ++i)
            if (cached_object_keys[i] == resource) {
                Forget(i);
                break;
            }
    }
    cached_object[resource] = std::move(asset);
    cached_object_keys.push_back(resource);
    cached_object_times.push_back(Local::GetMilliseconds());
}

void ResourcesLoader::Forget(size_t index) {
    // The map entry goes first because its key is read from the vector; after the next line this
    // index would name a different asset.
    cached_object.erase(cached_object_keys[index]);
    cached_object_keys.erase(cached_object_keys.begin() + static_cast<std::ptrdiff_t>(index));
    cached_object_times.erase(cached_object_times.begin() + static_cast<std::ptrdiff_t>(index));
}

// Times are appended in order of use, so the scan can stop at the first entry that is still fresh.
// An entry idle for exactly 1200000 ms stays; one more millisecond drops it.
void ResourcesLoader::RemoveTimedOut() {
    const int64_t now = Local::GetMilliseconds();
    while (!cached_object_times.empty() && now - cached_object_times.front() > MAX_CACHED_OBJECT_TIME) Forget(0);
}

std::shared_ptr<eng::AssetPack> ResourcesLoader::GetPreloadBundle(const std::string& resource) {
    auto it = PreloadAssetBundles.find(resource);
    if (it == PreloadAssetBundles.end()) return nullptr;
    // Packs unloaded elsewhere are weeded out here, on lookup, so callers get either a usable pack
    // or null.
    if (!it->second || it->second->Unloaded()) {
        PreloadAssetBundles.erase(it);
        return nullptr;
    }
    return it->second;
}

// Read and parse errors end in null like a missing file, which lets Load go on to its remaining
// sources instead of throwing.
std::shared_ptr<eng::AssetPack> ResourcesLoader::CreateFromFileSync(const std::string& resource) {
    std::optional<std::vector<uint8_t>> bytes;
    try {
        bytes = FileStore::GetFileContents(resource + ".assets");
    } catch (const SaveError& e) {
        Debug::LogError("Resource pack " + resource + ".assets cannot be read: " + e.what());
        return nullptr;
    }
    if (!bytes) return nullptr;
    try {
        return eng::AssetPack::FromMemory(*bytes, resource + ".assets");
    } catch (const eng::PackError& e) {
        Debug::LogError(e.what());
        return nullptr;
    }
}

void ResourcesLoader::WritePack(const std::string& resource, std::vector<uint8_t> packBytes) {
    FileStore::SetFileContents(resource + ".assets", packBytes);
}

} // namespace wg
