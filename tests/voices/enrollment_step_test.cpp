// The enrollment step of a creation job against the fake services: the Doubao slot rules that
// decide whether a slot may be trained, and request errors made the job's failure.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "voices/creation_flow.hpp"
#include "voices/enrollment_step.hpp"
#include "vokari/peers/voice_clone_peer.hpp"
#include "vokari/providers/provider_hosts.hpp"

namespace vokari::voices {
namespace step_cases {

using peers::CloneAnswer;

// Runs one job to its end on the calling thread. The job is taken by value, so a test can pass the
// same one several times.
CreationResult run_enroll(EnrollmentJob job, const peers::VoiceClonePeer& peer,
                          std::chrono::steady_clock::duration overall = std::chrono::seconds(60)) {
    TransportOptions t;
    t.extra_roots_pem = {peers::VoiceClonePeer::ca_pem()};
    const std::string where = peer.authority();
    // Any host the job asks for leads to the peer, whose certificate authority was added as a root
    // above.
    t.resolve = [where](std::string_view) { return std::optional<std::string>(where); };
    t.overall_timeout = overall;
    boost::asio::io_context io;
    auto fut = boost::asio::co_spawn(io, enroll(std::move(job), std::move(t)), boost::asio::use_future);
    // Must come before `get()`: no other thread drives the context, so waiting on the future first
    // would block forever. `get()` then returns the result or rethrows what the coroutine threw.
    io.run();
    return fut.get();
}

// With `valid` false the 200 bytes are all zero and lack both tags, which gives a file that is
// plainly not WAV.
std::shared_ptr<const std::vector<std::uint8_t>> wav_bytes(bool valid = true) {
    std::vector<std::uint8_t> wav(200, 0);
    if (valid) {
        const std::string_view riff = "RIFF", wave = "WAVE";
        std::copy(riff.begin(), riff.end(), wav.begin());
        std::copy(wave.begin(), wave.end(), wav.begin() + 8);
    }
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(wav));
}

std::vector<std::string> hosts() {
    return {std::string(providers::hosts::doubao()), std::string(providers::hosts::qwen_beijing())};
}

// The key and the slot id must match those given to the peer in the slot test. `confirmed` stands
// for the user's consent to train over a slot that was used before.
EnrollmentJob doubao_job(bool confirmed, bool valid_wav = true) {
    EnrollmentJob job;
    job.api_key = "dk";
    job.target.value = CreationTarget::Doubao{DoubaoVoiceSlot{DoubaoVoiceSlot::Prepaid{"S_slot01"}}};
    job.wav = wav_bytes(valid_wav);
    job.retrain_confirmed = confirmed;
    return job;
}

TEST(EnrollmentStep, DoubaoSlotRules) {
    struct Case {
        const char* name;
        int status;
        std::optional<std::int64_t> times;
        bool confirmed;
        bool valid_wav;
        // When set, the job must end in an error with this step code and nothing else to show.
        std::optional<std::uint32_t> code;  // none: a status came back
        // One request is the status query alone; two mean that the upload followed it.
        std::size_t requests;
    };
    // The state is judged before the rest. The training row has a bad file and still returns a
    // status, so the file is not looked at first; the active row is refused although it has 3
    // attempts left and a confirmation. The two rows with status 2 and 3 attempts differ only in
    // the confirmation, and that decides between one request and two.
    const Case cases[] = {
        {"training: no upload, even with a bad file", 1, 3, false, false, std::nullopt, 1},
        {"active: never retrained", 4, 3, true, true, kCodeDoubaoActive, 1},
        {"no attempts left", 2, 0, true, true, kCodeNoTrainingLeft, 1},
        {"ready needs the confirmation", 2, 3, false, true, kCodeRetrainUnconfirmed, 1},
        {"failed needs it too", 3, 3, false, true, kCodeRetrainUnconfirmed, 1},
        {"ready and confirmed trains", 2, 3, true, true, std::nullopt, 2},
        {"empty slot trains", 0, 3, false, true, std::nullopt, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new peer for each row starts the request count at zero.
        peers::DoubaoClonePeer peer("dk", hosts());
        peer.set_slot("S_slot01", {c.status, "S_slot01", c.times});
        auto result = run_enroll(doubao_job(c.confirmed, c.valid_wav), peer);
        if (c.code) {
            const auto* f = std::get_if<Error>(&result);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(creation_step(*f), *c.code);
            // For these refusals the code says everything, so neither the log text nor the shown
            // detail is filled.
            EXPECT_EQ(f->message, "");
            EXPECT_EQ(f->subject, "");
        } else {
            EXPECT_TRUE(std::holds_alternative<DoubaoVoiceStatus>(result));
        }
        EXPECT_EQ(peer.requests().size(), c.requests);
    }
}

TEST(EnrollmentStep, RequestErrorsBecomeTheJobsFailure) {
    EnrollmentJob job;
    job.api_key = "sk";
    job.target.value = CreationTarget::Qwen{QwenVoiceScope{}, "weekly01"};
    job.wav = wav_bytes();
    {
        peers::QwenClonePeer peer("sk", hosts());
        peer.script({CloneAnswer::Kind::NeverAnswer});
        // The peer takes the request and stays silent, so the overall limit ends the call and this
        // block lasts about five seconds. As the request had gone out, the failure is recorded as
        // an unknown result.
        auto r = run_enroll(job, peer, std::chrono::seconds(5));  // far beyond a loopback handshake
        EXPECT_EQ(std::get<Error>(r),
                  Error(ErrorCode::VoiceCreationResultUnknown, "voice enrollment request failed (timeout=true, result_unknown=true)"));
    }
    {
        peers::QwenClonePeer peer("other-key", hosts());
        // Here the service did answer. A 401 is a definite refusal, so the result is known and the
        // error is the plain failure.
        auto r = run_enroll(job, peer);
        EXPECT_EQ(std::get<Error>(r),
                  Error(ErrorCode::VoiceCreationFailed,
                        R"(voice enrollment rejected (HTTP 401, code=Some("InvalidApiKey"), result_unknown=false))"));
    }
    {
        peers::QwenClonePeer peer("sk", hosts());
        // Changed in the last block because the ones before need the real key. A key of blanks
        // counts as missing and is caught before a connection is made, hence no requests.
        job.api_key = "  ";
        auto r = run_enroll(job, peer);
        EXPECT_EQ(std::get<Error>(r), Error(ErrorCode::VoiceCreationFailed, "voice enrollment api key is missing"));
        EXPECT_TRUE(peer.requests().empty());
    }
}

// The page shows the code's text; beside it only a check's fixed text, never a request's fields.
TEST(EnrollmentStep, ARequestsFailureShowsOnlyItsCodeAndACheckItsText) {
    namespace E = providers::voice_enrollment::failure;
    struct Case {
        Error error;
        std::uint32_t code;
        std::string detail;
    };
    // The flag for an unknown result decides the code, not the HTTP status or the kind of error.
    // `request_failed(false, false)` gives the plain failure, while `request_failed(false, true)`
    // gives the unknown result. Only the last row has a detail, since its text is fixed by a check
    // and holds nothing from a request.
    const std::vector<Case> cases = {
        {E::service_rejected(404, std::nullopt, false), kCodeRequestFailed, ""},
        {E::service_rejected(500, std::string("Throttling"), true), kCodeResultUnknown, ""},
        {E::request_failed(true, true), kCodeResultUnknown, ""},
        {E::request_failed(false, false), kCodeRequestFailed, ""},
        {E::request_failed(false, true), kCodeResultUnknown, ""},
        {E::invalid_response(true), kCodeResultUnknown, ""},
        {E::missing_api_key(), kCodeRequestFailed, ""},
        {E::invalid("reference audio is too large"), kCodeRequestFailed, "reference audio is too large"},
    };
    for (const auto& k : cases) {
        const auto f = failure_from_enrollment_error(k.error);
        EXPECT_EQ(creation_step(f), k.code) << k.error.message;
        EXPECT_EQ(f.subject, k.detail) << k.error.message;
        EXPECT_EQ(f.message, k.error.message) << "the log keeps the whole text";
        // Holds in both directions: an unknown result must not turn into a plain failure, which
        // would invite a second upload, and a known failure must not be reported as unknown.
        EXPECT_EQ(f.code == ErrorCode::VoiceCreationResultUnknown, E::result_unknown(k.error.code)) << k.error.message;
    }
}

TEST(EnrollmentStep, DoubaoResultReplacesTheSlotsSavedVoice) {
    Settings s;
    CreationTarget target;
    DoubaoVoiceSlot slot{DoubaoVoiceSlot::Postpaid{"MyVoice01"}};
    target.value = CreationTarget::Doubao{slot};
    auto receipt = *new_receipt(target, "Host voice", 1);
    s.voice_creations.push_back(receipt);
    // The saved voice sits in the same slot as the receipt's target and starts out approved, so
    // the test can see both the replacement and the loss of the approval.
    s.doubao_clones = {SavedDoubaoVoice{"Host voice", DoubaoClonedVoice{slot, "S_old", DoubaoVoiceState::Ready, 5, std::nullopt}, true}};
    auto settings = make_shared_settings(s);
    const SaveSettings save = [](const Settings&) -> Result<void> { return {}; };

    DoubaoVoiceStatus ready;
    ready.slot = slot;
    ready.speaker_id = "S_new";
    ready.state = DoubaoVoiceState::Ready;
    ready.model_type = 5;
    // The completion finds its receipt by the attempt id, so the id must be taken from the receipt
    // that was put into the settings.
    ASSERT_TRUE(check_receipt(settings, CreationCompletion{ready, target, receipt.attempt_id, true}, save));
    auto live = *settings->lock();
    ASSERT_EQ(live.doubao_clones.size(), 1u);
    EXPECT_EQ(live.doubao_clones[0].voice.speaker_id, "S_new");
    EXPECT_FALSE(live.doubao_clones[0].usage_approved) << "a new speaker needs a new approval";

    // Differs from the first result only in its state, so the removal below is due to that alone.
    // The same attempt may be completed again with a newer status.
    DoubaoVoiceStatus failed = ready;
    failed.state = DoubaoVoiceState::Failed;
    ASSERT_TRUE(check_receipt(settings, CreationCompletion{failed, target, receipt.attempt_id, true}, save));
    live = *settings->lock();
    EXPECT_TRUE(live.doubao_clones.empty()) << "a slot without a usable clone has no saved voice";
    EXPECT_EQ(outcome_display(live.voice_creations[0].outcome), (std::pair<int, std::uint32_t>{4, 0}));

    // The status and target are good here and only the attempt id is unknown. The result is
    // refused with an error instead of being recorded without a receipt.
    EXPECT_EQ(check_receipt(settings, CreationCompletion{ready, target, "no-such-attempt", true}, save).error(),
              Error(ErrorCode::ReceiptMissing, "missing creation receipt"));
}

}  // namespace step_cases
}  // namespace vokari::voices
