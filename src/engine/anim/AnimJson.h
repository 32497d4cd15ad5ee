/*
 * Reads checked values out of a JSON document and throws a DecodeError at the first mismatch. A
 * caller starts with ParseDocument, then walks down from the root, extending the path with Join
 * and Index and passing it to the typed readers. The reader stores only the source name, so an
 * error points to the right element only if the caller passes the matching path. References and
 * pointers it hands out lead into the caller's document, which must outlive them.
 */
#pragma once
// Small readers shared by the clip and controller parsers: each names the file and the element
// when the document does not have the expected shape.
#include <string>
#include <string_view>

#include "engine/serial/Errors.h"
#include "engine/serial/Json.h"

namespace eng::animjson {

class Reader {
public:
    explicit Reader(std::string source) : source_(std::move(source)) {}

    [[noreturn]] void Fail(const std::string& path, const std::string& detail) const {
        throw serial::DecodeError(source_, path, detail);
    }

    Json ParseDocument(std::string_view text) const {
        std::string why;
        Json doc = ParseJson(text, &why);
        // Tested before the object check, since a discarded value is not an object either and the
        // parser's reason would be lost.
        if (doc.is_discarded()) throw serial::DecodeError(source_, "", "is not valid JSON (" + why + ")");
        if (!doc.is_object()) throw serial::DecodeError(source_, "", "is not a JSON object");
        return doc;
    }

    // Join("", "a") gives "a" and Join("a[0]", "b") gives "a[0].b"; the empty root path adds no
    // leading dot.
    static std::string Join(const std::string& path, std::string_view key) {
        return path.empty() ? std::string(key) : path + "." + std::string(key);
    }
    static std::string Index(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

    // A member that must exist.
    const Json& Required(const Json& obj, const char* key, const std::string& path) const {
        auto it = obj.find(key);
        // A member that is present but null passes here; the typed reader applied to it then
        // reports the wrong type.
        if (it == obj.end()) Fail(Join(path, key), "is missing");
        return *it;
    }
    // An explicit null counts as absent, so both lead to the fallback in the Or readers.
    const Json* Optional(const Json& obj, const char* key) const {
        auto it = obj.find(key);
        return it == obj.end() || it->is_null() ? nullptr : &*it;
    }

    float Number(const Json& v, const std::string& path) const {
        // Integers pass as well as fractions; the value is then narrowed to float.
        if (!v.is_number()) Fail(path, "has type " + std::string(v.type_name()) + ", expected number");
        return v.get<float>();
    }
    std::string String(const Json& v, const std::string& path) const {
        if (!v.is_string()) Fail(path, "has type " + std::string(v.type_name()) + ", expected string");
        return v.get<std::string>();
    }
    bool Bool(const Json& v, const std::string& path) const {
        if (!v.is_boolean()) Fail(path, "has type " + std::string(v.type_name()) + ", expected boolean");
        return v.get<bool>();
    }
    const Json& Array(const Json& v, const std::string& path) const {
        if (!v.is_array()) Fail(path, "has type " + std::string(v.type_name()) + ", expected array");
        return v;
    }
    const Json& Object(const Json& v, const std::string& path) const {
        if (!v.is_object()) Fail(path, "has type " + std::string(v.type_name()) + ", expected object");
        return v;
    }

    // The fallback covers only an absent or null member. One of the wrong type still throws, with
    // the key joined to the path.
    float NumberOr(const Json& obj, const char* key, const std::string& path, float fallback) const {
        const Json* v = Optional(obj, key);
        return v ? Number(*v, Join(path, key)) : fallback;
    }
    bool BoolOr(const Json& obj, const char* key, const std::string& path, bool fallback) const {
        const Json* v = Optional(obj, key);
        return v ? Bool(*v, Join(path, key)) : fallback;
    }
    std::string StringOr(const Json& obj, const char* key, const std::string& path, std::string fallback) const {
        const Json* v = Optional(obj, key);
        return v ? String(*v, Join(path, key)) : fallback;
    }

private:
    std::string source_;
};

} // namespace eng::animjson
