// Builds and inspects resource packs: archives of named assets stored in the game's scrambled file
// store as "<resource>.assets", which replace or add to the built-in resources in the main scene.
//
//   waveguard-pack build --user-dir DIR --resource UI/Prefabs/UIPatchNotes FILE...
//   waveguard-pack list  --user-dir DIR --resource UI/Prefabs/UIPatchNotes
//
// Each FILE becomes an asset named after the file without its extension; ".prefab" and ".scene"
// files are templates, ".txt" and ".json" texts, anything else raw bytes. The first file is the
// pack's main asset unless --main names another.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

#include "account/FileStore.h"
#include "engine/assets/AssetPack.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"

namespace {

// The match is on the last extension only and is case-sensitive: "notes.old.json" is Text, while
// "Icon.PREFAB" falls through to Bytes. The choice matters beyond the label, because Build parses
// only the entries marked Template.
eng::AssetKind KindOf(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    if (ext == ".prefab" || ext == ".scene") return eng::AssetKind::Template;
    if (ext == ".txt" || ext == ".json") return eng::AssetKind::Text;
    return eng::AssetKind::Bytes;
}

// Reads, checks and collects every file in memory before the single write at the end, so a bad
// file returns 1 with the stored pack left as it was. The list must not be empty, which main
// ensures by making the files option required.
int Build(const std::string& resource, std::string mainAsset, const std::vector<std::string>& files) {
    std::vector<eng::PackEntry> entries;
    for (const auto& f : files) {
        auto text = eng::ReadWholeFile(f);
        if (!text) {
            std::cerr << "waveguard-pack: cannot read " << f << "\n";
            return 1;
        }
        eng::PackEntry e;
        // The folder and the last extension are both dropped, so "a/Icon.png" and "b/Icon.txt"
        // both become "Icon" and collide in the check below.
        e.name = std::filesystem::path(f).stem().string();
        e.kind = KindOf(f);
        e.data.assign(text->begin(), text->end());
        if (e.kind == eng::AssetKind::Template) {
            try {
                // The parsed result is dropped; the call is made for its exception, so that a
                // malformed template stops the build.
                eng::Template::Parse(*text, f);
            } catch (const eng::TemplateError& err) {
                std::cerr << "waveguard-pack: " << err.what() << "\n";
                return 1;
            }
        }
        // This has to run before the push_back, or the entry would find itself. Only names are
        // compared, so two assets of different kinds still clash.
        for (const auto& other : entries)
            if (other.name == e.name) {
                std::cerr << "waveguard-pack: two assets named " << e.name << "\n";
                return 1;
            }
        entries.push_back(std::move(e));
    }
    // Entries keep the order of the command line, so front() is the first file given.
    if (mainAsset.empty()) mainAsset = entries.front().name;
    auto bytes = eng::AssetPack::Build(mainAsset, entries);
    try {
        wg::FileStore::SetFileContents(resource + ".assets", bytes);
    } catch (const wg::SaveError& e) {
        std::cerr << "waveguard-pack: " << e.what() << "\n";
        return 1;
    }
    std::cout << wg::FileStore::PathOf(resource + ".assets") << "\n";
    return 0;
}

int List(const std::string& resource) {
    auto bytes = wg::FileStore::GetFileContents(resource + ".assets");
    if (!bytes) {
        std::cerr << "waveguard-pack: no pack for " << resource << "\n";
        return 1;
    }
    try {
        // Decoding finishes before anything is printed, so a pack that raises PackError leaves
        // standard output empty.
        auto pack = eng::AssetPack::FromMemory(*bytes, resource + ".assets");
        std::cout << "main " << pack->MainAssetName() << "\n";
        for (const auto& e : pack->Entries())
            std::cout << eng::AssetKindName(e.kind) << " " << e.name << " " << e.data.size() << "\n";
    } catch (const eng::PackError& e) {
        std::cerr << "waveguard-pack: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Builds and lists the game's resource packs", "waveguard-pack"};
    app.require_subcommand(1);
    std::string userDir, resource, mainAsset;
    std::vector<std::string> files;
    auto* build = app.add_subcommand("build", "Pack files into <resource>.assets in the user folder's store");
    build->add_option("--user-dir", userDir, "The game's user folder")->required();
    build->add_option("--resource", resource, "Resource path the pack serves (\"UI/Prefabs/UIPatchNotes\")")->required();
    build->add_option("--main", mainAsset, "Name of the main asset (default: the first file)");
    build->add_option("files", files, "Asset files")->required()->check(CLI::ExistingFile);
    auto* list = app.add_subcommand("list", "List the assets of a pack");
    list->add_option("--user-dir", userDir, "The game's user folder")->required();
    list->add_option("--resource", resource, "Resource path of the pack")->required();
    // CallForHelp derives from ParseError and so must be caught first; otherwise a request for
    // help would end as a usage error with code 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        std::cerr << "waveguard-pack: " << e.what() << "\n\n" << app.help();
        return 2;
    }
    // Both commands append ".assets" to this path to name a file in the store, so it is checked
    // once here, before either runs. A refusal counts as wrong usage (2), not as a failed command
    // (1).
    if (!eng::Resources::IsSafePath(resource)) {
        std::cerr << "waveguard-pack: '" << resource << "' is not a resource path\n";
        return 2;
    }
    eng::Console::SetQuiet(true);
    // Build and List hand the store only a file name, so the user folder has to be set before
    // either is called.
    eng::Application::SetPersistentDataPath(userDir);
    return build->parsed() ? Build(resource, mainAsset, files) : List(resource);
}
