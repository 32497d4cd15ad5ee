// The save document: element order and types fixed by member type, nulls, the older progress
// form, and values out of range that load as defaults with a report instead of failing the load.
#include <gtest/gtest.h>

#include <bson/bson.h>

#include <cmath>
#include <limits>

#include "account/AccountFixtures.h"
#include "account/SaveCodec.h"
#include "engine/serial/Errors.h"

namespace {

using wg::DecodeSave;
using wg::EncodeSave;
using wg::SaveData;

// Type of the element at a dotted path ("data.userStage.actStageStars") of a BSON document.
bson_type_t TypeAt(const std::vector<std::uint8_t>& bytes, const char* path) {
    // bson_init_static makes a read-only view over the caller's bytes and copies nothing, so there
    // is nothing to destroy, and the vector must outlive the view.
    bson_t b;
    EXPECT_TRUE(bson_init_static(&b, bytes.data(), bytes.size()));
    bson_iter_t it, found;
    // A path that is absent gives EOD, which differs from BSON_TYPE_NULL. The tests can therefore
    // tell a member written as null from a member left out.
    if (!bson_iter_init(&it, &b) || !bson_iter_find_descendant(&it, path, &found)) return BSON_TYPE_EOD;
    return bson_iter_type(&found);
}

// Returns the child keys in document order. Arrays work too, since BSON stores them as documents
// keyed "0", "1" and so on. A missing path, or an element without children to enter, gives an
// empty list, which then fails the comparison in the caller.
std::vector<std::string> KeysOf(const std::vector<std::uint8_t>& bytes, const char* path) {
    bson_t b;
    bson_init_static(&b, bytes.data(), bytes.size());
    bson_iter_t it, found, child;
    std::vector<std::string> keys;
    if (!bson_iter_init(&it, &b) || !bson_iter_find_descendant(&it, path, &found) || !bson_iter_recurse(&found, &child))
        return keys;
    while (bson_iter_next(&child)) keys.emplace_back(bson_iter_key(&child));
    return keys;
}

// Takes over the account and leaves dataName as SaveData sets it. A test that still needs the
// account afterwards has to pass a clone.
SaveData Container(std::unique_ptr<wg::Server::User> u) {
    SaveData s;
    s.data = std::move(u);
    return s;
}

TEST(SaveDocument, MembersInOrderWithTypesFromTheMemberType) {
    auto u = wg::Account::NewUser({});
    u->money = 3;  // small, still int64
    // Emptied by hand so that the table below can expect a null element here rather than a missing
    // one.
    u->userStage->actStageStars.reset();
    auto bytes = EncodeSave(Container(std::move(u)));

    // Comparing whole vectors checks order and completeness together: a member that is added,
    // dropped or moved in the encoder fails here.
    EXPECT_EQ(KeysOf(bytes, "data"),
              (std::vector<std::string>{"userid", "level", "exp", "money", "gem", "moneyCount", "gemCount", "rune",
                                        "runeCount", "wood", "woodCount", "iron", "ironCount", "vitality", "heroes",
                                        "userStage", "linkData"}));
    EXPECT_EQ(KeysOf(bytes, "data.heroes.0"),
              (std::vector<std::string>{"tid", "rank", "level", "stars", "exp", "gs", "items", "customAttr"}));
    // Each row pairs a dotted path with the BSON type expected there. The type must follow the
    // member and not the value: money is 3 and would fit an int32, yet int64 is expected.
    struct Case {
        const char* path;
        bson_type_t type;
    } cases[] = {
        {"dataName", BSON_TYPE_UTF8},
        {"data.userid", BSON_TYPE_INT32},
        {"data.money", BSON_TYPE_INT64},
        {"data.moneyCount", BSON_TYPE_DOUBLE},
        {"data.vitality", BSON_TYPE_DOCUMENT},
        {"data.vitality.current", BSON_TYPE_INT64},
        {"data.vitality.lastChange", BSON_TYPE_INT64},
        {"data.vitality.todayBuy", BSON_TYPE_INT32},
        {"data.heroes", BSON_TYPE_ARRAY},
        {"data.heroes.0.items", BSON_TYPE_ARRAY},
        {"data.userStage.normalStageStars", BSON_TYPE_ARRAY},
        {"data.userStage.actStageStars", BSON_TYPE_NULL},
        {"data.linkData", BSON_TYPE_NULL},
    };
    // The path is streamed into the message because the line number is the same for every row.
    for (auto& c : cases) EXPECT_EQ(TypeAt(bytes, c.path), c.type) << c.path;
}

TEST(SaveDocument, NumbersSurviveTheRoundTrip) {
    auto u = wgtest::MakeState(12345);
    // Above the int32 maximum of 2147483647, so any narrowing on the way out or back would change
    // it.
    u->money = 9'000'000'000LL;
    u->gemCount = 16777215.f;  // the largest 24-bit check value
    // 2147483647 is the largest star an int32 element can hold. The members are unsigned 32-bit,
    // but the document stores them as int32, which the type check on element 2 confirms.
    u->userStage->normalStageStars->assign({1u, 3u, 2147483647u});
    // Encodes a clone because Container takes ownership and the original is compared with the
    // decoded account at the end.
    auto bytes = EncodeSave(Container(wg::CloneUser(*u)));
    EXPECT_EQ(TypeAt(bytes, "data.userStage.normalStageStars.2"), BSON_TYPE_INT32);

    SaveData back = DecodeSave(bytes);
    ASSERT_TRUE(back.data);
    EXPECT_EQ(back.data->money, 9'000'000'000LL);
    EXPECT_EQ(back.data->gemCount, 16777215.f);
    EXPECT_EQ(*back.data->userStage->normalStageStars, (std::vector<std::uint32_t>{1u, 3u, 2147483647u}));
    EXPECT_TRUE(wg::SameUser(*u, *back.data));
}

TEST(SaveDocument, StarAboveInt32CannotBeWritten) {
    auto u = wg::Account::NewUser({});
    // 2147483648 is 2^31, one more than the int32 element can hold; a plain cast would turn it
    // into a negative number. The encoder has to throw instead of writing a changed star.
    u->userStage->eliteStageStars->push_back(2147483648u);
    EXPECT_THROW(EncodeSave(Container(std::move(u))), wg::SaveError);
}

TEST(SaveDocument, OlderProgressFormAndListsInPlace) {
    // An older save: three entries of the old form beside one Normal entry, a hero with two
    // extra attributes, an element nobody knows.
    bson_t root = BSON_INITIALIZER;
    // Built by hand with libbson because the encoder would not give this mixture of forms. A child
    // opened with a BEGIN call must be closed with its matching end call before its parent is
    // appended to again.
    BSON_APPEND_UTF8(&root, "dataName", "dat");
    bson_t data, stage, act, normal, heroes, hero, attrs;
    BSON_APPEND_DOCUMENT_BEGIN(&root, "data", &data);
    // Placed ahead of the known elements, so the decoder has to step over it and still read what
    // follows.
    BSON_APPEND_INT32(&data, "somethingNew", 5);
    BSON_APPEND_DOCUMENT_BEGIN(&data, "userStage", &stage);
    BSON_APPEND_ARRAY_BEGIN(&stage, "normalStageStars", &normal);
    BSON_APPEND_INT32(&normal, "0", 1);
    bson_append_array_end(&stage, &normal);
    BSON_APPEND_ARRAY_BEGIN(&stage, "actStageStars", &act);
    // This API does not number array elements, so the keys "0", "1", "2" are given explicitly.
    for (const char* k : {"0", "1", "2"}) {
        bson_t e;
        BSON_APPEND_DOCUMENT_BEGIN(&act, k, &e);
        // All three entries carry the same stageid and must still count as three; duplicates are
        // not merged.
        BSON_APPEND_INT32(&e, "stageid", 7);
        bson_append_document_end(&act, &e);
    }
    bson_append_array_end(&stage, &act);
    bson_append_document_end(&data, &stage);
    BSON_APPEND_ARRAY_BEGIN(&data, "heroes", &heroes);
    BSON_APPEND_DOCUMENT_BEGIN(&heroes, "0", &hero);
    BSON_APPEND_INT32(&hero, "tid", 46);
    BSON_APPEND_ARRAY_BEGIN(&hero, "customAttr", &attrs);
    for (const char* k : {"0", "1"}) {
        bson_t e;
        BSON_APPEND_DOCUMENT_BEGIN(&attrs, k, &e);
        BSON_APPEND_INT32(&e, "attr", 3);
        BSON_APPEND_INT32(&e, "addNum", 9);
        bson_append_document_end(&attrs, &e);
    }
    bson_append_array_end(&hero, &attrs);
    bson_append_document_end(&heroes, &hero);
    bson_append_array_end(&data, &heroes);
    bson_append_document_end(&root, &data);
    // bson_get_data points into the document's own buffer, so the bytes are copied out before
    // bson_destroy releases it.
    std::vector<std::uint8_t> bytes(bson_get_data(&root), bson_get_data(&root) + root.len);
    bson_destroy(&root);

    SaveData save = DecodeSave(bytes);
    ASSERT_TRUE(save.data);
    // Both attributes have attr 3 and addNum 9, and both are kept.
    EXPECT_EQ(save.data->heroes->at(0)->customAttr.size(), 2u);
    ASSERT_TRUE(save.data->userStage->actStageStars);
    // Decoding alone leaves the old entries where they were. Moving them to the new form is the
    // job of ReplaceData below.
    EXPECT_EQ(save.data->userStage->actStageStars->size(), 3u);

    wg::Account acc;
    acc.ReplaceData(std::move(save.data));
    // One star was in the normal list and the three old entries add a 1 each, giving four ones.
    // The old list then becomes null.
    EXPECT_EQ(*acc.Data->userStage->normalStageStars, (std::vector<std::uint32_t>{1, 1, 1, 1}));
    EXPECT_FALSE(acc.Data->userStage->actStageStars);
    // Writing the converted account must store null for the old list, so a later load finds no old
    // entries to add a second time.
    auto rewritten = wg::EncodeContainer(acc.Data.get());
    EXPECT_EQ(TypeAt(rewritten, "data.userStage.actStageStars"), BSON_TYPE_NULL);
}

TEST(SaveDocument, EmptyDocumentsGiveConstructorValues) {
    bson_t root = BSON_INITIALIZER;
    BSON_APPEND_UTF8(&root, "dataName", "dat");
    bson_t data;
    BSON_APPEND_DOCUMENT_BEGIN(&root, "data", &data);
    bson_append_document_end(&root, &data);
    std::vector<std::uint8_t> bytes(bson_get_data(&root), bson_get_data(&root) + root.len);
    bson_destroy(&root);
    SaveData save = DecodeSave(bytes);
    ASSERT_TRUE(save.data);
    // Zero is the plain constructor value; filling in a playable account is not the decoder's
    // part. Code that takes a decoded save must expect null userStage and vitality, while heroes
    // is an empty list and not null.
    EXPECT_EQ(save.data->level, 0);
    EXPECT_FALSE(save.data->userStage);  // the account service creates it
    EXPECT_FALSE(save.data->vitality);
    EXPECT_TRUE(save.data->heroes && save.data->heroes->empty());
}

// One element of the account replaced by a given BSON value; what the load makes of it.
struct BadValue {
    const char* name;
    // Appends to the "data" document while it is still open. A plain function pointer is enough
    // because the lambdas capture nothing.
    void (*append)(bson_t* user);
    void (*check)(const wg::Server::User& loaded);
};

TEST(SaveDocument, ValuesOutOfRangeKeepDefaultsAndAreReported) {
    // Each case needs both its check and the issue count. For example, 1LL << 40 has 32 zero low
    // bits, so cutting it down to int32 would also give 0, and the report alone shows that the
    // value was refused and not truncated.
    const BadValue cases[] = {
        {"huge double for int32 level", [](bson_t* u) { BSON_APPEND_DOUBLE(u, "level", 1e300); },
         [](const wg::Server::User& l) { EXPECT_EQ(l.level, 0); }},
        {"NaN for int32 gem", [](bson_t* u) { BSON_APPEND_DOUBLE(u, "gem", std::nan("")); },
         [](const wg::Server::User& l) { EXPECT_EQ(l.gem, 0); }},
        {"int64 beyond int32 for rune", [](bson_t* u) { BSON_APPEND_INT64(u, "rune", 1LL << 40); },
         [](const wg::Server::User& l) { EXPECT_EQ(l.rune, 0); }},
        {"string for int64 money", [](bson_t* u) { BSON_APPEND_UTF8(u, "money", "lots"); },
         [](const wg::Server::User& l) { EXPECT_EQ(l.money, 0); }},
        {"double beyond float for a check value", [](bson_t* u) { BSON_APPEND_DOUBLE(u, "gemCount", 1e300); },
         [](const wg::Server::User& l) { EXPECT_EQ(l.gemCount, 0.f); }},
        {"negative star", [](bson_t* u) {
             bson_t st, n;
             BSON_APPEND_DOCUMENT_BEGIN(u, "userStage", &st);
             BSON_APPEND_ARRAY_BEGIN(&st, "eliteStageStars", &n);
             BSON_APPEND_INT32(&n, "0", 1);
             // The bad star becomes 0 in its own place, so {1, -4} loads as {1, 0}. Dropping it
             // would shift the stars after it to other stages.
             BSON_APPEND_INT32(&n, "1", -4);
             bson_append_array_end(&st, &n);
             bson_append_document_end(u, &st);
         },
         [](const wg::Server::User& l) { EXPECT_EQ(*l.userStage->eliteStageStars, (std::vector<std::uint32_t>{1, 0})); }},
        {"number for a record", [](bson_t* u) { BSON_APPEND_INT32(u, "vitality", 3); },
         [](const wg::Server::User& l) { EXPECT_FALSE(l.vitality); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bson_t root = BSON_INITIALIZER;
        BSON_APPEND_UTF8(&root, "dataName", "dat");
        bson_t data;
        BSON_APPEND_DOCUMENT_BEGIN(&root, "data", &data);
        BSON_APPEND_INT32(&data, "userid", 77);  // a good neighbour that must survive
        // Has to run between the BEGIN and end calls, while data can still be appended to.
        c.append(&data);
        bson_append_document_end(&root, &data);
        std::vector<std::uint8_t> bytes(bson_get_data(&root), bson_get_data(&root) + root.len);
        bson_destroy(&root);

        std::vector<std::string> issues;
        SaveData save = DecodeSave(bytes, &issues);
        ASSERT_TRUE(save.data);
        EXPECT_EQ(save.data->userid, 77);
        c.check(*save.data);
        // Exactly one report: the members absent from this small document must not be reported,
        // nor the good userid.
        EXPECT_EQ(issues.size(), 1u);
    }
}

TEST(SaveDocument, WholeNumberDoublesConvert) {
    bson_t root = BSON_INITIALIZER;
    BSON_APPEND_UTF8(&root, "dataName", "dat");
    bson_t data;
    BSON_APPEND_DOCUMENT_BEGIN(&root, "data", &data);
    // A double is accepted for an integer member when it is whole and in range, and no issue is
    // reported for it.
    BSON_APPEND_DOUBLE(&data, "level", 42.0);
    BSON_APPEND_INT32(&data, "money", 12);  // int32 element into an int64 member
    bson_append_document_end(&root, &data);
    std::vector<std::uint8_t> bytes(bson_get_data(&root), bson_get_data(&root) + root.len);
    bson_destroy(&root);
    std::vector<std::string> issues;
    SaveData save = DecodeSave(bytes, &issues);
    EXPECT_EQ(save.data->level, 42);
    EXPECT_EQ(save.data->money, 12);
    EXPECT_TRUE(issues.empty());
}

TEST(SaveDocument, JsonFormMatchesTheBsonForm) {
    auto u = wgtest::MakeState(987654);
    SaveData s = Container(wg::CloneUser(*u));
    eng::Json j = wg::SaveToJson(s);
    // In sorted order "data" would come before "dataName", so this shows that the JSON keeps the
    // order in which members were written.
    EXPECT_EQ(j.begin().key(), "dataName");
    EXPECT_TRUE(j["data"]["userStage"]["actStageStars"].is_null());
    EXPECT_EQ(j["data"]["money"].get<std::int64_t>(), u->money);
    std::vector<std::string> issues;
    // Goes through text and a fresh parse, so the values must survive printing and not merely sit
    // in the same JSON object.
    SaveData back = wg::SaveFromJson(eng::Json::parse(j.dump()), &issues);
    EXPECT_TRUE(issues.empty());
    ASSERT_TRUE(back.data);
    EXPECT_TRUE(wg::SameUser(*u, *back.data));
    // Comparing the encoded bytes covers element order and types as well as the values.
    EXPECT_EQ(EncodeSave(s), EncodeSave(back));
}

TEST(SaveDocument, CorruptBytesAreADecodeError) {
    auto bytes = EncodeSave(Container(wgtest::MakeState(1)));
    // A BSON document begins with its own total length, which no longer matches once half of the
    // bytes are gone.
    bytes.resize(bytes.size() / 2);
    EXPECT_THROW(DecodeSave(bytes), eng::serial::DecodeError);
    // Empty input has no room even for the length field and must throw, not pass as an empty save.
    EXPECT_THROW(DecodeSave({}), eng::serial::DecodeError);
}

} // namespace
