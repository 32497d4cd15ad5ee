#pragma once
// The save container as bytes and as JSON text.
//
// The BSON form is the save file's (before scrambling): element types come from the member types
// (uint32 as int32, int64 even when small, float widened to double, empty optional or pointer as
// null). The JSON form uses the same member names in the same order; it is what the save tool
// prints and reads.
//
// Reading is strict about the document's structure and forgiving about values: truncated or
// corrupt bytes throw eng::serial::DecodeError (the caller sets the file aside), while a value
// that does not fit its member (a huge double for an int32, a negative star count, a string where
// a number belongs) keeps the member's default and adds a line to `issues`, so one bad value never
// costs the rest of the account.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "account/SaveData.h"
#include "engine/serial/Json.h"

namespace wg {

// Bytes of the BSON document of the container. Throws SaveError for a value the format cannot
// hold (a star value above 2147483647).
std::vector<std::uint8_t> EncodeSave(const SaveData& save);
// The container of the account `user` (null: a container without an account), without copying it.
std::vector<std::uint8_t> EncodeContainer(const Server::User* user);
// Decodes a container. Throws eng::serial::DecodeError when the bytes are not a whole document.
SaveData DecodeSave(std::span<const std::uint8_t> bytes, std::vector<std::string>* issues = nullptr);

// The same container as JSON, and back. SaveFromJson throws eng::serial::DecodeError when the
// text is not an object; values are handled as by DecodeSave.
eng::Json SaveToJson(const SaveData& save);
SaveData SaveFromJson(const eng::Json& json, std::vector<std::string>* issues = nullptr);

// A deep copy of an account (through its BSON form).
std::unique_ptr<Server::User> CloneUser(const Server::User& user);
// Whether two accounts hold the same values (compared through their BSON form).
bool SameUser(const Server::User& a, const Server::User& b);

} // namespace wg
