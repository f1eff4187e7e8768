/*
 * Checks the Doubao protocol functions by themselves, with no connection: the text made from a
 * failed-session message, the start request, the language pair, the endpoint and the session id.
 * Failure messages are put together byte by byte here, while start requests come from the encoder
 * and are split back into fields. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>


#include "vokari/providers/doubao/doubao_protocol.hpp"

using namespace vokari::providers;
namespace wire = vokari::doubao_wire;

namespace {

// Writes protobuf wire form by hand, where a tag is the field number times 8 plus the wire type:
// 0x0A is field 1 with a length, 0x10 field 2 as a varint, 0x18 field 3 as a varint, 0x22 field 4
// with a length. Code and text sit inside field 1, which header=false leaves out altogether.
wire::Bytes failed_message(std::optional<std::uint64_t> code, std::optional<std::string> text, bool header = true) {
    wire::Bytes inner;
    // Length and code are written as one byte each, a complete varint only up to 127, so texts
    // must stay short. The longest here is 30 bytes, which makes an inner message of 34.
    auto put = [](wire::Bytes& b, std::uint8_t tag, std::string_view s) {
        b.push_back(tag);
        b.push_back(static_cast<std::uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    };
    if (code) {
        inner.push_back(0x18);
        inner.push_back(static_cast<std::uint8_t>(*code));
    }
    if (text) put(inner, 0x22, *text);
    wire::Bytes out;
    if (header) put(out, 0x0A, wire::text_of(inner));
    out.push_back(0x10);
    // A varint holds the low seven bits first: 0x19 is 25, and the second byte adds 1 << 7 = 128.
    out.push_back(0x99);
    out.push_back(0x01);  // 153
    return out;
}

// Field numbers of the request, the sixth top-level field, in wire order. A message that does not
// split, or has another number of top-level fields, gives an empty list, which then fails the
// caller's comparison.
std::vector<std::uint64_t> request_fields(const wire::Bytes& start) {
    std::vector<std::uint64_t> n;
    auto top = wire::split_fields(start);
    if (!top || top->size() != 6) return n;
    auto request = wire::split_fields((*top)[5].bytes);
    if (!request) return n;
    for (const auto& f : *request) n.push_back(f.number);
    return n;
}

}  // namespace

TEST(DoubaoSession, FailedTextTable) {
    const std::string key = "dk-SECRET";
    EXPECT_EQ(doubao::session_failed_text(failed_message(7, "bad " + key), key), "doubao session failed (7): bad <redacted>");
    EXPECT_EQ(doubao::session_failed_text(failed_message(7, key + key + " x " + key), key),
              "doubao session failed (7): <redacted><redacted> x <redacted>");
    // A missing text and one that is not valid UTF-8 (0xff below) both fall back to the event's
    // name, while the code is kept.
    EXPECT_EQ(doubao::session_failed_text(failed_message(7, std::nullopt), key), "doubao session failed (7): SessionFailed");
    EXPECT_EQ(doubao::session_failed_text(failed_message(std::nullopt, "m"), key), "doubao session failed (0): m");
    EXPECT_EQ(doubao::session_failed_text(failed_message(3, "\xff"), key), "doubao session failed (3): SessionFailed");
    // Without field 1 there is no code to report, so the number in brackets goes too; a missing
    // code inside field 1 reads as 0.
    EXPECT_EQ(doubao::session_failed_text(failed_message(std::nullopt, std::nullopt, false), key), "doubao SessionFailed");
    // With an empty key there is nothing to search for, yet the value after the header name is
    // still masked.
    EXPECT_EQ(doubao::session_failed_text(failed_message(1, "X-Api-Key: other"), ""), "doubao session failed (1): X-Api-Key: <redacted>");
}

TEST(DoubaoSession, StartRequestTable) {
    auto plain = doubao::encode_start_request("s", "zh", "ja", std::string());
    ASSERT_TRUE(plain);  // an empty voice sends no speaker and does not restrict the target
    EXPECT_EQ(request_fields(*plain), (std::vector<std::uint64_t>{1, 2, 3}));

    auto vv = doubao::encode_start_request("s", "zh", "en", std::string("zh_female_vv_uranus_bigtts"));
    ASSERT_TRUE(vv);
    // A voice adds two fields, 4 for the speaker and 8 for its model.
    EXPECT_EQ(request_fields(*vv), (std::vector<std::uint64_t>{1, 2, 3, 4, 8}));
    auto mars = doubao::encode_start_request("s", "en", "zh", std::string("zh_male_jingqiangkanye_emo_mars_bigtts"));
    ASSERT_TRUE(mars);
    auto top = wire::split_fields(*mars);
    ASSERT_TRUE(top);
    auto req = wire::split_fields(top->at(5).bytes);
    ASSERT_TRUE(req);
    // Index 4 is a position, not a field number: it is the fifth field, number 8. The model
    // follows from the voice name, here the 1.0 one for a mars voice.
    EXPECT_EQ(wire::text_of(req->at(4).bytes), "seed-tts-1.0");

    struct Refused { std::optional<std::string> voice; const char* target; const char* platform; const char* text; };
    // The first row pairs a known voice with a target it cannot speak, the second has an unknown
    // voice, and the third fails on the platform with no voice at all.
    const Refused refused[] = {
        {std::string("zh_female_vv_uranus_bigtts"), "ja", "macos", "doubao fixed voices require a zh or en target"},
        {std::string("someone_else"), "en", "macos", "unsupported doubao voice"},
        {std::nullopt, "en", "linux", "unsupported source platform"},
    };
    for (const auto& r : refused) {
        auto got = doubao::encode_start_with_voice("s", "zh", r.target, r.voice, r.platform);
        ASSERT_FALSE(got) << r.text;
        EXPECT_EQ(got.error(), ProviderError::text_error(r.text));
    }
    for (const char* p : {"ios", "macos", "windows", "android"}) {
        EXPECT_TRUE(doubao::encode_start_with_voice("s", "zh", "en", std::nullopt, p)) << p;
    }
}

TEST(DoubaoSession, LanguagesAndEndpoint) {
    // The mixed flag overrides both languages given, so ja and ko become zhen on either side.
    auto mixed = doubao::language_pair(std::string("ja"), "ko", true, false);
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->source, "zhen");
    EXPECT_EQ(mixed->target, "zhen");
    auto dflt = doubao::language_pair(std::nullopt, "en", false, false);
    ASSERT_TRUE(dflt);
    EXPECT_EQ(dflt->source, "zh");
    // A missing source falls back to zh only where the target allows it: en works above, ja does
    // not.
    EXPECT_EQ(doubao::language_pair(std::nullopt, "ja", false, false).error(),
              ProviderError::text_error("unsupported doubao speech language/voice combination"));
    EXPECT_FALSE(doubao::language_pair(std::string("en"), "en", false, true));

    EXPECT_EQ(*doubao::translation_endpoint(std::nullopt), "wss://openspeech.bytedance.com/api/v4/ast/v2/translate");
    // A custom endpoint is used as given, whatever its path, except for the dialogue path refused
    // below.
    EXPECT_EQ(*doubao::translation_endpoint(std::string("wss://h/other")), "wss://h/other");
    EXPECT_EQ(doubao::translation_endpoint(std::string("wss://h/api/v3/realtime/dialogue")).error(),
              ProviderError::text_error("dialogue endpoint is not the translation product"));
    EXPECT_EQ(doubao::service_resource_id(), "volc.service_type.10053");
}

TEST(DoubaoSession, SessionIdsAreVersionFourUuids) {
    std::string a = doubao::new_session_id(), b = doubao::new_session_id();
    // 32 hex digits and 4 dashes.
    ASSERT_EQ(a.size(), 36u);
    for (std::size_t i = 0; i < a.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        EXPECT_EQ(a[i] == '-', dash) << a;
        if (!dash) {
            EXPECT_TRUE((a[i] >= '0' && a[i] <= '9') || (a[i] >= 'a' && a[i] <= 'f')) << a;
        }
    }
    EXPECT_EQ(a[14], '4');
    // Index 19 holds the variant: its top two bits are 10, which leaves 8, 9, a or b.
    EXPECT_NE(std::string("89ab").find(a[19]), std::string::npos);
    EXPECT_NE(a, b);
}
