/*
 * Tests output event pages, input submission batches and stop replies. Pages and batches are
 * checked in two separate layers: the JSON reader refuses malformed members, and validate() then
 * judges the record as a whole, so a batch with an empty source range reads but does not validate.
 * Small builders supply valid defaults, which lets a table row show just what it changes. The
 * valid() helpers turn a validation result into a bool and also check the error kind, and the last
 * test writes and rereads the same records.
 */
#include "vokari/api/output_events.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "wire_fixtures.hpp"

namespace vokari::api {
namespace {

using ::testing::HasSubstr;
using testing::parse;
using testing::read_error;

// Begin events are compared with this run, so the rows that should pass must name run-1 and
// generation 1.
const Identity kEventsIdentity{{"run-1", 1}, "rt", "cl"};

// All but the text and the direction is fixed, so a caption row can fail only through its size or
// through the page around it.
OutputEvent caption_event(std::string text, Direction direction = Direction::Speak) {
    OutputCaption caption{"s", "g", 1, 0, CaptionSide::Translation, CaptionPhase::Final, std::move(text)};
    return OutputEvent{direction, OutputControl{OutputControl::Caption{caption}}};
}

// The event and the delivery inside it each have a direction. They are separate parameters so that
// a row can make them disagree, which validate refuses.
OutputEvent begin_event(RunIdentity run, Direction event_direction, Direction delivery_direction) {
    OutputDelivery d;
    d.run = std::move(run);
    d.direction = delivery_direction;
    d.delivery_id = d.content_stream_id = d.utterance_id = "x";
    return OutputEvent{event_direction, OutputControl{OutputControl::Begin{d}}};
}

OutputEventPage page(std::uint64_t after, std::uint64_t through, std::vector<OutputEvent> events, bool more = false,
                     bool snapshot = false) {
    // The record takes the snapshot flag before the more flag, the reverse of this function's
    // parameters. In the rows below, "false, true" therefore means no more events and a snapshot
    // required.
    return OutputEventPage{kEventsIdentity, after, through, snapshot, more, std::move(events)};
}

bool valid(const OutputEventPage& p) {
    Status s = p.validate();
    // The kind is checked inside the helper, so a page refused under another kind fails the test
    // even where the row expects a refusal.
    if (!s) {
        EXPECT_EQ(s.error().kind, "INVALID_OUTPUT_EVENT_PAGE");
    }
    return static_cast<bool>(s);
}

TEST(OutputEventPageValidate, Table) {
    const std::vector<OutputEvent> one{caption_event("hi")};
    // Each character takes three bytes, so the text ends two bytes over the limit of 16384 while
    // its character count is about a third of it. A check that counted characters would let this
    // page pass.
    std::string chinese;
    while (chinese.size() + 3 <= 16386) chinese += "新";  // 5462 characters, 16386 bytes
    struct Case {
        const char* what;
        OutputEventPage page;
        bool expected;
    };
    // A page holds at most 128 events, and through may not lie below after. If the two are equal,
    // or if a snapshot is required, the page must be empty and have no more to come. An empty page
    // that advances, such as 4 to 6, may still announce more. A begin event must match the page's
    // run ID and generation as well as the direction of its event. The other controls carry no
    // run, so there is nothing to compare.
    const Case cases[] = {
        {"plain page", page(0, 1, one), true},
        {"128 events", page(0, 128, std::vector<OutputEvent>(128, caption_event("x"))), true},
        {"129 events", page(0, 129, std::vector<OutputEvent>(129, caption_event("x"))), false},
        {"caption of 16384 bytes", page(0, 1, {caption_event(std::string(16384, 'a'))}), true},
        {"caption of 16385 bytes", page(0, 1, {caption_event(std::string(16385, 'a'))}), false},
        {"caption over the limit in bytes, not characters", page(0, 1, {caption_event(chinese)}), false},
        {"through below after", page(5, 4, {}), false},
        {"through below after with events", page(5, 4, one), false},
        {"snapshot, empty, final", page(3, 9, {}, false, true), true},
        {"snapshot advancing nothing", page(3, 3, {}, false, true), true},
        {"snapshot with an event", page(3, 9, one, false, true), false},
        {"snapshot with more", page(3, 9, {}, true, true), false},
        {"snapshot with an oversized caption", page(3, 9, {caption_event(std::string(16385, 'a'))}, false, true),
         false},
        {"no advance, empty, final", page(4, 4, {}), true},
        {"no advance with an event", page(4, 4, one), false},
        {"no advance with more", page(4, 4, {}, true), false},
        {"advance, empty, more", page(4, 6, {}, true), true},
        {"begin of the page's run", page(0, 1, {begin_event({"run-1", 1}, Direction::Speak, Direction::Speak)}), true},
        {"begin of another run id", page(0, 1, {begin_event({"run-2", 1}, Direction::Speak, Direction::Speak)}), false},
        {"begin of another generation", page(0, 1, {begin_event({"run-1", 2}, Direction::Speak, Direction::Speak)}),
         false},
        {"begin whose delivery direction differs",
         page(0, 1, {begin_event({"run-1", 1}, Direction::Speak, Direction::Listen)}), false},
        {"other events are never compared with the identity",
         page(0, 3,
              {caption_event("a", Direction::Listen),
               OutputEvent{Direction::Speak, OutputControl{OutputControl::GenerationEnd{"zz", 1}}},
               OutputEvent{Direction::Listen, OutputControl{OutputControl::SenderEnd{"yy", 1, 1}}}}),
         true},
    };
    // EXPECT lets the loop go on after a failure, so one run reports each bad row by its
    // description.
    for (const Case& c : cases) EXPECT_EQ(valid(c.page), c.expected) << c.what;
}

// The defaults of 1 are the smallest values the reader takes for the turn and the two epochs,
// since it refuses zero. A row overrides only the one it tests, but has to spell out the arguments
// before it.
InputSubmissionEntry entry(std::string stream, std::uint64_t src_begin, std::uint64_t src_end, std::uint64_t prov_begin,
                           std::uint64_t prov_end, std::uint64_t turn = 1, std::uint64_t output_epoch = 1,
                           Direction direction = Direction::Speak, std::uint64_t input_epoch = 1) {
    return InputSubmissionEntry{InputSource{direction, std::move(stream), input_epoch},
                                SubmittedInputRange{turn, output_epoch, {src_begin, src_end}, {prov_begin, prov_end}}};
}

InputSubmissionBatch batch(std::uint64_t after, std::uint64_t through, std::vector<InputSubmissionEntry> entries,
                           bool snapshot = false) {
    return InputSubmissionBatch{Scope{kEventsIdentity, 1}, after, through, snapshot, std::move(entries)};
}

bool valid(const InputSubmissionBatch& b) {
    Status s = b.validate();
    // As for pages, a refusal under the wrong kind fails even in a row that expects one.
    if (!s) {
        EXPECT_EQ(s.error().kind, "INVALID_INPUT_SUBMISSION_BATCH");
    }
    return static_cast<bool>(s);
}

// Entry i covers samples 10i to 10i + 10 in both ranges, so entry 2 spans 20 to 30 and touches its
// neighbours without overlap. Long lists thus stay valid in all but their count.
std::vector<InputSubmissionEntry> consecutive(std::size_t n) {
    std::vector<InputSubmissionEntry> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(entry("m", i * 10, i * 10 + 10, i * 10, i * 10 + 10));
    return out;
}

// A batch with entries must advance and must not require a snapshot. Its entries share one turn,
// direction and input epoch, while output epochs may differ. The reversed range 9 to 1 is a case
// of its own: in unsigned arithmetic both lengths wrap to the same value, so comparing the lengths
// would not catch it.
TEST(InputSubmissionBatchValidate, Table) {
    struct Case {
        const char* what;
        InputSubmissionBatch batch;
        bool expected;
    };
    // At most 256 entries fit. A source range may not be empty, and its provider range must have
    // the same length. Provider ranges ascend across all streams and their ends are exclusive, so
    // 100 to 200 may follow 0 to 100 but 99 to 199 may not. Source ranges are compared within a
    // stream only, yet against earlier entries too and not just the neighbour: in the order a, b,
    // a, the third entry at 99 to 109 hits the first at 0 to 100.
    const Case cases[] = {
        {"one entry", batch(0, 1, {entry("m", 0, 10, 0, 10)}), true},
        {"256 entries", batch(0, 1, consecutive(256)), true},
        {"257 entries", batch(0, 1, consecutive(257)), false},
        {"through below after", batch(2, 1, {}), false},
        {"empty snapshot", batch(0, 5, {}, true), true},
        {"empty, no advance", batch(5, 5, {}), true},
        {"non-empty snapshot", batch(0, 5, {entry("m", 0, 10, 0, 10)}, true), false},
        {"non-empty, no advance", batch(5, 5, {entry("m", 0, 10, 0, 10)}), false},
        {"empty source range", batch(0, 1, {entry("m", 10, 10, 0, 0)}), false},
        {"provider one longer", batch(0, 1, {entry("m", 0, 10, 0, 11)}), false},
        {"provider one shorter", batch(0, 1, {entry("m", 0, 10, 0, 9)}), false},
        {"different turns", batch(0, 1, {entry("m", 0, 10, 0, 10, 1), entry("m", 10, 20, 10, 20, 2)}), false},
        {"different output epochs", batch(0, 1, {entry("m", 0, 10, 0, 10, 1, 1), entry("m", 10, 20, 10, 20, 1, 2)}),
         true},
        {"different directions",
         batch(0, 1, {entry("m", 0, 10, 0, 10), entry("m", 10, 20, 10, 20, 1, 1, Direction::Listen)}), false},
        {"different input epochs",
         batch(0, 1, {entry("m", 0, 10, 0, 10), entry("m", 10, 20, 10, 20, 1, 1, Direction::Speak, 2)}), false},
        {"provider ranges touching", batch(0, 1, {entry("m", 0, 100, 0, 100), entry("m", 100, 200, 100, 200)}), true},
        {"provider ranges overlapping", batch(0, 1, {entry("a", 0, 100, 0, 100), entry("b", 0, 100, 99, 199)}), false},
        {"provider ranges descending", batch(0, 1, {entry("a", 0, 10, 50, 60), entry("b", 0, 10, 0, 10)}), false},
        {"overlapping sources of different streams",
         batch(0, 1, {entry("a", 0, 100, 0, 100), entry("b", 50, 150, 100, 200)}), true},
        {"overlapping sources of one stream", batch(0, 1, {entry("a", 0, 100, 0, 100), entry("a", 50, 150, 100, 200)}),
         false},
        {"an earlier entry of the same stream overlaps",
         batch(0, 1, {entry("a", 0, 100, 0, 100), entry("b", 0, 10, 100, 110), entry("a", 99, 109, 110, 120)}), false},
        {"a range built reversed in code",
         batch(
             0, 1,
             {InputSubmissionEntry{InputSource{Direction::Speak, "a", 1}, SubmittedInputRange{1, 1, {9, 1}, {9, 1}}}}),
         false},
    };
    for (const Case& c : cases) EXPECT_EQ(valid(c.batch), c.expected) << c.what;
}

// This batch is for the reader alone: it holds an entry while through equals after, so validate
// would refuse it. The two ranges have different offsets, 0 to 10 and 5 to 15, so a reader that
// mixed them up would be noticed.
Json batch_json() {
    return parse(
        R"({"scope":)" + *to_text(testing::scope_json()) +
        R"(,"after_sequence":0,"through":0,"snapshot_required":false,"entries":[)"
        R"({"source":{"direction":"speak","stream_id":"m","input_epoch":1},)"
        R"("range":{"turn":1,"output_epoch":1,"source":{"begin":0,"end":10},"provider":{"begin":5,"end":15}}}]})");
}

TEST(InputSubmissionBatchRead, Members) {
    Json j = batch_json();
    auto b = InputSubmissionBatch::from_json(j);
    ASSERT_TRUE(b) << b.error().message;
    EXPECT_EQ(b->entries.at(0).range.provider, (RangeWire{5, 15}));
    for (const char* member : {"turn", "output_epoch"}) {
        // Each edit starts from a fresh copy, so the reader meets one fault at a time.
        Json k = batch_json();
        k["entries"][0]["range"][member] = 0;
        EXPECT_THAT(read_error<InputSubmissionBatch>(k), HasSubstr("nonzero")) << member;
    }
    Json k = batch_json();
    k["entries"][0]["source"]["input_epoch"] = 0;
    EXPECT_THAT(read_error<InputSubmissionBatch>(k), HasSubstr("nonzero"));
    k = batch_json();
    // An ID may not begin with a dot. The message states the rule without naming the member, so
    // the empty client instance ID further down gives the same text.
    k["entries"][0]["source"]["stream_id"] = ".m";
    EXPECT_EQ(read_error<InputSubmissionBatch>(k), "invalid opaque session-media ID");
    k = batch_json();
    // Begin 11 with end 10 is reversed and fails while reading. Begin 10 with end 10, tried next,
    // is merely empty and reads.
    k["entries"][0]["range"]["source"]["begin"] = 11;
    EXPECT_EQ(read_error<InputSubmissionBatch>(k), "reversed sample range");
    k = batch_json();
    k["entries"][0]["range"]["source"]["begin"] = 10;
    EXPECT_EQ(read_error<InputSubmissionBatch>(k), "");  // reads, though validate refuses it
    k = batch_json();
    k["entries"][0]["range"]["provider"]["note"] = 1;
    EXPECT_THAT(read_error<InputSubmissionBatch>(k), HasSubstr("unknown field `note`"));
    k = batch_json();
    k["scope"]["identity"]["client_instance_id"] = "";
    EXPECT_EQ(read_error<InputSubmissionBatch>(k), "invalid opaque session-media ID");
    k = batch_json();
    // An empty object is still the wrong type for a list and is not taken as no entries.
    k["entries"] = Json::object();
    EXPECT_THAT(read_error<InputSubmissionBatch>(k), HasSubstr("invalid type: map, expected a sequence"));
}

// The first control is an object and the second an array, so one page covers both forms.
Json page_json() {
    return parse(R"({"identity":)" + *to_text(testing::identity_json()) +
                 R"(,"after_sequence":0,"through":2,"snapshot_required":false,"more":false,"events":[)"
                 R"({"direction":"speak","control":{"type":"caption","caption":)" +
                 *to_text(testing::caption_json()) +
                 R"(}},{"direction":"listen","control":["generation_end","d",3]}]})");
}

TEST(OutputEventPageRead, Members) {
    auto p = OutputEventPage::from_json(page_json());
    ASSERT_TRUE(p) << p.error().message;
    // The size has to be settled before the second event is indexed.
    ASSERT_EQ(p->events.size(), 2u);
    EXPECT_EQ(p->events[1].direction, Direction::Listen);
    // Unlike the batch above, this page also validates: it advances from 0 to 2 and asks for no
    // snapshot.
    EXPECT_TRUE(p->validate());
    Json j = page_json();
    // The array lacks its final sample. An error this deep inside one event refuses the whole
    // page.
    j["events"][1]["control"] = parse(R"(["generation_end","d"])");
    EXPECT_THAT(read_error<OutputEventPage>(j), HasSubstr("invalid length"));
    j = page_json();
    j["events"][0]["extra"] = true;
    EXPECT_THAT(read_error<OutputEventPage>(j), HasSubstr("unknown field `extra`"));
    j = page_json();
    j.erase("more");
    EXPECT_EQ(read_error<OutputEventPage>(j), "missing field `more`");
    j = page_json();
    // A number does not stand in for a boolean, so 0 is refused instead of being read as false.
    j["more"] = 0;
    EXPECT_THAT(read_error<OutputEventPage>(j), HasSubstr("expected a boolean"));
}

TEST(StopStatus, ReadAndConfirm) {
    const std::string text = R"({"run":{"run_id":"r","generation":2},"stop_id":"stop-1","stop_recorded":true,)"
                             R"("stop_applied":false,"usage_finalized":false})";
    // A newline after the record is accepted, while a second value there is refused further down.
    auto s = StopStatus::deserialize(text + "\n");
    ASSERT_TRUE(s) << s.error().message;
    // Confirming needs the same run ID, generation and stop ID, and a recorded stop. The other two
    // flags are false here, so neither is required.
    EXPECT_TRUE(s->confirms({"r", 2}, "stop-1"));
    EXPECT_FALSE(s->confirms({"r", 3}, "stop-1"));
    EXPECT_FALSE(s->confirms({"q", 2}, "stop-1"));
    EXPECT_FALSE(s->confirms({"r", 2}, "stop-2"));
    // The three flags are turned around: a stop that is applied and finalized but not recorded is
    // still unconfirmed.
    StopStatus unrecorded = *s;
    unrecorded.stop_recorded = false;
    unrecorded.stop_applied = unrecorded.usage_finalized = true;
    EXPECT_FALSE(unrecorded.confirms({"r", 2}, "stop-1"));
    EXPECT_THAT(testing::deserialize_error<StopStatus>(text + " {}"), HasSubstr("trailing"));
    EXPECT_THAT(testing::deserialize_error<StopStatus>(R"({"run":{"run_id":"r","generation":2},"stop_id":"s"})"),
                HasSubstr("missing field `stop_recorded`"));
    EXPECT_THAT(testing::deserialize_error<StopStatus>(
                    R"({"run":{"run_id":"r","generation":2},"stop_id":"s","stop_recorded":true,"stop_applied":true,)"
                    R"("usage_finalized":true,"more":1})"),
                HasSubstr("expected one of `run`, `stop_id`, `stop_recorded`, `stop_applied`, `usage_finalized`"));
    // Four elements where five are needed; the last flag is missing.
    EXPECT_THAT(testing::deserialize_error<StopStatus>(R"([{"run_id":"r","generation":2},"s",true,true])"),
                HasSubstr("expected struct StopStatus with 5 elements"));
    // With all five elements the array form reads, and the nested run may be an array as well.
    EXPECT_EQ(testing::deserialize_error<StopStatus>(R"([["r",2],"s",true,true,true])"), "");
    EXPECT_THAT(testing::deserialize_error<StopStatus>(""), HasSubstr("EOF"));
}

TEST(OutputEventsWrite, RoundTrips) {
    // Only reading and writing count here, not validity: the batch on the next line fails validate
    // and must still come back unchanged.
    testing::expect_round_trip(*OutputEventPage::from_json(page_json()));
    testing::expect_round_trip(*InputSubmissionBatch::from_json(batch_json()));
    testing::expect_round_trip(StopStatus{{"r", 1}, "s", true, false, true});
    // The empty page and the batch of three cover lists of other lengths than the JSON fixtures
    // above.
    testing::expect_round_trip(page(0, 0, {}));
    testing::expect_round_trip(batch(0, 1, consecutive(3)));
}

}  // namespace
}  // namespace vokari::api
