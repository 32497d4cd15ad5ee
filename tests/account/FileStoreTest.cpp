// The scrambled file store: names by MD5, scrambling, atomic writes that keep a backup, and
// damaged files moved aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "account/AccountFixtures.h"
#include "account/FileStore.h"
#include "engine/serial/Scramble.h"

namespace {

using wg::FileStore;

std::vector<std::uint8_t> Raw(const std::string& path) { return *wg::files::ReadAll(path); }

TEST(FileStore, NamesFilesByTheDigestOfTheLogicalName) {
    wgtest::UserFolder folder("store_names");
    struct Case {
        const char* text;
        const char* md5;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
    };
    for (auto& c : cases) EXPECT_EQ(FileStore::CalculateMD5Hash(c.text), c.md5);
    const std::string save = FileStore::PathOf("dat");
    EXPECT_EQ(save, folder.Dir() + "/" + FileStore::CalculateMD5Hash("vornax/dat") + ".ddd");
    EXPECT_NE(FileStore::PathOf("Units/C046"), save);
}

TEST(FileStore, ScramblesInPlaceAndReadsBack) {
    wgtest::UserFolder folder("store_scramble");
    const std::vector<std::uint8_t> plain = {0, 1, 2, 0xA7, 0xFF, 42};
    std::vector<std::uint8_t> bytes = plain;
    FileStore::SetFileContents("dat", bytes);
    for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(bytes[i], plain[i] ^ eng::kScrambleByte);
    EXPECT_EQ(Raw(FileStore::PathOf("dat")), bytes);  // no header, no length prefix
    EXPECT_EQ(FileStore::GetFileContents("dat"), plain);
    EXPECT_FALSE(FileStore::GetFileContents("nothing-here"));
}

TEST(FileStore, EachWriteKeepsThePreviousFileAsBackup) {
    wgtest::UserFolder folder("store_backup");
    const std::string path = FileStore::PathOf("dat");
    std::vector<std::uint8_t> first = {1, 1, 1}, second = {2, 2}, third = {3};
    FileStore::SetFileContents("dat", first);
    EXPECT_FALSE(wg::files::Exists(path + ".bak"));
    FileStore::SetFileContents("dat", second);
    EXPECT_EQ(Raw(path), second);
    EXPECT_EQ(Raw(path + ".bak"), first);
    FileStore::SetFileContents("dat", third);
    EXPECT_EQ(Raw(path), third);
    EXPECT_EQ(Raw(path + ".bak"), second);
    EXPECT_FALSE(wg::files::Exists(path + ".tmp"));
    EXPECT_FALSE(wg::files::Exists(path + ".bak.tmp"));
}

TEST(FileStore, WriteIntoAMissingFolderCreatesIt) {
    wgtest::UserFolder folder("store_mkdir");
    const std::string path = folder.Dir() + "/a/b/file.ddd";
    std::vector<std::uint8_t> bytes = {9};
    wg::files::WriteAtomic(path, bytes, true);
    EXPECT_EQ(Raw(path), bytes);
}

TEST(FileStore, UnwritableTargetIsAnErrorAndLeavesTheOldFile) {
    wgtest::UserFolder folder("store_fail");
    const std::string path = folder.Dir() + "/target";
    std::vector<std::uint8_t> old = {1, 2, 3};
    wg::files::WriteAtomic(path, old, true);
    // A folder where the temporary file should go makes the write fail before the rename.
    std::filesystem::create_directory(path + ".tmp");
    std::vector<std::uint8_t> next = {4};
    EXPECT_THROW(wg::files::WriteAtomic(path, next, true), wg::SaveError);
    EXPECT_EQ(Raw(path), old);
}

TEST(FileStore, MoveAsideKeepsEveryDamagedFile) {
    wgtest::UserFolder folder("store_aside");
    const std::string path = folder.Dir() + "/bad.ddd";
    std::vector<std::string> moved;
    for (int i = 0; i < 3; ++i) {
        std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(i)};
        wg::files::WritePlain(path, bytes);
        std::string aside = wg::files::MoveAside(path);
        ASSERT_FALSE(aside.empty());
        EXPECT_NE(aside.find("bad.ddd.corrupt-"), std::string::npos);
        EXPECT_EQ(Raw(aside), bytes);
        moved.push_back(aside);
    }
    EXPECT_FALSE(wg::files::Exists(path));
    EXPECT_EQ(wgtest::FilesWith(folder.Dir(), ".corrupt-").size(), 3u);
    EXPECT_TRUE(wg::files::MoveAside(folder.Dir() + "/absent").empty());
}

} // namespace
