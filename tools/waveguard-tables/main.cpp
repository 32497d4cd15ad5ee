// waveguard-tables: the content compiler and table inspector.
//   build SRC OUT   compile the JSON table sources in SRC into the game's table resources in OUT
//                   (scrambled BSON "<Name>.bytes"; the text tables as normalised "<Name>.json")
//   dump FILE       decode a table resource with the game's own loader and print it as JSON
//                   (--format pakson: FILE is the table in the binary object notation)
//   convert IN OUT  convert a table between its resource form (bson), the binary object notation
//                   (pakson) and its JSON document (json)
//   check DIR       verify the constraints between the content items of the sources in DIR
//   renew, pack, load-old, save-json FOLDER
//                   the table maintenance on a user folder (Maintain.cpp)
//   waves [RES]     compile the wave plans from the built tables in RES and print them as JSON
#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "data/ContentCheck.h"
#include "data/Tables.h"
#include "engine/serial/Errors.h"
#include "notation/TableNotation.h"

namespace fs = std::filesystem;

namespace {

// Returns no value only when the file cannot be opened. An empty file gives an empty vector, so
// callers can tell the two apart. Binary mode keeps the bytes free of newline translation.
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
    // A missing target gives an empty optional and goes on to the write. Equal content counts as
    // success, so callers cannot tell a skipped write from a real one.
    if (auto old = ReadBytes(p); old && *old == bytes) return true;
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Walks the list of table codecs rather than the folder, so a file in SRC that matches no codec
// name is ignored. One bad table does not stop the rest: each failure is printed and counted, and
// the exit code is 1 if there was at least one.
int Build(const std::string& src, const std::string& outDir) {
    std::error_code ec;
    // The error code is not looked at here; if the folder could not be made, each table then fails
    // with "cannot be written".
    fs::create_directories(outDir, ec);
    int built = 0, failed = 0;
    for (const wg::TableCodec& codec : wg::TableCodecs()) {
        fs::path in = fs::path(src) / (std::string(codec.name) + ".json");
        // A table without a source is neither built nor failed, so a SRC holding three of the
        // sources reports 3 tables and returns 0.
        if (!fs::exists(in)) continue;
        auto bytes = ReadBytes(in);
        try {
            // Thrown inside the try so that an unreadable file is printed and counted by the same
            // handler as a decoding error.
            if (!bytes) throw eng::serial::DecodeError(in.string(), "", "cannot be read");
            std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
            std::string why;
            eng::Json doc = eng::ParseJson(text, &why);
            if (doc.is_discarded()) throw eng::serial::DecodeError(std::string(codec.name), "", "is not valid JSON (" + why + ")");
            auto out = codec.fromJson(doc, codec.name);
            // For a codec named Role the target is "Role.json" when jsonText is set and
            // "Role.bytes" otherwise. It is written only after fromJson has succeeded, so a faulty
            // source leaves the previous resource in place.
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

// The table comes from the file name unless --table gives it: "out/Levels.bytes" selects Levels.
// An unknown table returns 2, while a file that cannot be read or decoded returns 1.
int Dump(const std::string& file, std::string table, const std::string& format) {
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
        // The document is decoded and formatted in full before the stream gets any of it, so a
        // decoding error leaves no partial JSON on standard output.
        if (format == "pakson")
            std::cout << wg::notation::FindNotationCodec(table)->toJson(*bytes, codec->resource).dump(2) << "\n";
        else
            std::cout << codec->toJson(*bytes, codec->resource).dump(2) << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "waveguard-tables dump: " << e.what() << "\n";
        return 1;
    }
}

// The format of a table file from its name: ".json" a JSON document, ".pakson" the notation, any
// other the table resource.
std::string FormatOf(const fs::path& p) {
    // Only the last extension counts, and case matters: "Role.bytes" and "Role.json.bak" are both
    // taken as bson.
    if (p.extension() == ".json") return "json";
    if (p.extension() == ".pakson") return "pakson";
    return "bson";
}

// The table name is taken from IN, never from OUT, so converting "old.bytes" needs --table even
// when OUT is "Role.json".
int Convert(const std::string& in, const std::string& out, std::string table, std::string from, const std::string& to) {
    if (table.empty()) table = fs::path(in).stem().string();
    const wg::TableCodec* codec = wg::FindTableCodec(table);
    if (!codec) {
        std::cerr << "waveguard-tables convert: no table named \"" << table << "\" (use --table NAME)\n";
        return 2;
    }
    // Dereferenced without a test, so the notation codecs must cover every name that
    // FindTableCodec accepts. A new table has to be added to both.
    const auto& notation = *wg::notation::FindNotationCodec(table);
    if (from.empty()) from = FormatOf(in);
    auto bytes = ReadBytes(in);
    if (!bytes) {
        std::cerr << "waveguard-tables convert: cannot read " << in << "\n";
        return 1;
    }
    try {
        // Every conversion goes through the JSON document, which each form reads and writes.
        eng::Json doc;
        if (from == "json") {
            std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
            // The last argument turns parser exceptions off; bad syntax gives a discarded value,
            // which the next line turns into a DecodeError for the shared handler.
            doc = eng::Json::parse(text.begin(), text.end(), nullptr, false);
            if (doc.is_discarded()) throw eng::serial::DecodeError(in, "", "is not valid JSON");
        } else if (from == "pakson") {
            doc = notation.toJson(*bytes, codec->resource);
        } else {
            // Only bson is left here, since --from admits three values and FormatOf returns the
            // same three.
            doc = codec->toJson(*bytes, codec->resource);
        }
        std::vector<std::uint8_t> result;
        if (to == "json") {
            std::string text = doc.dump(2) + "\n";
            result.assign(text.begin(), text.end());
        } else if (to == "pakson") {
            result = notation.fromJson(doc, codec->resource);
        } else {
            // Equal forms are not short-cut: bson to bson still decodes the table and encodes it
            // again, so the result need not match IN byte for byte.
            result = codec->fromJson(doc, codec->resource);
        }
        // OUT is opened only once the result is complete, so a failed conversion leaves an
        // existing file alone, and IN and OUT may be the same path.
        if (!WriteIfChanged(out, result)) throw eng::serial::DecodeError(out, "", "cannot be written");
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "waveguard-tables convert: " << e.what() << "\n";
        return 1;
    }
}

int Check(const std::string& dir, std::string resources, std::string languages, bool requireResources, bool verbose) {
    fs::path base = fs::path(dir).parent_path();
    // The two defaults build on each other, so their order matters. For DIR "content/Tables",
    // resources becomes "content/Resources" if that folder exists, and languages then becomes
    // "content/Resources/Data/Language". Without a resources folder, languages stays empty unless
    // it was given.
    if (resources.empty() && fs::is_directory(base / "Resources")) resources = (base / "Resources").string();
    if (languages.empty() && !resources.empty()) languages = (fs::path(resources) / "Data" / "Language").string();
    wg::ContentSet set = wg::LoadContentSources(dir, languages);
    wg::CheckOptions opts;
    opts.requireResources = requireResources;
    // This replaces the whole options object, including the flag set just above, which is why
    // requireResources is passed again.
    if (!resources.empty()) opts = wg::ResourceFolderOptions(resources, requireResources);
    int errors = 0, warnings = 0;
    for (const auto& v : wg::CheckContent(set, opts)) {
        // Warnings are counted even when they are not printed, and they do not affect the exit
        // code; only errors make the check return 1.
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

// These two stand outside the unnamed namespace because inside it they would declare separate
// internal functions and the calls would not link. Their parameter types must stay in step with
// the definitions.
int WavesCommand(std::string resources);  // Waves.cpp
int MaintainCommand(const std::string& op, const std::string& folder, std::string resources, const std::string& notationDir);

// Registers the subcommands, parses, then hands over to one function whose result is the exit
// code. Subcommands share variables such as table and resources, which works because exactly one
// of them is accepted per run.
int main(int argc, char** argv) {
    CLI::App app{"Waveguard table compiler and inspector"};
    app.require_subcommand(1);
    app.failure_message(CLI::FailureMessage::help);

    std::string src, out, file, table, dir, resources, languages;
    bool requireResources = false, verbose = false;
    auto* build = app.add_subcommand("build", "compile the JSON table sources into table resources");
    // SRC must already exist, while OUT is left unchecked because Build creates it.
    build->add_option("SRC", src, "folder of the JSON sources")->required()->check(CLI::ExistingDirectory);
    build->add_option("OUT", out, "folder of the table resources")->required();
    auto* dump = app.add_subcommand("dump", "print a table resource as JSON");
    dump->add_option("FILE", file, "a table resource (.bytes or .json)")->required()->check(CLI::ExistingFile);
    dump->add_option("--table", table, "table name when the file name does not give it (Role, Levels, ...)");
    // An empty from means that --from was not given and tells Convert to go by the extension of
    // IN; format has a fixed default instead.
    std::string format = "bson", from, to;
    dump->add_option("--format", format, "form of FILE: bson (the table resource) or pakson (the binary object notation)")
        ->check(CLI::IsMember({"bson", "pakson"}));
    std::string convertIn, convertOut;
    auto* convert = app.add_subcommand("convert", "convert a table between bson, pakson and json");
    convert->add_option("IN", convertIn, "the table file")->required()->check(CLI::ExistingFile);
    convert->add_option("OUT", convertOut, "the file to write")->required();
    convert->add_option("--table", table, "table name when the file name does not give it");
    convert->add_option("--from", from, "form of IN (default from its extension: .json, .pakson, else bson)")
        ->check(CLI::IsMember({"bson", "pakson", "json"}));
    convert->add_option("--to", to, "form of OUT")->required()->check(CLI::IsMember({"bson", "pakson", "json"}));
    auto* check = app.add_subcommand("check", "verify the constraints between the content items");
    check->add_option("DIR", dir, "folder of the JSON sources")->required()->check(CLI::ExistingDirectory);
    check->add_option("--resources", resources, "built-in resources folder (default: DIR/../Resources)");
    check->add_option("--languages", languages, "language files folder (default: RESOURCES/Data/Language)");
    check->add_flag("--require-resources", requireResources, "missing templates and sprites are errors");
    check->add_flag("--verbose", verbose, "list every warning");
    std::string wavesResources;
    auto* waves = app.add_subcommand("waves", "compile the wave plans of built tables and print them as JSON");
    waves->add_option("RESOURCES_DIR", wavesResources, "resources folder with Data/*.bytes (default: beside the tool)");

    std::string maintainFolder, maintainResources, notationDir;
    std::vector<std::pair<std::string, CLI::App*>> maintenance;
    for (const char* op : {"renew", "pack", "load-old", "save-json"}) {
        // Looked up with at(), which throws for an unknown key, so each name in the loop's list
        // needs an entry here.
        static const std::map<std::string, std::string> kWhat = {
            {"renew", "read the eleven tables in the binary object notation and write them as table files into FOLDER"},
            {"pack", "write Gear, RoleQuality and RoleGear reduced to what ships into FOLDER"},
            {"load-old", "read FOLDER/Old/RoleGear.bytes and RoleQuality.bytes and write the tables into FOLDER"},
            {"save-json", "compile the waves and write FOLDER/Wave.json"}};
        auto* sub = app.add_subcommand(op, kWhat.at(op));
        sub->add_option("FOLDER", maintainFolder, "the user folder the files are written into")->required();
        // op is a plain character pointer, so it is wrapped in a string to compare text rather
        // than addresses. Whichever option is not registered leaves its variable empty;
        // MaintainCommand replaces an empty resources folder with its default.
        if (std::string(op) == "renew")
            sub->add_option("--notation", notationDir, "folder of <Name>.pakson tables")->required()->check(CLI::ExistingDirectory);
        else
            sub->add_option("--resources", maintainResources, "built resources folder (default: beside the tool)");
        // The name is kept beside the pointer so that the dispatch below can pass it on as the
        // operation. The app owns the subcommand, so the pointer stays valid.
        maintenance.emplace_back(op, sub);
    }

    // Returns from main on a parse error or a help request, so the dispatch sees only checked
    // arguments.
    CLI11_PARSE(app, argc, argv);
    for (const auto& [op, sub] : maintenance)
        if (*sub) return MaintainCommand(op, maintainFolder, maintainResources, notationDir);
    if (*build) return Build(src, out);
    if (*dump) return Dump(file, table, format);
    if (*convert) return Convert(convertIn, convertOut, table, from, to);
    if (*waves) return WavesCommand(wavesResources);
    // Reached only for check, as every other subcommand has returned by now. A new subcommand must
    // be dispatched above this line, or it would run Check with an empty DIR.
    return Check(dir, resources, languages, requireResources, verbose);
}
