/*
 * Wraps libbson for the record templates: a cursor that walks BSON bytes in place, and a writer
 * that builds one document in memory. Reading goes from Open through Next, which must return true
 * before an element is inspected, and Child opens nested containers over the same bytes. Writing
 * appends to the innermost open container on a stack, so begin and end calls must pair up before
 * Finish. Errors leave here with empty source and path, which the reading templates fill in as the
 * exception travels outwards.
 */
#include "engine/serial/Bson.h"

#include <bson/bson.h>

#include <charconv>
#include <new>

namespace eng::serial {

// Open and Child construct libbson's iterator directly inside the cursor's fixed byte array, so a
// larger or more strictly aligned iterator must stop the build.
static_assert(sizeof(bson_iter_t) <= 128 && alignof(bson_iter_t) <= 128, "BsonCursor storage does not fit bson_iter_t");

// The type may be a raw byte cast from a document, so values outside the enumeration can arrive
// and fall through to the last return.
std::string_view BsonTypeName(BsonType t) {
    switch (t) {
    case BsonType::Eod: return "end of document";
    case BsonType::Double: return "double";
    case BsonType::String: return "string";
    case BsonType::Document: return "document";
    case BsonType::Array: return "array";
    case BsonType::Binary: return "binary";
    case BsonType::Undefined: return "undefined";
    case BsonType::ObjectId: return "objectid";
    case BsonType::Bool: return "bool";
    case BsonType::DateTime: return "datetime";
    case BsonType::Null: return "null";
    case BsonType::Regex: return "regex";
    case BsonType::DbPointer: return "dbpointer";
    case BsonType::Code: return "code";
    case BsonType::Symbol: return "symbol";
    case BsonType::CodeWithScope: return "code with scope";
    case BsonType::Int32: return "int32";
    case BsonType::Timestamp: return "timestamp";
    case BsonType::Int64: return "int64";
    case BsonType::Decimal128: return "decimal128";
    case BsonType::MaxKey: return "maxkey";
    case BsonType::MinKey: return "minkey";
    }
    return "unknown type";
}

namespace {

// The storage is declared as bytes but holds an iterator built by placement new; launder yields a
// valid pointer to that object.
bson_iter_t* It(unsigned char* storage) { return std::launder(reinterpret_cast<bson_iter_t*>(storage)); }
const bson_iter_t* It(const unsigned char* storage) {
    return std::launder(reinterpret_cast<const bson_iter_t*>(storage));
}

} // namespace

BsonCursor BsonCursor::Open(std::span<const std::uint8_t> bytes) {
    BsonCursor c;
    // Stays 0 when there are too few bytes for a header, so the message for a 3-byte input reads
    // "declares 0 bytes, has 3".
    std::int32_t declared = 0;
    if (bytes.size() >= 4) std::memcpy(&declared, bytes.data(), 4);
    // Five bytes is the smallest document: a 4-byte length and a closing zero. Testing for less
    // than 5 first also rejects negative lengths before the unsigned cast. Extra bytes are
    // accepted: with 12 declared and 20 given, just the first 12 are walked.
    if (bytes.size() < 5 || declared < 5 || static_cast<std::size_t>(declared) > bytes.size())
        detail::ThrowDetail("is truncated or corrupt (declares " + std::to_string(declared) + " bytes, has " +
                            std::to_string(bytes.size()) + ")");
    auto* it = new (c.iter_) bson_iter_t;
    if (!bson_iter_init_from_data(it, bytes.data(), static_cast<std::size_t>(declared)))
        detail::ThrowDetail("is truncated or corrupt");
    return c;
}

bool BsonCursor::Next() {
    bson_iter_t* it = It(iter_);
    if (bson_iter_next(it)) return true;
    // bson_iter_next leaves err_off set when it stopped at bytes it could not parse.
    if (it->err_off != 0) detail::ThrowDetail("is truncated or corrupt");
    return false;
}

// The view points into the caller's bytes, so it stays usable after the cursor moves on, as long
// as those bytes live.
std::string_view BsonCursor::Key() const {
    const bson_iter_t* it = It(iter_);
    return {bson_iter_key(it), bson_iter_key_len(it)};
}

BsonType BsonCursor::Type() const { return static_cast<BsonType>(bson_iter_type(It(iter_))); }

// On an element of another type these libbson getters return zero or false instead of failing, so
// callers switch on Type() first.
double BsonCursor::Double() const { return bson_iter_double(It(iter_)); }
std::int32_t BsonCursor::Int32() const { return bson_iter_int32(It(iter_)); }
std::int64_t BsonCursor::Int64() const { return bson_iter_int64(It(iter_)); }
bool BsonCursor::Bool() const { return bson_iter_bool(It(iter_)); }

// The length comes from the element, so embedded zero bytes are kept.
std::string_view BsonCursor::Utf8() const {
    std::uint32_t len = 0;
    const char* s = bson_iter_utf8(It(iter_), &len);
    return s ? std::string_view(s, len) : std::string_view();
}

std::size_t BsonCursor::Offset() const { return It(iter_)->off; }

BsonCursor BsonCursor::Child() const {
    BsonCursor c;
    auto* child = new (c.iter_) bson_iter_t;
    if (!bson_iter_recurse(It(iter_), child)) detail::ThrowDetail("is truncated or corrupt");
    return c;
}

namespace {

// Walks a copy, leaving the caller's cursor where it was. The depth test precedes the walk, so
// recursion stops one level past the limit, and an empty container still counts as a level. With
// maxDepth 2, {a: {b: {}}} reaches depth 3 at b and throws.
void CheckDepth(const BsonCursor& doc, int depth, int maxDepth) {
    if (depth > maxDepth) detail::ThrowDetail("nests deeper than " + std::to_string(maxDepth) + " levels");
    BsonCursor it = doc;
    while (it.Next()) {
        if (it.Type() == BsonType::Document || it.Type() == BsonType::Array) CheckDepth(it.Child(), depth + 1, maxDepth);
    }
}

} // namespace

void CheckBsonDepth(std::span<const std::uint8_t> bytes, int maxDepth) { CheckDepth(BsonCursor::Open(bytes), 1, maxDepth); }

namespace detail {

void ThrowType(BsonType got, std::string_view expected) {
    throw DecodeError("", "", "has type " + std::string(BsonTypeName(got)) + ", expected " + std::string(expected));
}

// Whole numbers print without a fraction or exponent, so 3000000000.0 gives "3000000000", while
// 2.5 takes the shortest text that reads back the same.
void ThrowRange(double value, std::string_view expected) {
    char buf[64];
    std::string text;
    // The range test comes first: converting infinity or NaN to an integer is undefined.
    if (value > -1e18 && value < 1e18 && value == static_cast<double>(static_cast<std::int64_t>(value))) {
        text = std::to_string(static_cast<std::int64_t>(value));
    } else {
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
        text = ec == std::errc() ? std::string(buf, end) : std::string("?");
    }
    throw DecodeError("", "", "has value " + text + ", expected " + std::string(expected));
}

void ThrowDetail(std::string detail) { throw DecodeError("", "", std::move(detail)); }

// Ten digits and a terminator fit the buffer. Reuse is fine for nested lists because the outer key
// is appended before an inner index is formatted.
std::string_view IndexKey(std::size_t i) {
    thread_local char buf[16];
    const char* key = nullptr;
    std::size_t n = bson_uint32_to_string(static_cast<std::uint32_t>(i), &key, buf, sizeof buf);
    return {key, n};
}

} // namespace detail

struct BsonWriter::Impl {
    // stack[0] is the root; each begin pushes a child that the matching end closes.
    std::vector<void*> stack; // bson_t*; void* because bson_t's alignment attribute does not carry into templates
    bson_t* Top() const { return static_cast<bson_t*>(stack.back()); }
};

BsonWriter::BsonWriter() : impl_(new Impl) {
    impl_->stack.push_back(bson_new());
}

BsonWriter::~BsonWriter() {
    // Unfinished children are owned by their parents' buffers; only heap headers need freeing.
    for (std::size_t i = impl_->stack.size(); i-- > 1;) delete static_cast<bson_t*>(impl_->stack[i]);
    if (!impl_->stack.empty()) bson_destroy(static_cast<bson_t*>(impl_->stack[0]));
    delete impl_;
}

namespace {
// Passing the length explicitly lets keys be views without a terminating zero.
int KeyLen(std::string_view key) { return static_cast<int>(key.size()); }
} // namespace

void BsonWriter::Int32(std::string_view key, std::int32_t v) {
    bson_append_int32(impl_->Top(), key.data(), KeyLen(key), v);
}
void BsonWriter::Int64(std::string_view key, std::int64_t v) {
    bson_append_int64(impl_->Top(), key.data(), KeyLen(key), v);
}
void BsonWriter::Double(std::string_view key, double v) {
    bson_append_double(impl_->Top(), key.data(), KeyLen(key), v);
}
void BsonWriter::Bool(std::string_view key, bool v) {
    bson_append_bool(impl_->Top(), key.data(), KeyLen(key), v);
}
void BsonWriter::Utf8(std::string_view key, std::string_view v) {
    bson_append_utf8(impl_->Top(), key.data(), KeyLen(key), v.data(), static_cast<int>(v.size()));
}
void BsonWriter::Null(std::string_view key) { bson_append_null(impl_->Top(), key.data(), KeyLen(key)); }

// The child writes into its parent's buffer, so the parent must take no appends until the matching
// end; pushing the child redirects them. Allocating it separately keeps its address fixed while
// the stack grows.
void BsonWriter::BeginDocument(std::string_view key) {
    auto* child = new bson_t;
    bson_append_document_begin(impl_->Top(), key.data(), KeyLen(key), child);
    impl_->stack.push_back(child);
}

// Popping first makes Top() the parent, which libbson needs to close the child. Requires an open
// BeginDocument, since the root must stay on the stack.
void BsonWriter::EndDocument() {
    bson_t* child = impl_->Top();
    impl_->stack.pop_back();
    bson_append_document_end(impl_->Top(), child);
    delete child;
}

// Element keys are still the caller's job, "0", "1" and so on, as IndexKey produces.
void BsonWriter::BeginArray(std::string_view key) {
    auto* child = new bson_t;
    bson_append_array_begin(impl_->Top(), key.data(), KeyLen(key), child);
    impl_->stack.push_back(child);
}

void BsonWriter::EndArray() {
    bson_t* child = impl_->Top();
    impl_->stack.pop_back();
    bson_append_array_end(impl_->Top(), child);
    delete child;
}

// Copies the root's bytes, so the result outlives the writer. Every begun container must be ended
// first; with nothing appended the result is the 5-byte empty document.
std::vector<std::uint8_t> BsonWriter::Finish() {
    const bson_t* root = static_cast<const bson_t*>(impl_->stack.front());
    const std::uint8_t* data = bson_get_data(root);
    return {data, data + root->len};
}

} // namespace eng::serial
