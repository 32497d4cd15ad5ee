#pragma once
// The resources a benchmark runs on: those staged beside the build (with the compiled tables),
// else the source tree's.
#include <filesystem>
#include <string>

namespace wgbench {

inline std::string StagedResources() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto staged = exe.parent_path().parent_path() / "Resources";
        if (std::filesystem::is_directory(staged / "Data", ec)) return staged.string();
    }
    return WG_SOURCE_RESOURCES;
}

} // namespace wgbench
