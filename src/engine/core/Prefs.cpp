/*
 * Serves preferences from one JSON object in memory, filled from disk on first use. Every read and
 * change goes through Doc, which loads the file if needed and falls back to an empty object when
 * the file is missing or unusable. Changes reach the disk only through Save, and Reload makes the
 * next access load again.
 */
#include "engine/core/Prefs.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/FileIO.h"
#include "engine/serial/Json.h"

namespace eng {

namespace {
struct Store {
    bool loaded = false;
    Json doc = Json::object();
};
Store& S() {
    static Store s;
    return s;
}
// A preferences file that cannot be used is moved aside (kept for a look, never deleted) and the
// game starts with the defaults.
void SetAside(const std::string& path, const std::string& why) {
    std::string aside = SetFileAside(path, "corrupt");
    if (aside.empty())
        Console::Error("Preferences file " + path + " " + why + "; starting with defaults (it could not be moved aside)");
    else
        Console::Error("Preferences file " + path + " " + why + "; moved aside to " + aside + ", starting with defaults");
}

Json& Doc() {
    Store& s = S();
    if (!s.loaded) {
        // Set before reading, so a failed load is not repeated, and its error not logged again, on
        // each later access.
        s.loaded = true;
        s.doc = Json::object();
        const std::string path = Prefs::FilePath();
        std::optional<std::vector<std::uint8_t>> bytes;
        try {
            bytes = ReadRegularFile(path, kMaxTextBytes);
        } catch (const FileReadError& e) {
            SetAside(path, std::string("cannot be read (") + e.what() + ")");
        }
        // Stays empty both when no file exists, which is normal on a first run and logs nothing,
        // and when the read threw.
        if (bytes) {
            std::string why;
            Json parsed = ParseJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &why);
            if (parsed.is_discarded()) SetAside(path, "is not valid JSON (" + why + ")");
            else if (!parsed.is_object()) SetAside(path, "is not a JSON object");
            else s.doc = std::move(parsed);
        }
    }
    return s.doc;
}
} // namespace

std::string Prefs::FilePath() { return Application::PersistentDataPath() + "/prefs.json"; }

int Prefs::GetInt(std::string_view key, int defaultValue) {
    auto& d = Doc();
    auto it = d.find(key);
    // A value of another type counts as missing: a stored "5" or 5.0 gives the default.
    return it != d.end() && it->is_number_integer() ? it->get<int>() : defaultValue;
}

// Inserts the key or replaces its old value, whatever type that had.
void Prefs::SetInt(std::string_view key, int value) { Doc()[std::string(key)] = value; }

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    auto& d = Doc();
    auto it = d.find(key);
    return it != d.end() && it->is_string() ? it->get<std::string>() : std::string(defaultValue);
}

void Prefs::SetString(std::string_view key, std::string_view value) { Doc()[std::string(key)] = std::string(value); }

bool Prefs::HasKey(std::string_view key) { return Doc().contains(key); }

void Prefs::DeleteKey(std::string_view key) { Doc().erase(std::string(key)); }

void Prefs::DeleteAll() { Doc() = Json::object(); }

bool Prefs::Save() {
    const std::string path = FilePath();
    // Doc loads the file first if nothing has used it yet, so an early Save writes the stored
    // settings back instead of an empty object.
    const std::string text = Doc().dump(2) + "\n";
    std::string error;
    if (WriteFileAtomic(path, text.data(), text.size(), &error)) return true;
    Console::Warn("Cannot write preferences to " + path + ": " + error);
    return false;
}

// Only clears the flag; the next access does the reading, and changes not yet saved are lost then.
void Prefs::Reload() { S().loaded = false; }

} // namespace eng
