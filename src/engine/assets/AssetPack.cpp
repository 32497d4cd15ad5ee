/*
 * Packs named assets into one BSON document and reads such a document back. FromMemory checks
 * nesting depth, then the header, then each entry, and throws PackError at the first problem, so a
 * caller gets a complete pack or none. LoadTemplate parses an entry on first use and keeps the
 * result in loaded_, apart from the raw entries_, which is why Unload can drop the bytes and leave
 * parsed templates available.
 */
#include "engine/assets/AssetPack.h"

#include "engine/assets/Template.h"
#include "engine/core/Console.h"
#include "engine/serial/Bson.h"
#include "engine/serial/Json.h"

namespace eng {

const char* AssetKindName(AssetKind k) {
    switch (k) {
    case AssetKind::Template: return "template";
    case AssetKind::Text: return "text";
    case AssetKind::Bytes: return "bytes";
    }
    return "bytes";
}

std::optional<AssetKind> AssetKindFromName(std::string_view name) {
    if (name == "template") return AssetKind::Template;
    if (name == "text") return AssetKind::Text;
    if (name == "bytes") return AssetKind::Bytes;
    return std::nullopt;
}

namespace {

// The ordinary tree builder, stopping the parse at a level deeper than `maxDepth`.
class DepthLimitedDom : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    // The base class methods are not virtual: the parser is a template that calls this type
    // directly, so the versions here take effect by hiding the base ones.
    DepthLimitedDom(Json& root, int maxDepth) : json_sax_dom_parser(root, true), max_(maxDepth) {}
    bool start_object(std::size_t n) { return Open() && json_sax_dom_parser::start_object(n); }
    bool start_array(std::size_t n) { return Open() && json_sax_dom_parser::start_array(n); }
    bool end_object() {
        --depth_;
        return json_sax_dom_parser::end_object();
    }
    bool end_array() {
        --depth_;
        return json_sax_dom_parser::end_array();
    }
    bool tooDeep = false;

private:
    bool Open() {
        // Counts the level before building it, so level maxDepth is accepted and the next refused
        // without creating a node. Returning false stops the parser; tooDeep tells this apart from
        // damaged data.
        if (++depth_ <= max_) return true;
        tooDeep = true;
        return false;
    }
    int max_;
    int depth_ = 0;
};

} // namespace

// Names are written as given. FromMemory refuses duplicates, so they must be unique for the result
// to load.
std::vector<uint8_t> AssetPack::Build(const std::string& mainAsset, const std::vector<PackEntry>& entries) {
    Json doc = Json::object();
    doc["format"] = "waveguard-pack";
    doc["version"] = 1;
    doc["main"] = mainAsset;
    Json list = Json::array();
    for (const auto& e : entries) {
        Json a = Json::object();
        a["name"] = e.name;
        a["kind"] = AssetKindName(e.kind);
        a["data"] = Json::binary(e.data);
        list.push_back(std::move(a));
    }
    doc["assets"] = std::move(list);
    return Json::to_bson(doc);
}

std::shared_ptr<AssetPack> AssetPack::FromMemory(std::span<const uint8_t> bytes, const std::string& source) {
    Json doc;
    try {
        // The BSON reader builds the tree recursively: the depth is checked on the document's own
        // sizes first, and counted again as the reader opens each level (it walks the elements
        // without the sizes, so the two views of damaged bytes can differ).
        serial::CheckBsonDepth(bytes, kMaxJsonDepth);
        DepthLimitedDom sax(doc, kMaxJsonDepth);
        // The last argument makes the parse strict: bytes left over after the document count as an
        // error.
        const bool ok = Json::sax_parse(bytes.begin(), bytes.end(), &sax, nlohmann::json::input_format_t::bson, true);
        if (sax.tooDeep) throw PackError(source + ": not a resource pack (nests deeper than " + std::to_string(kMaxJsonDepth) + " levels)");
        if (!ok || sax.is_errored()) throw PackError(source + ": not a resource pack (damaged BSON)");
    } catch (const PackError&) {
        // This message already names the source, so it passes through without being wrapped again
        // below.
        throw;
    } catch (const std::exception& e) {
        throw PackError(source + ": not a resource pack (" + e.what() + ")");
    }
    // Every call throws, so the lines after a check can rely on it, as the dereference of kind
    // does.
    auto fail = [&](const std::string& where, const std::string& what) { throw PackError(source + ": " + where + ": " + what); };
    if (!doc.is_object() || !doc.contains("format") || !doc["format"].is_string() ||
        doc["format"].get<std::string>() != "waveguard-pack")
        fail("format", "expected \"waveguard-pack\"");
    if (!doc.contains("version") || !doc["version"].is_number_integer() || doc["version"].get<int>() != 1)
        fail("version", "expected 1");
    auto pack = std::make_shared<AssetPack>();
    pack->source_ = source;
    // The main asset is optional: a missing or non-string value leaves main_ at its default and
    // raises no error.
    if (doc.contains("main") && doc["main"].is_string()) pack->main_ = doc["main"].get<std::string>();
    if (!doc.contains("assets") || !doc["assets"].is_array()) fail("assets", "expected an array");
    const Json& assets = doc["assets"];
    for (size_t i = 0; i < assets.size(); ++i) {
        const Json& a = assets[i];
        std::string where = "assets[" + std::to_string(i) + "]";
        if (!a.is_object() || !a.contains("name") || !a["name"].is_string()) fail(where, "missing \"name\"");
        auto kind = a.contains("kind") && a["kind"].is_string() ? AssetKindFromName(a["kind"].get<std::string>()) : std::nullopt;
        if (!kind) fail(where + ".kind", "expected template, text or bytes");
        if (!a.contains("data") || !a["data"].is_binary()) fail(where + ".data", "expected binary data");
        PackEntry e;
        e.name = a["name"].get<std::string>();
        // Searches the entries read so far, which keeps names unique and makes the first match in
        // Find the only one.
        if (pack->Find(e.name)) fail(where + ".name", "duplicate asset '" + e.name + "'");
        e.kind = *kind;
        const auto& bin = a["data"].get_binary();
        e.data.assign(bin.begin(), bin.end());
        pack->entries_.push_back(std::move(e));
    }
    return pack;
}

// The pointer refers into entries_, so it is valid only until Unload clears them.
const PackEntry* AssetPack::Find(std::string_view name) const {
    for (const auto& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

std::shared_ptr<const Template> AssetPack::LoadTemplate(std::string_view name) {
    // The cache is asked before the entries, so a template parsed earlier is still found after
    // Unload(false), while one never loaded gives null. A failed parse is logged and not cached,
    // so the next call tries again.
    for (auto& [n, t] : loaded_)
        if (n == name) return t;
    const PackEntry* e = Find(name);
    if (!e || e->kind != AssetKind::Template) return nullptr;
    try {
        auto t = Template::Parse(std::string(e->data.begin(), e->data.end()), source_ + ":" + std::string(name));
        loaded_.emplace_back(std::string(name), t);
        return t;
    } catch (const TemplateError& err) {
        Console::Error(err.what());
        return nullptr;
    }
}

void AssetPack::Unload(bool unloadAllLoadedObjects) {
    entries_.clear();
    entries_.shrink_to_fit();
    // Drops only the pack's own references; a template that a caller still holds stays alive
    // through its shared pointer.
    if (unloadAllLoadedObjects) loaded_.clear();
    unloaded_ = true;
}

} // namespace eng
