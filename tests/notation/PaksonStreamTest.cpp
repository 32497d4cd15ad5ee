// The binding reads the notation's bytes as it goes; binding the parsed value tree is the plain
// reading of the same rules. The two must agree on every document: the same records, or the same
// error (kind, message and member path), including on cut and garbled bytes and on documents whose
// annotations and entry keys come out of the writer's order.
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

#include "data/Tables.h"
#include "engine/serial/JsonRecord.h"
#include "notation/Pakson.h"

namespace wg::notation::streamprobe {

struct Part {
    std::int32_t Level = 0;
    std::string Name;
    float Rate = 0;
    std::vector<std::int32_t> Ids;
    std::unique_ptr<Part> Child;
    eng::OrderedMap<std::int32_t, std::string> Tags;
};
WG_RECORD(Part, WG_FIELD(Level), WG_FIELD(Name), WG_FIELD(Rate), WG_FIELD(Ids), WG_FIELD(Child), WG_FIELD(Tags))

} // namespace wg::notation::streamprobe

namespace {

using namespace wg;
using namespace wg::notation;
using streamprobe::Part;
using Bytes = std::vector<std::uint8_t>;

// What reading gave: the bound value as JSON, or the error.
struct Outcome {
    std::string value, error;
    bool operator==(const Outcome&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Outcome& r) { return o << (r.error.empty() ? r.value : "error: " + r.error); }

Outcome Catch(const std::function<std::string()>& f) {
    try {
        return {f(), ""};
    } catch (const eng::serial::DecodeError& e) {
        return {"", std::string("decode [") + e.Path() + "] " + e.what()};
    } catch (const PaksonError& e) {
        return {"", std::string("notation ") + e.what()};
    } catch (const std::exception& e) {
        return {"", std::string(typeid(e).name()) + " " + e.what()};
    }
}

template <class T>
Outcome Streamed(const Bytes& doc) {
    return Catch([&] { return eng::serial::ToJsonData(Pakson::ToObject<T>(doc)).dump(); });
}

template <class T>
Outcome FromTree(const Bytes& doc) {
    return Catch([&] {
        PaksonParameters p = Pakson::Parameters;
        p.FixValues();
        const PValue root = PaksonParser(doc, p.UseUTCDateTime, p.SerializerMaxDepth).Decode();
        T out{};
        deserializer(p).Bind(root, out);
        return eng::serial::ToJsonData(out).dump();
    });
}

template <class T>
void ExpectAgreement(const Bytes& doc, const std::string& what) {
    EXPECT_EQ(Streamed<T>(doc), FromTree<T>(doc)) << what;
}

// Every cut of the document and every byte of it replaced by each of a few telling values
// (the tokens, a length's high byte, nothing).
template <class T>
void EveryMutation(const Bytes& doc) {
    for (std::size_t n = 0; n < doc.size(); ++n) ExpectAgreement<T>(Bytes(doc.begin(), doc.begin() + static_cast<std::ptrdiff_t>(n)), "cut at " + std::to_string(n));
    for (std::size_t at = 0; at < doc.size(); ++at)
        for (int b : {0, 1, 2, 3, 4, 5, 6, 7, 10, 23, 26, 0x80, 0xFF}) {
            if (doc[at] == b) continue;
            Bytes changed = doc;
            changed[at] = static_cast<std::uint8_t>(b);
            ExpectAgreement<T>(changed, "byte " + std::to_string(at) + " set to " + std::to_string(b));
            if (::testing::Test::HasFailure()) return;  // one disagreement says enough
        }
}

Part SamplePart() {
    Part p;
    p.Level = 3;
    p.Name = "Kn\xC3\xA4ppe \xF0\x9F\x9B\xA1";  // an umlaut and a character beyond 16 bits
    p.Rate = 0.25f;
    p.Ids = {4, 5};
    p.Child = std::make_unique<Part>();
    p.Child->Level = 9;
    p.Tags.insert_or_assign(2, "two");
    return p;
}

void Append(Bytes& b, std::initializer_list<int> v) {
    for (int x : v) b.push_back(static_cast<std::uint8_t>(x));
}
void Name(Bytes& b, std::string_view s) {
    Append(b, {7, int(s.size())});
    b.insert(b.end(), s.begin(), s.end());
    Append(b, {5});
}
void Text(Bytes& b, std::string_view ascii) {
    Append(b, {8, int(ascii.size()), 0, 0, 0});
    b.insert(b.end(), ascii.begin(), ascii.end());
}
void Int(Bytes& b, int v) { Append(b, {10, v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, (v >> 24) & 0xFF}); }

} // namespace

TEST(PaksonStream, WrittenDocumentsAndEveryMutationOfThemReadAsTheTreeReads) {
    // A record with its type table, a nested record, a list and a map in {"k", "v"} entries.
    EveryMutation<Part>(Pakson::ToPakson(SamplePart()));
    // A table: a root map of records, each with its "$type" and cells.
    RoleTable roles;
    RoleData r;
    r.ID = 46;
    r.Name = "Knight";
    r.HeroTags = {"melee"};
    r.Values[3] = 1.5f;
    roles.insert_or_assign(46, std::move(r));
    const Bytes table = Pakson::ToPakson(roles);
    EXPECT_EQ(Streamed<RoleTable>(table), FromTree<RoleTable>(table));
    EXPECT_TRUE(Streamed<RoleTable>(table).error.empty()) << Streamed<RoleTable>(table);
    // Its cuts only: its replaced bytes are mostly inside the cells, which the record above covers.
    for (std::size_t n = 0; n < table.size(); ++n)
        ExpectAgreement<RoleTable>(Bytes(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(n)), "cut at " + std::to_string(n));
}

TEST(PaksonStream, NamesOutOfTheWritersOrderReadAsTheTreeReads) {
    struct Case {
        const char* what;
        Bytes doc;
        bool binds;
    };
    std::vector<Case> cases;
    {
        // "$type" after a member that does not convert: the type is judged first.
        Bytes d{1};
        Name(d, "Level");
        Text(d, "abc");
        Append(d, {6});
        Name(d, "$type");
        Text(d, "Other");
        Append(d, {2});
        cases.push_back({"late $type", d, false});
    }
    {
        // "$types" after the "$type" that refers to it.
        Bytes d{1};
        Name(d, "$type");
        Text(d, "7");
        Append(d, {6});
        Name(d, "Level");
        Int(d, 4);
        Append(d, {6});
        Name(d, "$types");
        Append(d, {1});
        Name(d, "7");
        Text(d, "Part");
        Append(d, {2, 2});
        cases.push_back({"late $types", d, true});
    }
    {
        // An entry whose value comes before its key, and one whose key is missing.
        Bytes d{1};
        Name(d, "Tags");
        Append(d, {3, 1});
        Name(d, "v");
        Text(d, "second");
        Append(d, {6});
        Name(d, "k");
        Int(d, 2);
        Append(d, {2, 6, 1});
        Name(d, "k");
        Int(d, 1);
        Append(d, {2, 4, 2});
        cases.push_back({"value before key", d, true});
        Bytes missing{1};
        Name(missing, "Tags");
        Append(missing, {3, 1});
        Name(missing, "v");
        Int(missing, 5);
        Append(missing, {2, 4, 2});
        cases.push_back({"entry without a key", missing, false});
    }
    {
        // A reference after the members it replaces, to the record itself through its child.
        Bytes d{1};
        Name(d, "Level");
        Int(d, 8);
        Append(d, {6});
        Name(d, "Child");
        Append(d, {1});
        Name(d, "Name");
        Text(d, "ignored");
        Append(d, {6});
        Name(d, "$i");
        Int(d, 1);
        Append(d, {2, 2});
        cases.push_back({"late reference to itself", d, false});
        Bytes once{1};
        Name(once, "Level");
        Int(once, 8);
        Append(once, {6});
        Name(once, "Child");
        Append(once, {1});
        Name(once, "Name");
        Text(once, "ignored");
        Append(once, {6});
        Name(once, "$i");
        Int(once, 99);
        Append(once, {2, 2});
        cases.push_back({"reference to no record", once, true});
    }
    {
        // Names in any case, nulls, unknown names with nested values, and a pair cut by the end.
        Bytes d{1};
        Name(d, "level");
        Int(d, 2);
        Append(d, {6});
        Name(d, "NAME");
        Append(d, {23, 6});
        Name(d, "Unknown");
        Append(d, {3, 1});
        Name(d, "x");
        Append(d, {3, 4, 2, 4, 6});
        Name(d, "Ids");
        Append(d, {3, 6});
        Int(d, 1);
        Append(d, {6, 6, 23, 6});
        Int(d, 3);
        Append(d, {4, 6});
        Name(d, "Rate");
        Append(d, {2});
        cases.push_back({"cases, nulls and skipped values", d, true});
    }
    for (const Case& c : cases) {
        const Outcome streamed = Streamed<Part>(c.doc);
        EXPECT_EQ(streamed, FromTree<Part>(c.doc)) << c.what;
        EXPECT_EQ(streamed.error.empty(), c.binds) << c.what << ": " << streamed;
        EveryMutation<Part>(c.doc);
    }
}
