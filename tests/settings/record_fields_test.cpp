// The field table of a record: each kind written under its key in table order and read back, an
// absent key keeping the record's value, and a key's position naming its provider.
#include <gtest/gtest.h>

#include "settings/credentials.hpp"
#include "settings/record_fields.hpp"

namespace {

using namespace vokari;
using toml_io::Field;

// Four members start at something other than their type's zero, so a read that leaves a member
// alone can be told from one that blanks it.
struct Sample {
    std::string name = "a";
    bool on = true;
    std::optional<std::string> note;
    std::uint32_t volume = 7;
    std::uint8_t level = 3;
    int extra = 0;  // written only when set, by its own functions
};

// Zero stands for not set: nullopt leaves the key out of the text, so no reader ever sees extra =
// 0 written by this table.
std::optional<toml_io::Value> write_extra(const Sample& s) {
    if (s.extra == 0) return std::nullopt;
    return toml_io::Value::integer(s.extra);
}
// The number is read as unsigned 32-bit, so -1 is refused as out of range before anything reaches
// the int.
toml_io::ReadStatus read_extra(const toml_io::RecordReader& r, std::string_view key, Sample& s) {
    std::uint32_t v = 0;
    VOKARI_TRY_STATUS(r.number(key, v));
    s.extra = static_cast<int>(v);
    return {};
}

// Five entries give a member pointer and let its type pick the kind; extra goes through its own
// pair of functions.
constexpr Field<Sample> kSampleFields[] = {
    {"name", &Sample::name},     {"on", &Sample::on},       {"note", &Sample::note},
    {"volume", &Sample::volume}, {"level", &Sample::level}, {"extra", toml_io::NestedField<Sample>{write_extra, read_extra}},
};

// Fields are read into a fresh Sample, so whatever the text leaves out shows up as Sample's own
// initial value. A syntax error returns before any field is looked at.
Result<Sample> read(std::string_view text) {
    auto root = toml_io::parse(text);
    if (!root) return Err(root.error());
    Sample s;
    VOKARI_TRY_STATUS(toml_io::read_fields<Sample>(toml_io::RecordReader(*root, ""), s, kSampleFields));
    return s;
}

TEST(RecordFields, EachKindIsWrittenInTableOrderAndReadBack) {
    Sample s;
    // With note empty and extra at 0, only four of the six entries produce a line.
    EXPECT_EQ(toml_io::write(toml_io::write_fields<Sample>(s, kSampleFields)).value(),
              "name = \"a\"\non = true\nvolume = 7\nlevel = 3\n");
    // Every member now differs from its initial value, so nothing read back below can be a
    // leftover default. 255 is the largest value level can hold.
    s = {"b", false, "n", 100, 255, 9};
    const auto text = toml_io::write(toml_io::write_fields<Sample>(s, kSampleFields)).value();
    EXPECT_EQ(text, "name = \"b\"\non = false\nnote = \"n\"\nvolume = 100\nlevel = 255\nextra = 9\n");
    const auto back = read(text);
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_EQ(back->name, "b");
    EXPECT_FALSE(back->on);
    EXPECT_EQ(back->note, "n");
    EXPECT_EQ(back->volume, 100u);
    EXPECT_EQ(back->level, 255u);
    EXPECT_EQ(back->extra, 9);
}

TEST(RecordFields, AbsentKeysKeepTheRecordsValuesAndBadOnesNameTheField) {
    const auto empty = read("");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->name, "a");
    EXPECT_TRUE(empty->on);
    EXPECT_EQ(empty->note, std::nullopt);
    EXPECT_EQ(empty->volume, 7u);
    // 256 is one past level's uint8_t. The last row fails while parsing, before any field is
    // known, so its message names the line instead.
    const struct {
        const char* text;
        const char* field;
        ErrorCode code;
    } refused[] = {{"name = 1", "name", ErrorCode::StoredFieldType},
                   {"on = \"yes\"", "on", ErrorCode::StoredFieldType},
                   {"level = 256", "level", ErrorCode::StoredValueOutOfRange},
                   {"extra = -1", "extra", ErrorCode::StoredValueOutOfRange},
                   {"note = [\"n\"]", "note", ErrorCode::StoredFieldType},
                   {"name = ", "line 1", ErrorCode::StoredFileSyntax}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        const auto r = read(c.text);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code, c.code) << r.error().to_string();
        EXPECT_NE(r.error().message.find(c.field), std::string::npos) << r.error().to_string();
    }
}

TEST(RecordFields, ACredentialsKeysPositionIsItsProvider) {
    Credentials c;
    const char* keys[] = {"d", "g", "o", "q"};
    const api::ProviderKind order[] = {api::ProviderKind::Doubao, api::ProviderKind::Gemini, api::ProviderKind::OpenAI,
                                       api::ProviderKind::Qwen};
    // Keys go in by provider, while the Credentials compared below is filled by member order, so
    // they match only if field() follows that order.
    for (std::size_t i = 0; i < std::size(order); ++i) *c.field(order[i]) = keys[i];
    EXPECT_EQ(c, (Credentials{"d", "g", "o", "q"}));
    // Values no provider has, as a corrupt number would give.
    EXPECT_EQ(c.field(static_cast<api::ProviderKind>(-1)), nullptr);
    EXPECT_EQ(c.field(static_cast<api::ProviderKind>(4)), nullptr);
}

}  // namespace
