// Saved voices in use: the library rows, picking a voice, saving the choice, a Doubao slot status,
// and the approval that a postpaid Doubao voice needs before its first paid use.
#include <gtest/gtest.h>

#include "voices/receipts.hpp"
#include "voices/voice_texts.hpp"
#include "vokari/runtime_text/runtime_text.hpp"

namespace vokari::voices {
namespace choice_cases {

// Settings with saved Qwen and Doubao voices are built in memory and passed through the choice
// functions, directly or through a VoiceLibraryController that Fixture supplies with callbacks. A
// choice is checked in the live shared settings, in the copy given to the save callback and in the
// text on the page. Refusals travel as error codes and become Chinese or English words only when
// shown. The last tests hand the chosen settings to resolve_session_voice, to check that a session
// gets the same voice.
constexpr std::string_view kModel = "qwen3.8-livetranslate-flash-realtime";

// The region and workspace form the scope that a later choice or session must match. The id also
// goes into the display name, so vc-b is labelled "Voice vc-b".
SavedQwenVoice qwen_voice(std::string id, std::string workspace, QwenRegion region = QwenRegion::Beijing) {
    return SavedQwenVoice{"Voice " + id, QwenClonedVoice{id, std::string(kModel), QwenVoiceScope{region, std::move(workspace)}, std::nullopt}};
}

// The approval flag belongs to the saved entry, beside the cloned voice and not inside it, so
// replacing the voice data does not by itself reset the flag.
SavedDoubaoVoice doubao_voice(DoubaoVoiceSlot slot, std::string speaker, DoubaoVoiceState state, bool approved) {
    return SavedDoubaoVoice{"Host " + speaker, DoubaoClonedVoice{std::move(slot), speaker, state, 5, std::nullopt}, approved};
}
// The slot kind decides whether the approval flag matters: an unapproved prepaid voice can be
// used, an unapproved postpaid one cannot.
DoubaoVoiceSlot prepaid(std::string id) { return DoubaoVoiceSlot{DoubaoVoiceSlot::Prepaid{std::move(id)}}; }
DoubaoVoiceSlot postpaid(std::string id) { return DoubaoVoiceSlot{DoubaoVoiceSlot::Postpaid{std::move(id)}}; }

// The page's message line as the window shows it.
std::string shown(const VoiceLibraryPage& page) { return query_message_text(page.message, page.english); }

// The callbacks capture this, so a Fixture must stay in place and outlive its controllers. The
// tests declare it first, which makes it the last to be destroyed.
struct Fixture {
    explicit Fixture(Settings s) : settings(make_shared_settings(std::move(s))) {}
    VoiceLibraryController controller() {
        VoiceLibraryController::Deps deps;
        deps.settings = settings;
        // The keys are copied at the time of each call, so a test may change them after building
        // the fixture.
        deps.keys = [this] { return keys; };
        deps.save = [this](const Settings& s) -> Result<void> {
            // A failing save returns before the assignment, so saved holds only settings whose
            // write succeeded and stays empty until then.
            if (fail_saves) return Err(ErrorCode::IoOther, "read-only");
            saved = s;
            return {};
        };
        deps.labels_changed = [this](const SavedVoiceLabels& l) { labels = l; };
        return VoiceLibraryController(std::move(deps));
    }
    // Returns a copy and lets the lock go at the end of the statement, so a test can inspect
    // settings without blocking the controller's next change.
    Settings live() { return *settings->lock(); }
    SharedSettings settings;
    providers::ProviderKeys keys;
    bool fail_saves = false;
    std::optional<Settings> saved;
    SavedVoiceLabels labels;
};

TEST(SavedVoices, PostpaidDoubaoVoiceIsUsedOnlyAfterItsApprovalWasRecorded) {
    Settings s;
    // One postpaid voice without approval, one prepaid voice without approval and one approved
    // postpaid voice. Ready and Active both count as usable states here, so the approval is the
    // only thing that can hold S_paid back.
    s.doubao_clones = {doubao_voice(postpaid("MyVoice01"), "S_paid", DoubaoVoiceState::Ready, false),
                       doubao_voice(prepaid("S_pre"), "S_pre", DoubaoVoiceState::Active, false),
                       doubao_voice(postpaid("MyVoice02"), "S_ok", DoubaoVoiceState::Ready, true)};
    EXPECT_EQ(doubao_clone_for_use(s, "S_paid").error().code, ErrorCode::SavedVoiceNeedsApproval);
    EXPECT_EQ(voice_choice_text(Err(doubao_clone_for_use(s, "S_paid").error())), kConfirmPostpaid);
    EXPECT_TRUE(doubao_clone_for_use(s, "S_pre")) << "a prepaid slot is paid already";
    EXPECT_TRUE(doubao_clone_for_use(s, "S_ok"));
    EXPECT_EQ(doubao_clone_for_use(s, "S_gone").error().code, ErrorCode::SavedVoiceMissing);
    EXPECT_EQ(voice_choice_text(Err(doubao_clone_for_use(s, "S_gone").error())), kUnavailableVoice);

    Fixture f(s);
    auto c = f.controller();
    VoiceLibraryPage page;
    page.open = true;
    page.provider_doubao = true;
    // Without the third argument the controller only asks: it shows the confirmation and remembers
    // which voice it is for.
    c.use_saved_voice(page, "S_paid");
    EXPECT_TRUE(page.postpaid_confirm_visible);
    EXPECT_EQ(page.postpaid_voice_id, "S_paid");
    EXPECT_EQ(shown(page), kConfirmPostpaid);
    EXPECT_EQ(f.live().selected_doubao_clone, "");
    EXPECT_FALSE(f.saved) << "nothing chosen before the yes";

    // The true is the user's yes. Approval and selection must land in the same save; otherwise a
    // restart could find a selected voice that still lacks its approval.
    c.use_saved_voice(page, "S_paid", true);
    EXPECT_FALSE(page.postpaid_confirm_visible);
    EXPECT_EQ(page.query_state, 6);
    EXPECT_EQ(f.live().selected_doubao_clone, "S_paid");
    EXPECT_TRUE(f.live().doubao_clones[0].usage_approved);
    ASSERT_TRUE(f.saved);
    EXPECT_TRUE(f.saved->doubao_clones[0].usage_approved) << "the approval is on disk with the choice";
    EXPECT_TRUE(doubao_clone_for_use(f.live(), "S_paid"));
}

TEST(SavedVoices, ApprovalIsAskedAgainWhenTheSlotsSpeakerChanges) {
    Settings s;
    // The old speaker was approved, so a flag simply carried over would let the new speaker be
    // used without a question.
    s.doubao_clones = {doubao_voice(postpaid("MyVoice01"), "S_old", DoubaoVoiceState::Ready, true)};
    Fixture f(s);
    DoubaoVoiceStatus status;
    // The status names the same slot but another speaker, so the saved entry has to be found by
    // its slot. Matching by speaker would find nothing to update.
    status.slot = postpaid("MyVoice01");
    status.speaker_id = "S_new";
    status.state = DoubaoVoiceState::Ready;
    status.model_type = 5;
    auto code = apply_doubao_query(f.settings, status, [](const Settings&) -> Result<void> { return {}; });
    EXPECT_EQ(std::get<int>(code), 1);
    const auto live = f.live();
    // The entry is updated in place; a second entry for the slot would leave the old speaker on
    // offer.
    ASSERT_EQ(live.doubao_clones.size(), 1u);
    EXPECT_EQ(live.doubao_clones[0].voice.speaker_id, "S_new");
    EXPECT_FALSE(live.doubao_clones[0].usage_approved);
    EXPECT_EQ(doubao_clone_for_use(live, "S_new").error().code, ErrorCode::SavedVoiceNeedsApproval);
    EXPECT_EQ(voice_choice_text(Err(doubao_clone_for_use(live, "S_new").error())), kConfirmPostpaid);
}

TEST(SavedVoices, DoubaoVoiceOfASlotStillTrainingIsNotUsable) {
    Settings s;
    // Prepaid and Ready would be enough for use on its own. What blocks this voice is the creation
    // receipt added below for the same slot.
    s.doubao_clones = {doubao_voice(prepaid("S_pre"), "S_pre", DoubaoVoiceState::Ready, false)};
    CreationTarget t;
    t.value = CreationTarget::Doubao{prepaid("S_pre")};
    s.voice_creations.push_back(*new_receipt(t, "Host", 1));
    EXPECT_EQ(doubao_clone_for_use(s, "S_pre").error().code, ErrorCode::SavedVoiceNotReady);
    EXPECT_EQ(voice_choice_text(Err(doubao_clone_for_use(s, "S_pre").error())), kVoiceNotReady);
    // The last argument picks the provider, true for Doubao. The voice keeps its row while the
    // slot trains, but the row is not usable.
    auto rows = library_rows(s, {}, true);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0].usable);
}

TEST(SavedVoices, QwenVoiceChoiceFollowsTheNormalisedWorkspace) {
    Settings s;
    // Only vc-b fits the configured scope: vc-a has an empty workspace, and vc-c has the right
    // workspace in another region.
    s.qwen_clones = {qwen_voice("vc-a", ""), qwen_voice("vc-b", "team-demo"), qwen_voice("vc-c", "team-demo", QwenRegion::Intl)};
    // Switched on so that the test can see the choice of a saved voice switch it off again.
    s.qwen_realtime_clone = true;
    Fixture f(s);
    // The workspace stored as its address is the same workspace the voice was created in.
    f.keys.qwen_workspace_id = "https://team-demo.cn-beijing.maas.aliyuncs.com";
    f.keys.dashscope_api_key = " ";
    auto rows = library_rows(f.live(), f.keys, false);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_FALSE(rows[0].usable);
    EXPECT_TRUE(rows[1].usable);
    EXPECT_FALSE(rows[2].usable);
    EXPECT_EQ(rows[0].detail, "vc-a") << "no separator before an empty workspace";
    EXPECT_EQ(rows[1].detail, "vc-b · team-demo");

    auto c = f.controller();
    VoiceLibraryPage page;
    // Opening the library fills the page from the settings and keys; the choices below then update
    // its rows without opening it again.
    c.open_voice_library(page, false);
    EXPECT_TRUE(page.open);
    EXPECT_FALSE(page.has_key) << "a key of spaces is no key";
    c.use_saved_voice(page, "vc-c");
    EXPECT_EQ(shown(page), kScopeMismatch);
    // A successful choice also has to clear the refusal left by vc-c, hence the empty message
    // below.
    c.use_saved_voice(page, "vc-b");
    EXPECT_EQ(page.query_state, 6);
    EXPECT_EQ(shown(page), "");
    EXPECT_EQ(f.live().selected_qwen_clone, "vc-b");
    EXPECT_FALSE(f.live().qwen_realtime_clone);
    EXPECT_TRUE(page.rows[1].selected);
    EXPECT_EQ(f.labels.qwen, SavedVoiceLabel{"Voice vc-b"});

    // Calls the function behind the choice without a controller. The keys still hold the workspace
    // as an address, so this path has to normalise it too.
    const auto other_scope = save_qwen_voice_choice(f.settings, f.keys, "vc-a", false, [](const Settings&) -> Status { return {}; });
    ASSERT_FALSE(other_scope);
    EXPECT_EQ(other_scope.error().code, ErrorCode::SavedVoiceOutOfScope);
    EXPECT_EQ(voice_choice_text(other_scope), kScopeMismatch);
    // vc-b is in scope and already selected, so the session flag is the only possible reason for
    // this refusal.
    const auto in_session = save_qwen_voice_choice(f.settings, f.keys, "vc-b", true, [](const Settings&) -> Status { return {}; });
    ASSERT_FALSE(in_session);
    EXPECT_EQ(in_session.error().code, ErrorCode::VoiceChangeDuringSession);
    EXPECT_EQ(voice_choice_text(in_session), kStopTranslationFirst);
}

TEST(SavedVoices, RefusalsChangeNothing) {
    Settings s;
    s.qwen_clones = {qwen_voice("vc-a", "")};
    Fixture f(s);
    auto c = f.controller();
    VoiceLibraryPage page;
    c.open_voice_library(page, false);
    // The voice itself is valid here, so the failed write alone must keep the choice out of the
    // live settings.
    f.fail_saves = true;
    c.use_saved_voice(page, "vc-a");
    EXPECT_EQ(shown(page), kVoiceSaveFailed);
    // The page stores the message and not its words, so a change of language rewords an error
    // already on screen. The poll must leave that message standing.
    page.english = true;
    c.poll(page);
    EXPECT_EQ(shown(page), "Could not save voice settings. Try again.");
    f.fail_saves = false;
    c.use_saved_voice(page, "vc-missing");
    EXPECT_EQ(shown(page), "The saved voice is unavailable. Select another voice.");
    // Saves work again and vc-a is in scope, so only the running session stands in the way.
    page.session_active = true;
    c.use_saved_voice(page, "vc-a");
    EXPECT_EQ(shown(page), "Stop translation before changing voices.");
    EXPECT_EQ(f.live().selected_qwen_clone, "");
    EXPECT_EQ(page.query_state, 0);
}

TEST(SavedVoices, LabelsOfTheSelectedVoices) {
    Settings s;
    // With nothing selected the labels are empty, which differs from a selected voice that no
    // longer exists.
    EXPECT_EQ(saved_voice_labels(s), SavedVoiceLabels{});
    s.qwen_clones = {qwen_voice("vc-a", "")};
    s.selected_qwen_clone = "vc-a";
    // No saved voice has this id. Its label therefore has no name and carries the flag that reads
    // as unavailable.
    s.selected_doubao_clone = "S_deleted";
    const SavedVoiceLabels labels = saved_voice_labels(s);
    // The outer parentheses are needed: the macro would otherwise split the braced list at its
    // commas.
    EXPECT_EQ(labels, (SavedVoiceLabels{{"Voice vc-a"}, {{}, true}}));
    EXPECT_EQ(saved_voice_label_text(labels.qwen, false), "Voice vc-a");
    EXPECT_EQ(saved_voice_label_text(labels.qwen, true), "Voice vc-a") << "a name is the user's own";
    EXPECT_EQ(saved_voice_label_text(labels.doubao, false), kUnavailableVoice);
    EXPECT_EQ(saved_voice_label_text(labels.doubao, true), "The saved voice is unavailable. Select another voice.");
}

TEST(SavedVoices, DoubaoOptionChoice) {
    // Both a built-in voice and a saved clone are set, so choosing option 0 has to clear two
    // fields. Leaving the clone would keep it selected over the option.
    Settings s;
    s.doubao_voice = "zh_female_vv_uranus_bigtts";
    s.selected_doubao_clone = "S_saved";
    auto settings = make_shared_settings(s);
    // Counts attempts, failed ones included, because the increment comes before the failure check.
    int writes = 0;
    bool fail = false;
    const SaveSettings save = [&](const Settings&) -> Result<void> {
        ++writes;
        if (fail) return Err(ErrorCode::IoOther, "read-only");
        return {};
    };
    // The result has two layers: it is empty for an option that does not exist, while a refused or
    // failed choice is a result whose chosen part holds the error.
    EXPECT_FALSE(choose_doubao_option(settings, 3, false, save)) << "no option 3, not even a refresh";
    EXPECT_EQ(voice_choice_text(choose_doubao_option(settings, 0, true, save)->chosen), kStopTranslationFirst);
    fail = true;
    EXPECT_EQ(voice_choice_text(choose_doubao_option(settings, 0, false, save)->chosen), kVoiceSaveFailed);
    EXPECT_EQ(settings->lock()->selected_doubao_clone, "S_saved") << "the old choice stays";
    fail = false;
    auto chosen = choose_doubao_option(settings, 0, false, save);
    EXPECT_TRUE(chosen->saved && chosen->chosen);
    EXPECT_EQ(settings->lock()->doubao_voice, "");
    EXPECT_EQ(settings->lock()->selected_doubao_clone, "");
    // Taken after the successful choice, so the comparison below covers only the repeated one.
    const int before = writes;
    auto again = choose_doubao_option(settings, 0, false, save);
    EXPECT_FALSE(again->saved);
    EXPECT_EQ(writes, before) << "the option already chosen writes nothing";
}

// A failed slot query reads as the page's message for its kind, in both languages, and never as
// the request's fields.
TEST(VoiceQueryMessages, AFailedQueryReadsAsItsKind) {
    namespace E = providers::voice_enrollment::failure;
    struct Case {
        Error error;
        std::string zh, en;
    };
    // Some cases differ in one argument to show what the text depends on. The first flag of
    // request_failed selects the timeout wording and the second changes nothing. A service code is
    // added only when there is one: "HTTP 500, code Throttling" against plain "HTTP 404".
    const std::vector<Case> cases = {
        {E::missing_api_key(), "请先在翻译设置中配置这个服务的 API key。",
         "Configure this service's API key in translation settings first."},
        {E::request_failed(false, false), "无法连接音色服务，请检查网络连接。",
         "Could not connect to the voice service. Check your connection."},
        {E::request_failed(true, false), "音色查询超时，请检查网络连接后重试。",
         "The voice query timed out. Check your connection and try again."},
        // A query changes nothing at the service: an answer lost reads as the same kind.
        {E::request_failed(false, true), "无法连接音色服务，请检查网络连接。",
         "Could not connect to the voice service. Check your connection."},
        {E::request_failed(true, true), "音色查询超时，请检查网络连接后重试。",
         "The voice query timed out. Check your connection and try again."},
        {E::service_rejected(500, std::string("Throttling"), true), "音色查询失败（HTTP 500, code Throttling）。",
         "Voice query failed (HTTP 500, code Throttling)."},
        {E::invalid_response(true), "音色服务返回的元数据无效，请重新查询状态。",
         "The voice service returned invalid metadata. Check its status again."},
        {E::service_rejected(404, std::nullopt, false), "音色查询失败（HTTP 404）。", "Voice query failed (HTTP 404)."},
        {E::service_rejected(403, std::string("45000010"), false), "音色查询失败（HTTP 403, code 45000010）。",
         "Voice query failed (HTTP 403, code 45000010)."},
        {E::invalid_response(false), "音色服务返回的元数据无效，请重新查询状态。",
         "The voice service returned invalid metadata. Check its status again."},
        {E::invalid("doubao speaker id is invalid"), "请检查音色 ID，以及翻译设置中的 API key 和业务空间。",
         "Check the voice ID, API key and workspace in translation settings."},
        {E::client_unavailable(), "无法启动音色查询，请重试", "Could not start the voice query. Try again."},
        // The words of a check's failure decide nothing, even the words a client set-up failure has.
        {E::invalid("cannot initialize voice enrollment client"), "请检查音色 ID，以及翻译设置中的 API key 和业务空间。",
         "Check the voice ID, API key and workspace in translation settings."},
    };
    for (const auto& k : cases) {
        // The error is converted once and then shown in both languages, so the message itself must
        // not depend on a language.
        const auto message = query_failure_message(k.error);
        EXPECT_EQ(query_message_text(message, false), k.zh) << k.error.message;
        EXPECT_EQ(query_message_text(message, true), k.en) << k.error.message;
    }
    // A query whose worker could not start, or ended without an answer, says so.
    using F = VoiceQueryMessage::WorkerFailure;
    EXPECT_EQ(query_message_text(VoiceQueryMessage{F{true}}, false), "无法启动音色查询，请重试");
    EXPECT_EQ(query_message_text(VoiceQueryMessage{F{true}}, true), "Could not start the voice query. Try again.");
    // A worker that ended without an answer shares its words with a failed input check, unlike one
    // that never started.
    EXPECT_EQ(query_message_text(VoiceQueryMessage{F{false}}, true),
              "Check the voice ID, API key and workspace in translation settings.");
}

// The page's own refusals read as their code; a result that fits no receipt reads as invalid metadata.
TEST(VoiceQueryMessages, ARefusalOfThePageReadsAsItsCode) {
    struct Case {
        ErrorCode code;
        std::string zh, en;
    };
    // The two receipt mismatches share one text on purpose of the table: both the provider and the
    // slot case are listed, so neither may fall through to other words.
    const std::vector<Case> cases = {
        {ErrorCode::VoiceChangeDuringSession, std::string(kStopTranslationFirst), "Stop translation before changing voices."},
        {ErrorCode::SavedVoiceMissing, std::string(kUnavailableVoice), "The saved voice is unavailable. Select another voice."},
        {ErrorCode::SavedVoiceOutOfScope, std::string(kScopeMismatch),
         "The voice model, region or workspace does not match your translation settings."},
        {ErrorCode::SavedVoiceNotReady, std::string(kVoiceNotReady), "The voice is not ready. Check its creation status."},
        {ErrorCode::SavedVoiceNeedsApproval, std::string(kConfirmPostpaid),
         "Confirm the first-use cost for this postpaid voice."},
        {ErrorCode::SettingsWrite, std::string(kVoiceSaveFailed), "Could not save voice settings. Try again."},
        {ErrorCode::ReceiptProviderMismatch, "返回的音色元数据无效，请重新查询状态。",
         "The returned voice metadata is invalid. Check its status again."},
        {ErrorCode::ReceiptSlotMismatch, "返回的音色元数据无效，请重新查询状态。",
         "The returned voice metadata is invalid. Check its status again."},
    };
    for (const auto& k : cases) {
        const VoiceQueryMessage message{VoiceQueryMessage::Fixed{k.code}};
        EXPECT_EQ(query_message_text(message, false), k.zh) << error_code_name(k.code);
        EXPECT_EQ(query_message_text(message, true), k.en) << error_code_name(k.code);
        // A voice choice's refusal reaches the settings pages too, through the run-time text
        // table: in the same words there.
        const Status refused = Err(k.code, "refused");
        // Only codes that voice_choice_text words in the same way are looked up in the run-time
        // table; a code worded differently there is passed over, not failed.
        if (voice_choice_text(refused) == k.zh)
            EXPECT_EQ(runtime_text::translate_runtime_text(k.zh, true), k.en) << error_code_name(k.code);
    }
}

}  // namespace choice_cases
}  // namespace vokari::voices

#include "voices/session_voice.hpp"

namespace vokari::voices {
namespace session_cases {

TEST(SavedVoices, SessionAcceptsTheVoiceItsWorkspaceAddressNames) {
    Settings s;
    s.qwen_realtime_clone = false;
    s.qwen_clones = {SavedQwenVoice{"Team", QwenClonedVoice{"vc-team", "qwen3.8-livetranslate-flash-realtime",
                                                            QwenVoiceScope{QwenRegion::Beijing, "team-demo"}, std::nullopt}}};
    s.selected_qwen_clone = "vc-team";
    // Both spellings name the workspace the voice was created in, so a session must accept either
    // one, just as the library does.
    for (const std::string& stored : {std::string("team-demo"), std::string("https://team-demo.cn-beijing.maas.aliyuncs.com")}) {
        auto config = session_voice::resolve_session_voice(api::ProviderKind::Qwen, s, stored);
        // The streamed text is evaluated only when the assertion fails, so error() is not called
        // on a successful result.
        ASSERT_TRUE(config) << stored << ": " << config.error().to_string();
        EXPECT_EQ(config->qwen_saved_voice->voice_id, "vc-team");
    }
    // Region, model and voice are unchanged; the different workspace alone must be enough to
    // refuse the session.
    auto other = session_voice::resolve_session_voice(api::ProviderKind::Qwen, s, std::string("team-other"));
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error().code, ErrorCode::SavedVoiceOutOfScope);
}

// A saved voice chosen from the window's voice list is the one the next session speaks with,
// whichever Qwen voice was chosen before it (the real-time clone among them).
TEST(SavedVoices, SavedQwenVoiceChosenInTheVoiceListIsTheSessionsVoice) {
    const auto ok = [](const Settings&) -> Result<void> { return {}; };
    for (const bool realtime_before : {true, false}) {
        SCOPED_TRACE(realtime_before ? "after the real-time clone" : "after a system voice");
        Settings s;
        s.qwen_clones = {choice_cases::qwen_voice("vc-team", "")};
        s.qwen_realtime_clone = realtime_before;
        // This system voice stays set beside the saved one, so the session has to prefer the saved
        // voice over it.
        s.qwen_voice = "Cindy";
        auto shared = make_shared_settings(s);
        // An empty text means the choice succeeded. Comparing texts makes a failure print the
        // reason for the refusal.
        ASSERT_EQ(voice_choice_text(save_qwen_voice_choice(shared, providers::ProviderKeys{}, "vc-team", false, ok)), "");
        const Settings chosen = *shared->lock();
        EXPECT_EQ(chosen.selected_qwen_clone, "vc-team");
        EXPECT_FALSE(chosen.qwen_realtime_clone);
        // The empty workspace matches the empty one in the voice's scope, so the voice is in scope
        // without any keys.
        auto config = session_voice::resolve_session_voice(api::ProviderKind::Qwen, chosen, "");
        ASSERT_TRUE(config) << config.error().to_string();
        // Checked before the arrow below, since reading an absent saved voice would be undefined.
        ASSERT_TRUE(config->qwen_saved_voice);
        EXPECT_EQ(config->qwen_saved_voice->voice_id, "vc-team");
        EXPECT_FALSE(config->qwen_realtime_clone);
    }
}

}  // namespace session_cases
}  // namespace vokari::voices
