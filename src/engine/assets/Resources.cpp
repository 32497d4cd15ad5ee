/*
 * Turns a resource path without extension into a file on disk and returns its text, its bytes or a
 * parsed template. Lookups go through FindFile, which refuses paths that could leave the resources
 * folder and tries the caller's extensions in order. Text and bytes are read afresh on each call,
 * while templates go through one process-wide cache that remembers failures too. The cache has no
 * lock, so calls to LoadTemplate and ClearCache must not overlap between threads.
 */
#include "engine/assets/Resources.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "engine/assets/Template.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/FileIO.h"

namespace eng {

namespace fs = std::filesystem;

// A read that throws is logged here; an empty result from ReadRegularFile comes back as nullopt
// with no message from this function.
std::optional<std::string> ReadWholeFile(const std::string& file) {
    std::optional<std::vector<uint8_t>> bytes;
    try {
        bytes = ReadRegularFile(file, kMaxTextBytes);
    } catch (const FileReadError& e) {
        Console::Error(e.what());
        return std::nullopt;
    }
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool Resources::IsSafePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    size_t start = 0;
    // The bound includes path.size() so that a trailing slash yields one last empty part: "Units/"
    // gives "Units", then "" at start 6, and is refused.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        std::string_view part = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part == ".." || part == "." || part.empty()) return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return path.find('\0') == std::string_view::npos;
}

std::optional<std::string> Resources::FindFile(std::string_view path, std::initializer_list<std::string_view> exts) {
    if (!IsSafePath(path)) return std::nullopt;
    std::string base = Application::ResourcesPath() + "/" + std::string(path);
    // The first extension that names a regular file wins, so the list is a priority order:
    // LoadText prefers .txt, LoadBytes prefers .bytes.
    for (std::string_view ext : exts) {
        std::string f = base + std::string(ext);
        std::error_code ec;
        if (fs::is_regular_file(f, ec)) return f;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    auto f = FindFile(path, {".txt", ".json", ".bytes"});
    return f ? ReadWholeFile(*f) : std::nullopt;
}

std::optional<std::vector<uint8_t>> Resources::LoadBytes(std::string_view path) {
    auto f = FindFile(path, {".bytes", ".txt", ".json"});
    if (!f) return std::nullopt;
    auto text = ReadWholeFile(*f);
    if (!text) return std::nullopt;
    return std::vector<uint8_t>(text->begin(), text->end());
}

bool Resources::Exists(std::string_view path) {
    return FindFile(path, {".bytes", ".txt", ".json", ".prefab", ".scene", ".png", ".svg"}).has_value();
}

namespace {
std::unordered_map<std::string, std::shared_ptr<const Template>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<const Template>> cache;
    return cache;
}
} // namespace

std::shared_ptr<const Template> Resources::LoadTemplate(std::string_view path) {
    std::string key(path);
    if (auto it = Cache().find(key); it != Cache().end()) return it->second;
    auto file = FindFile(path, {".prefab", ".scene"});
    // A missing or broken template is reported once and remembered, not looked for every frame.
    if (!file) {
        Console::Error("Template not found: " + key);
        Cache()[key] = nullptr;
        return nullptr;
    }
    auto text = ReadWholeFile(*file);
    try {
        auto t = Template::Parse(text.value_or(""), *file);
        Cache()[key] = t;
        return t;
    } catch (const TemplateError& e) {
        Console::Error(e.what());
        Cache()[key] = nullptr;
        return nullptr;
    }
}

// Forgets remembered failures as well, so a template that was missing is looked for on disk again.
// Templates still held elsewhere live on through their shared_ptr.
void Resources::ClearCache() { Cache().clear(); }

} // namespace eng
