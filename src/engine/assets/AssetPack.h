#pragma once
// A resource pack: an archive of named assets opened from memory. Packs let downloaded content
// replace or add to the built-in resources without a new build.
//
// The bytes are one BSON document:
//   { "format": "waveguard-pack", "version": 1, "main": "<name of the main asset>",
//     "assets": [ { "name": "UIPatchNotes", "kind": "template", "data": <binary> }, ... ] }
// Kinds: "template" (the JSON text of a template), "text", "bytes". Names are unique in a pack.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Template;

class PackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class AssetKind { Template, Text, Bytes };

struct PackEntry {
    std::string name;
    AssetKind kind = AssetKind::Bytes;
    std::vector<uint8_t> data;
};

class AssetPack {
public:
    // Reads a pack; PackError says what is wrong with bytes that are not one.
    static std::shared_ptr<AssetPack> FromMemory(std::span<const uint8_t> bytes, const std::string& source);
    static std::vector<uint8_t> Build(const std::string& mainAsset, const std::vector<PackEntry>& entries);

    const std::string& MainAssetName() const { return main_; }
    bool Contains(std::string_view name) const { return Find(name) != nullptr; }
    const PackEntry* Find(std::string_view name) const;
    const std::vector<PackEntry>& Entries() const { return entries_; }
    // The template named `name`, parsed on first use (nullptr when missing, of another kind, or
    // malformed; a malformed one is logged with the pack and element).
    std::shared_ptr<const Template> LoadTemplate(std::string_view name);
    // Releases the pack's bytes; with `unloadAllLoadedObjects` false, templates already loaded
    // stay valid for whoever holds them.
    void Unload(bool unloadAllLoadedObjects);
    bool Unloaded() const { return unloaded_; }

private:
    std::string source_;
    std::string main_;
    std::vector<PackEntry> entries_;
    std::vector<std::pair<std::string, std::shared_ptr<const Template>>> loaded_;
    bool unloaded_ = false;
};

const char* AssetKindName(AssetKind k);
std::optional<AssetKind> AssetKindFromName(std::string_view name);

} // namespace eng
