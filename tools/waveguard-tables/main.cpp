// waveguard-tables: the content compiler and table inspector.
//   build SRC OUT   compile the JSON table sources in SRC into the game's table resources in OUT
//                   (scrambled BSON "<Name>.bytes"; the text tables as normalised "<Name>.json")
//   dump FILE       decode a table resource with the game's own loader and print it as JSON
//   check DIR       verify the constraints between the content items of the sources in DIR
//   waves [RES]     compile the wave plans from the built tables in RES and print them as JSON
#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "data/ContentCheck.h"
#include "data/Tables.h"
#include "engine/serial/Errors.h"

namespace fs = std::filesystem;

namespace {

std::optional<std::vector<std::uint8_t>> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    std::string text = std::move(s).str();
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Writes only when the bytes differ, so that unchanged tables keep their time stamps.
bool WriteIfChanged(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    if (auto old = ReadBytes(p); old && *old == bytes) return true;
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int Build(const std::string& src, const std::string& outDir) {
    std::error_code ec;
    fs::create_directories(outDir, ec);
    int built = 0, failed = 0;
    for (const wg::TableCodec& codec : wg::TableCodecs()) {
        fs::path in = fs::path(src) / (std::string(codec.name) + ".json");
        if (!fs::exists(in)) continue;
        auto bytes = ReadBytes(in);
        try {
            if (!bytes) throw eng::serial::DecodeError(in.string(), "", "cannot be read");
            std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
            std::string why;
            eng::Json doc = eng::ParseJson(text, &why);
            if (doc.is_discarded()) throw eng::serial::DecodeError(std::string(codec.name), "", "is not valid JSON (" + why + ")");
            auto out = codec.fromJson(doc, codec.name);
            fs::path target = fs::path(outDir) / (std::string(codec.name) + (codec.jsonText ? ".json" : ".bytes"));
            if (!WriteIfChanged(target, out)) throw eng::serial::DecodeError(target.string(), "", "cannot be written");
            ++built;
        } catch (const std::exception& e) {
            std::cerr << "waveguard-tables build: " << e.what() << "\n";
            ++failed;
        }
    }
    std::cout << "waveguard-tables build: " << built << " tables into " << outDir << "\n";
    return failed ? 1 : 0;
}

int Dump(const std::string& file, std::string table) {
    if (table.empty()) table = fs::path(file).stem().string();
    const wg::TableCodec* codec = wg::FindTableCodec(table);
    if (!codec) {
        std::cerr << "waveguard-tables dump: no table named \"" << table << "\" (use --table NAME)\n";
        return 2;
    }
    auto bytes = ReadBytes(file);
    if (!bytes) {
        std::cerr << "waveguard-tables dump: cannot read " << file << "\n";
        return 1;
    }
    try {
        std::cout << codec->toJson(*bytes, codec->resource).dump(2) << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "waveguard-tables dump: " << e.what() << "\n";
        return 1;
    }
}

int Check(const std::string& dir, std::string resources, std::string languages, bool requireResources, bool verbose) {
    fs::path base = fs::path(dir).parent_path();
    if (resources.empty() && fs::is_directory(base / "Resources")) resources = (base / "Resources").string();
    if (languages.empty() && !resources.empty()) languages = (fs::path(resources) / "Data" / "Language").string();
    wg::ContentSet set = wg::LoadContentSources(dir, languages);
    wg::CheckOptions opts;
    opts.requireResources = requireResources;
    if (!resources.empty()) {
        opts.resourceExists = [resources](std::string_view path) {
            for (const char* ext : {".prefab", ".png", ".svg", ".json", ".txt", ".bytes", ".scene"}) {
                std::error_code ec;
                if (fs::is_regular_file(fs::path(resources) / (std::string(path) + ext), ec)) return true;
            }
            return false;
        };
    }
    int errors = 0, warnings = 0;
    for (const auto& v : wg::CheckContent(set, opts)) {
        if (v.warning) {
            if (verbose) std::cout << wg::FormatViolation(v) << "\n";
            ++warnings;
        } else {
            std::cerr << wg::FormatViolation(v) << "\n";
            ++errors;
        }
    }
    std::cout << "waveguard-tables check: " << errors << " errors, " << warnings << " warnings";
    if (warnings && !verbose) std::cout << " (missing templates and sprites; --verbose lists them)";
    std::cout << "\n";
    return errors ? 1 : 0;
}

} // namespace

int WavesCommand(std::string resources);  // Waves.cpp

int main(int argc, char** argv) {
    CLI::App app{"Waveguard table compiler and inspector"};
    app.require_subcommand(1);
    app.failure_message(CLI::FailureMessage::help);

    std::string src, out, file, table, dir, resources, languages;
    bool requireResources = false, verbose = false;
    auto* build = app.add_subcommand("build", "compile the JSON table sources into table resources");
    build->add_option("SRC", src, "folder of the JSON sources")->required()->check(CLI::ExistingDirectory);
    build->add_option("OUT", out, "folder of the table resources")->required();
    auto* dump = app.add_subcommand("dump", "print a table resource as JSON");
    dump->add_option("FILE", file, "a table resource (.bytes or .json)")->required()->check(CLI::ExistingFile);
    dump->add_option("--table", table, "table name when the file name does not give it (Role, Levels, ...)");
    auto* check = app.add_subcommand("check", "verify the constraints between the content items");
    check->add_option("DIR", dir, "folder of the JSON sources")->required()->check(CLI::ExistingDirectory);
    check->add_option("--resources", resources, "built-in resources folder (default: DIR/../Resources)");
    check->add_option("--languages", languages, "language files folder (default: RESOURCES/Data/Language)");
    check->add_flag("--require-resources", requireResources, "missing templates and sprites are errors");
    check->add_flag("--verbose", verbose, "list every warning");
    std::string wavesResources;
    auto* waves = app.add_subcommand("waves", "compile the wave plans of built tables and print them as JSON");
    waves->add_option("RESOURCES_DIR", wavesResources, "resources folder with Data/*.bytes (default: beside the tool)");

    CLI11_PARSE(app, argc, argv);
    if (*build) return Build(src, out);
    if (*dump) return Dump(file, table);
    if (*waves) return WavesCommand(wavesResources);
    return Check(dir, resources, languages, requireResources, verbose);
}
