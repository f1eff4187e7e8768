/*
 * Builds JSON values for the api tests and runs records through reading and writing. The smaller
 * builders nest in the larger ones, so run_identity_json ends up inside an identity, a scope, a
 * delivery and a span, and a change to it reaches all of them. The error helpers turn a read into
 * plain text that a test can compare.
 */
#pragma once
// Small valid wire values that the tests change one member at a time.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "vokari/api/records.hpp"

namespace vokari::api::testing {

// A text that fails to parse is recorded as a test failure, and a null Json goes back so that the
// caller can carry on.
inline Json parse(std::string_view text) {
    auto value = parse_frame_text(text);
    EXPECT_TRUE(value) << text;
    return value ? *value : Json();
}

inline Json run_identity_json() { return parse(R"({"run_id":"run-1","generation":1})"); }

inline Json identity_json() {
    Json j = Json::object();
    j["run"] = run_identity_json();
    j["runtime_instance_id"] = "rt.1";
    j["client_instance_id"] = "cl_1";
    return j;
}

inline Json scope_json() {
    Json j = Json::object();
    j["identity"] = identity_json();
    j["control_epoch"] = 2;
    return j;
}

inline Json delivery_json(std::string_view direction = "speak") {
    Json j = Json::object();
    j["run"] = run_identity_json();
    j["direction"] = direction;
    j["policy_epoch"] = 1;
    j["delivery_id"] = "d1";
    j["content_stream_id"] = "c1";
    j["utterance_id"] = "u1";
    j["utterance_sequence"] = 1;
    j["format"] = parse(R"({"rate_hz":48000})");
    j["begin_sample"] = 0;
    return j;
}

inline Json caption_json(std::string_view text = "hello") {
    Json j = Json::object();
    j["source_id"] = "s1";
    j["segment_id"] = "g1";
    j["turn"] = 1;
    j["provider_start_ms"] = 0;
    j["side"] = "translation";
    j["phase"] = "final";
    j["text"] = text;
    return j;
}

inline Json span_json() {
    Json j = Json::object();
    j["delivery"] = delivery_json();
    j["transport_epoch"] = 1;
    // 480 samples at the delivery's 48000 Hz last 10 ms, which is the presentation_ms below;
    // change them together.
    j["range"] = parse(R"({"begin":0,"end":480})");
    j["presentation_ms"] = 10;
    return j;
}

// The error text of reading `value` as T, or "" when it reads.
template <class T>
std::string read_error(const Json& value) {
    auto r = T::from_json(value);
    return r ? std::string() : r.error().message;
}

// Starts from text, unlike read_error, so checks made on the whole frame take part as well.
template <class T>
std::string deserialize_error(std::string_view text) {
    auto r = T::deserialize(text);
    return r ? std::string() : r.error().message;
}

// Writes a record, reads the text back and expects the same record.
template <class T>
void expect_round_trip(const T& record) {
    auto text = to_text(record.to_json());
    // ASSERT_TRUE leaves this function only, so the calling test goes on after a failure here.
    ASSERT_TRUE(text) << text.error().to_string();
    auto parsed = parse_frame_text(*text);
    ASSERT_TRUE(parsed) << *text;
    auto again = T::from_json(*parsed);
    ASSERT_TRUE(again) << again.error().message << " in " << *text;
    EXPECT_TRUE(*again == record) << *text;
}

}  // namespace vokari::api::testing
