#pragma once
// Built-in resources: files under the resources folder, addressed by path without extension
// ("Units/C046", "Data/Role"). Templates are "<path>.prefab", scenes "<path>.scene" (JSON),
// tables "<path>.bytes", texts "<path>.txt" or ".json", sprites "<path>.png" or ".svg".
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Template;

class Resources {
public:
    // The file behind a resource path with one of the extensions, if any. Paths that climb out of
    // the resources folder ("..") or are absolute name nothing.
    static std::optional<std::string> FindFile(std::string_view path, std::initializer_list<std::string_view> exts);
    static bool IsSafePath(std::string_view path);
    static std::optional<std::string> LoadText(std::string_view path);
    static std::optional<std::vector<uint8_t>> LoadBytes(std::string_view path);
    static bool Exists(std::string_view path);
    // Parsed template, cached by path. A missing template logs one line and yields nullptr; a
    // malformed one logs the file and the element and yields nullptr.
    static std::shared_ptr<const Template> LoadTemplate(std::string_view path);
    static void ClearCache();
};

std::optional<std::string> ReadWholeFile(const std::string& file);

} // namespace eng
