// Creation receipts: making them, recording results, the open test and pruning at the cap.
#include <gtest/gtest.h>

#include "voices/receipts.hpp"

namespace vokari::voices {
namespace receipt_cases {

// The defaults make a valid target, so a test can change one part and know that a refusal comes
// from it.
CreationTarget qwen_target(std::string name = "weekly01", QwenRegion region = QwenRegion::Beijing,
                           std::string workspace = "team-demo") {
    CreationTarget t;
    t.value = CreationTarget::Qwen{QwenVoiceScope{region, std::move(workspace)}, std::move(name)};
    return t;
}

CreationTarget doubao_target(DoubaoVoiceSlot slot) {
    CreationTarget t;
    t.value = CreationTarget::Doubao{std::move(slot)};
    return t;
}
DoubaoVoiceSlot prepaid(std::string id) { return DoubaoVoiceSlot{DoubaoVoiceSlot::Prepaid{std::move(id)}}; }
DoubaoVoiceSlot postpaid(std::string id) { return DoubaoVoiceSlot{DoubaoVoiceSlot::Postpaid{std::move(id)}}; }

// n counts units and not bytes: a multi-byte character as the unit gives n characters, which is
// what the name limits are measured in.
std::string repeat(std::string_view unit, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += unit;
    return s;
}

// Each refusal's code, by the log text it comes with.
ErrorCode code_of(std::string_view text) {
    const std::pair<std::string_view, ErrorCode> codes[] = {
        {"invalid voice display name", ErrorCode::VoiceNameInvalid},
        {"invalid qwen preferred name", ErrorCode::VoicePreferredNameInvalid},
        {"invalid qwen scope", ErrorCode::VoiceScopeInvalid},
        {"invalid doubao slot", ErrorCode::VoiceSlotInvalid},
    };
    for (const auto& [t, code] : codes)
        if (t == text) return code;
    // A text missing from the table gives None, which no refusal carries, so a mistyped
    // expectation fails the test instead of passing unnoticed.
    return ErrorCode::None;
}

TEST(CreationReceipts, MakingChecksTargetThenName) {
    struct Case {
        CreationTarget target;
        std::string name;
        const char* refused;
    };
    // The display name is limited to 80 characters, not bytes: 80 Chinese characters take 240
    // bytes and 80 emoji 320, and both pass. A no-break space alone is as blank as ordinary
    // spaces, and a tab or the control character U+0085 is refused anywhere. The Qwen preferred
    // name is a separate field with stricter rules: at most 16 characters, ASCII only.
    const Case cases[] = {
        {qwen_target(), repeat("中", 80), nullptr},
        {qwen_target(), repeat("a", 81), "invalid voice display name"},
        {qwen_target(), repeat("\xF0\x9F\x98\x80", 80), nullptr},  // one-code-point emoji counts one
        {qwen_target(), "  padded  ", nullptr},
        {qwen_target(), "   ", "invalid voice display name"},
        {qwen_target(), "\xC2\xA0", "invalid voice display name"},
        {qwen_target(), "tab\there", "invalid voice display name"},
        {qwen_target(), "nel\xC2\x85", "invalid voice display name"},
        {qwen_target(repeat("a", 16)), "ok", nullptr},
        {qwen_target(repeat("a", 17)), "ok", "invalid qwen preferred name"},
        {qwen_target("a-b"), "ok", "invalid qwen preferred name"},
        {qwen_target("na\xC3\xAFve"), "ok", "invalid qwen preferred name"},
        {qwen_target("ok", QwenRegion::Beijing, "Team"), "ok", "invalid qwen scope"},
        {doubao_target(postpaid("short")), "ok", "invalid doubao slot"},
        {doubao_target(prepaid("custom_speaker_id")), "", "invalid doubao slot"},  // the target is checked first
    };
    for (const auto& c : cases) {
        auto r = new_receipt(c.target, c.name, 1'767'225'600'000);
        SCOPED_TRACE(c.name);
        if (c.refused) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().code, code_of(c.refused));
            EXPECT_EQ(r.error().message, c.refused);
        } else {
            ASSERT_TRUE(r) << r.error().to_string();
            EXPECT_EQ(r->name, c.name) << "stored untrimmed";
        }
    }
}

// The form decides by the fault, never by the log text: each target's fault and its text.
TEST(CreationReceipts, TargetFaultAndItsText) {
    struct Case {
        CreationTarget target;
        std::optional<TargetFault> fault;
        const char* text;
    };
    const Case cases[] = {
        {qwen_target(), std::nullopt, nullptr},
        {qwen_target(repeat("a", 17)), TargetFault::QwenPreferredName, "invalid qwen preferred name"},
        {qwen_target("ok", QwenRegion::Beijing, "Team"), TargetFault::QwenScope, "invalid qwen scope"},
        // The scope is checked before the name.
        {qwen_target("a-b", QwenRegion::Beijing, "Team"), TargetFault::QwenScope, "invalid qwen scope"},
        {doubao_target(postpaid("short")), TargetFault::DoubaoSlot, "invalid doubao slot"},
    };
    for (const auto& c : cases) {
        // target_fault and validate_target are asked about the same target and must agree: no
        // fault means a valid target, and each fault goes with one code and one text.
        EXPECT_EQ(target_fault(c.target), c.fault) << (c.text ? c.text : "valid");
        const auto checked = validate_target(c.target);
        EXPECT_EQ(checked.has_value(), c.text == nullptr);
        if (c.text && !checked) {
            EXPECT_EQ(checked.error().code, code_of(c.text));
            EXPECT_EQ(checked.error().message, c.text);
        }
    }
}

TEST(CreationReceipts, NewReceiptIsPendingWithAFreshAttempt) {
    // The time goes in signed but is stored unsigned, so -5 has to be clamped to 0; a plain
    // conversion would turn it into a huge number. Both receipts share target and name, which
    // shows that the attempt id alone tells two tries apart.
    auto a = new_receipt(qwen_target(), "Voice", -5);
    auto b = new_receipt(qwen_target(), "Voice", 7);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->attempt_id, b->attempt_id);
    EXPECT_EQ(a->attempt_id.size(), 36u);
    EXPECT_EQ(a->attempt_id[14], '4');
    EXPECT_EQ(a->started_at_ms, 0u) << "a clock before 1970 stores 0";
    EXPECT_EQ(b->started_at_ms, 7u);
    EXPECT_TRUE(std::holds_alternative<CreationOutcome::Pending>(a->outcome.value));
    EXPECT_FALSE(a->account_changed);
}

TEST(CreationReceipts, OpenTest) {
    auto base = *new_receipt(qwen_target(), "Voice", 1);
    // Works on a copy, so base keeps its Pending outcome for the target checks further down.
    auto with = [&](CreationOutcome o) {
        auto r = base;
        r.outcome = std::move(o);
        return r;
    };
    auto doubao_state = [](DoubaoVoiceState s) {
        // The receipt still has a Qwen target under this Doubao outcome. That does no harm here,
        // because whether a receipt is open depends on the outcome, and the target is only
        // compared with the one asked about.
        return CreationOutcome{CreationOutcome::Doubao{DoubaoCreationMetadata{"S_1", s}}};
    };
    struct Case {
        CreationOutcome outcome;
        bool open;
    };
    // A receipt is open while the service may still be working or its answer is not known:
    // Pending, Unknown and Training. Any final answer closes it, including NotFound and Failed, so
    // a new attempt at the same target is no longer held back by it.
    const Case cases[] = {
        {CreationOutcome{CreationOutcome::Pending{}}, true},
        {CreationOutcome{CreationOutcome::Unknown{}}, true},
        {doubao_state(DoubaoVoiceState::Training), true},
        {CreationOutcome{CreationOutcome::Rejected{}}, false},
        {CreationOutcome{CreationOutcome::QwenReady{}}, false},
        {doubao_state(DoubaoVoiceState::Ready), false},
        {doubao_state(DoubaoVoiceState::Active), false},
        {doubao_state(DoubaoVoiceState::Failed), false},
        {doubao_state(DoubaoVoiceState::NotFound), false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_open_for(with(c.outcome), qwen_target()), c.open) << (&c - cases);
    // Another target in any one part is another attempt.
    EXPECT_FALSE(is_open_for(base, qwen_target("weekly02")));
    // base is still Pending, so these results come from the target alone: changing just the region
    // or just the workspace is enough to make it another attempt.
    EXPECT_FALSE(is_open_for(base, qwen_target("weekly01", QwenRegion::Intl)));
    EXPECT_FALSE(is_open_for(base, qwen_target("weekly01", QwenRegion::Beijing, "team-other")));
    auto slot = *new_receipt(doubao_target(prepaid("S_slot01")), "Host", 1);
    EXPECT_TRUE(is_open_for(slot, doubao_target(prepaid("S_slot01"))));
    // Slot ids are compared with their letter case, and the kind of slot counts too: the same id
    // as a postpaid slot is a different target.
    EXPECT_FALSE(is_open_for(slot, doubao_target(prepaid("s_slot01"))));
    EXPECT_FALSE(is_open_for(slot, doubao_target(postpaid("S_slot01"))));
}

TEST(CreationReceipts, RecordingResults) {
    auto receipt = *new_receipt(qwen_target("weekly01", QwenRegion::Beijing, "team-demo"), "Voice", 1);
    // Matches the receipt in all but the region. The refusal must leave the outcome untouched, so
    // that the same receipt can still take the right voice a few lines below.
    QwenClonedVoice voice{"vc-1", "qwen3.8-livetranslate-flash-realtime", QwenVoiceScope{QwenRegion::Intl, "team-demo"},
                          std::nullopt};
    EXPECT_EQ(accept_qwen_voice(receipt, voice).error(), Error(ErrorCode::ReceiptScopeMismatch, "receipt voice scope mismatch"));
    EXPECT_TRUE(std::holds_alternative<CreationOutcome::Pending>(receipt.outcome.value)) << "left as it was";
    voice.scope.region = QwenRegion::Beijing;
    ASSERT_TRUE(accept_qwen_voice(receipt, voice));
    EXPECT_EQ(std::get<CreationOutcome::QwenReady>(receipt.outcome.value).voice, voice);

    DoubaoVoiceStatus status;
    status.slot = postpaid("S_slot01");
    status.speaker_id = "S_slot01";
    status.state = DoubaoVoiceState::Training;
    // The provider is compared before the slot: a Qwen receipt has no slot that could be matched.
    // Below, the ids are equal and only the kind of slot differs, which gives the slot error
    // instead.
    EXPECT_EQ(accept_doubao_status(receipt, status).error(), Error(ErrorCode::ReceiptProviderMismatch, "receipt provider mismatch"));
    auto slot_receipt = *new_receipt(doubao_target(prepaid("S_slot01")), "Host", 1);
    EXPECT_EQ(accept_doubao_status(slot_receipt, status).error(), Error(ErrorCode::ReceiptSlotMismatch, "receipt voice slot mismatch"));
    status.slot = prepaid("S_slot01");
    status.available_training_times = 9;
    ASSERT_TRUE(accept_doubao_status(slot_receipt, status));
    // A reference into the receipt's outcome, valid only until that outcome is replaced. The Qwen
    // voice offered last is refused, so it does not disturb it.
    const auto& meta = std::get<CreationOutcome::Doubao>(slot_receipt.outcome.value).metadata;
    EXPECT_EQ(meta.state, DoubaoVoiceState::Training);
    EXPECT_EQ(meta.available_training_times, 9u);
    EXPECT_EQ(accept_qwen_voice(slot_receipt, voice).error(), Error(ErrorCode::ReceiptProviderMismatch, "receipt provider mismatch"));
}

TEST(CreationReceipts, SettledReceiptsMakeRoomOpenOnesNever) {
    std::vector<CreationReceipt> receipts;
    for (int i = 0; i < 256; ++i) {
        // The loop index is also the start time, so receipts are in order of age: even ones
        // settled, odd ones open, 128 of each. That lets the checks below tell by its time which
        // one was dropped.
        auto r = *new_receipt(qwen_target("v" + std::to_string(i)), "Voice", i);
        // Every other one is settled; the rest are open.
        if (i % 2 == 0) r.outcome.value = CreationOutcome::Rejected{};
        else r.outcome.value = CreationOutcome::Unknown{};
        receipts.push_back(std::move(r));
    }
    // Copied before pruning, because the indexes shift. Dropping receipt 0 moves the one at 254
    // down to 253, where it is looked for afterwards.
    const auto newest_settled = receipts[254].attempt_id;
    ASSERT_TRUE(make_room_for_receipt(receipts));
    EXPECT_EQ(receipts.size(), 255u) << "only as many as one more receipt needs";
    EXPECT_EQ(receipts.front().started_at_ms, 1u) << "the oldest settled one went first";
    EXPECT_EQ(std::count_if(receipts.begin(), receipts.end(), [](const auto& r) { return is_open(r); }), 128);
    EXPECT_EQ(receipts[253].attempt_id, newest_settled);

    std::vector<CreationReceipt> all_open;
    for (int i = 0; i < 256; ++i) all_open.push_back(*new_receipt(qwen_target("o" + std::to_string(i)), "Voice", i));
    // With 256 open receipts there is nothing that may be dropped. The call reports failure and
    // leaves the list whole, since losing an open receipt would lose track of a voice that may
    // exist.
    EXPECT_FALSE(make_room_for_receipt(all_open));
    EXPECT_EQ(all_open.size(), 256u);

    // Three copies of one receipt, attempt id included; only their number matters here. One is
    // settled and could be dropped, yet it stays because there is still room.
    std::vector<CreationReceipt> few(3, *new_receipt(qwen_target(), "Voice", 1));
    few[0].outcome.value = CreationOutcome::Rejected{};
    EXPECT_TRUE(make_room_for_receipt(few));
    EXPECT_EQ(few.size(), 3u) << "nothing is dropped below the cap";
}

}  // namespace receipt_cases
}  // namespace vokari::voices
