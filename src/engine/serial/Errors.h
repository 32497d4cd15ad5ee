#pragma once
// DecodeError: the typed error of every table, save and text decoder. It names the source (a table
// resource such as "Data/Levels", or a file), the element path inside the document
// ("data.1004.ExpReward") and what is wrong:
//     Data/Levels: element 'data.1004.ExpReward' has type string, expected int32
//     Data/Role: document is truncated or corrupt
// The detail is a predicate ("has type string, expected int32", "is truncated or corrupt"); it
// reads after "element '<path>' ", or after "document " when the error concerns the whole document.
#include <stdexcept>
#include <string>
#include <string_view>

namespace eng::serial {

class DecodeError : public std::runtime_error {
public:
    DecodeError(std::string source, std::string path, std::string detail)
        : std::runtime_error(""), source_(std::move(source)), path_(std::move(path)), detail_(std::move(detail)) {
        Compose();
    }

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Source() const { return source_; }
    const std::string& Path() const { return path_; }
    const std::string& Detail() const { return detail_; }

    // Decoders add the enclosing element names while the error travels outwards.
    void PrependPath(std::string_view key) {
        path_ = path_.empty() ? std::string(key) : std::string(key) + "." + path_;
        Compose();
    }
    void SetSource(std::string_view source) {
        source_ = std::string(source);
        Compose();
    }

private:
    void Compose() {
        message_.clear();
        if (!source_.empty()) message_ += source_ + ": ";
        message_ += path_.empty() ? std::string("document ") : "element '" + path_ + "' ";
        message_ += detail_;
    }

    std::string source_;
    std::string path_;
    std::string detail_;
    std::string message_;
};

} // namespace eng::serial
