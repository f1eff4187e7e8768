// The venue runner without sound: its edits of the outputs, its saved settings and the
// account checks that refuse a start before anything is opened.
#include <gtest/gtest.h>

#include "vokari/account/admission.hpp"
#include "vokari/account/records.hpp"
#include "venue_support.hpp"

namespace vokari::venue {
namespace {

using test::VenueParts;

// Builds a device catalogue with one microphone and the given number of speakers, so the tests can
// work out which device any row stands for. Settings name a device by its id behind "uid:", so
// speaker number 5 is stored as "uid:spk5". At least one speaker is needed, or the default output
// would name a device that is not in the list.
VenueDevices known_devices(int speakers) {
    VenueDevices d;
    d.inputs = {{"mic", "Desk Microphone", "mic", 0}};
    for (int i = 0; i < speakers; ++i) {
        const std::string id = "spk" + std::to_string(i);
        d.outputs.push_back({id, "Speaker " + std::to_string(i), id, 0});
    }
    d.default_input = "mic";
    // A venue that has chosen no speaker plays here, which makes spk1 the first one free for an
    // added output.
    d.default_output = "spk0";
    return d;
}

// A Qwen venue: its service offers many target languages.
VenueSettings qwen_venue() {
    VenueSettings v;
    v.provider = api::ProviderKind::Qwen;
    return v;
}

// Creates a runner on the made-up catalogue instead of real devices. The deps come in by value, so
// a caller that passes its own copy can go on using it. Forty speakers leave room to reach the
// limit of 32 outputs without running out of unused ones.
std::shared_ptr<VenueRunner> runner_for(const VenueParts& parts, VenueDeps deps, int speakers = 40) {
    // The count is captured by value, since the runner keeps the scan after this helper has
    // returned.
    deps.scan = [speakers] { return Result<VenueDevices, Error>(known_devices(speakers)); };
    auto created = VenueRunner::create(std::move(deps));
    // The error is read only when creation failed; a result that holds a runner has no error to
    // print.
    EXPECT_TRUE(created) << (created ? "" : created.error().message);
    auto c = std::move(created).value();
    // The catalogue is filled some time after creation. An edit or a saved row made before the
    // first scan would be checked against a list without these speakers, so the helper returns
    // only once a scan has arrived.
    EXPECT_TRUE(test::wait_until([&] { return c->catalog_serial() >= 1; }));
    (void)parts;
    return c;
}

// The steps run on one venue and build on each other, so their order matters. The additional
// outputs go 1, 1, 2, stay at 2 through the refusals and the two choices, then drop to 1 and 0.
TEST(VenueEdits, TheFourRoutingEditsAndTheirRefusals) {
    struct Step {
        OutputEdit code;
        // Their meaning depends on the edit: for SetMultiOutput, a is the switch; for Remove, a is
        // the output's index; for SetChoice, a is the output, b the field (1 speaker, 4 language)
        // and c the row in that field's list.
        int a = 0, b = 0, c = 0;
        // What edit_outputs returns. A refused step must also leave the outputs and the switch as
        // the step before left them.
        bool applied;
        std::size_t outputs;  // additional outputs afterwards
        bool multi;
    };
    // One venue edited step by step; each step says what the record holds afterwards.
    const std::vector<Step> steps = {
        {OutputEdit::SetMultiOutput, 1, 0, 0, true, 1, true},  // on with none: one is added
        {OutputEdit::SetMultiOutput, 0, 0, 0, true, 1, false}, // off keeps the outputs
        {OutputEdit::Add, 0, 0, 0, true, 2, true},
        {OutputEdit::Remove, 2, 0, 0, false, 2, true},         // past the end: ignored
        {OutputEdit::Remove, -1, 0, 0, false, 2, true},
        {OutputEdit::SetChoice, 0, 4, 2, true, 2, true},       // language of output 0
        {OutputEdit::SetChoice, 1, 1, 5, true, 2, true},       // speaker of output 1
        {OutputEdit::SetChoice, 0, 2, 0, false, 2, true},      // no such field
        {OutputEdit::SetChoice, 0, 4, 999, false, 2, true},    // past the language list
        {OutputEdit::SetChoice, 5, 1, 0, false, 2, true},      // no such output
        {OutputEdit::SetChoice, 0, 1, -1, false, 2, true},
        {OutputEdit::Remove, 0, 0, 0, true, 1, true},
        {OutputEdit::Remove, 0, 0, 0, true, 0, false},         // the last one: several outputs off
    };
    VenueParts parts;
    parts.set_venue(qwen_venue());
    auto c = runner_for(parts, parts.deps());
    // Counted only after the venue is set and the runner made, so saves from the setup do not
    // enter the comparison.
    int saves = parts.saves->load();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto& s = steps[i];
        EXPECT_EQ(c->edit_outputs(s.code, s.a, s.b, s.c), s.applied) << "step " << i;
        // Read back from the stored settings, not from the runner, so the step is judged by what
        // would be kept.
        const auto v = parts.venue();
        EXPECT_EQ(v.additional_outputs.size(), s.outputs) << "step " << i;
        EXPECT_EQ(v.multi_output, s.multi) << "step " << i;
        // Seven of the thirteen steps apply, so the count ends seven above where it began; a
        // refusal that saved anyway would show at its own step.
        if (s.applied) ++saves;
        EXPECT_EQ(parts.saves->load(), saves) << "step " << i << ": a save for each applied edit only";
        // These two checks go by position in the table: step 5 is the language choice and step 6
        // the speaker choice. A step added before them shifts both numbers.
        if (i == 5) {
            const auto languages = venue_settings::provider_language_table(v);
            ASSERT_GT(languages.size(), 2u);
            // The language row counts straight into the service's own table, so row 2 is
            // languages[2].
            EXPECT_EQ(v.additional_outputs[0].target_language, languages[2]);
        }
        if (i == 6) {
            // Speaker rows of an additional output start at the first speaker, so row 5 is spk5.
            // The main output's list in save_setting has the default as row 0, and there row 3 is
            // spk2.
            EXPECT_EQ(v.additional_outputs[1].output, "uid:spk5");
        }
    }
}

// Two outputs are added one after the other, so the second has to avoid what the first has just
// taken as well as what the main output uses.
TEST(VenueEdits, NewOutputsTakeUnusedSpeakersAndLanguages) {
    VenueParts parts;
    parts.set_venue(qwen_venue());
    auto c = runner_for(parts, parts.deps());
    ASSERT_TRUE(c->edit_outputs(OutputEdit::Add, 0, 0, 0));
    ASSERT_TRUE(c->edit_outputs(OutputEdit::Add, 0, 0, 0));
    const auto v = parts.venue();
    ASSERT_EQ(v.additional_outputs.size(), 2u);
    // The main output plays on the default speaker, spk0.
    EXPECT_EQ(v.additional_outputs[0].output, "uid:spk1");
    EXPECT_EQ(v.additional_outputs[1].output, "uid:spk2");
    EXPECT_NE(v.additional_outputs[0].target_language, v.target_language);
    EXPECT_NE(v.additional_outputs[1].target_language, v.additional_outputs[0].target_language);
}

// A venue speaks with its own voice choice: the meeting's saved Doubao voice stays the
// meeting's, and the venue's own saved voice reaches its sessions on the user's key.
TEST(VenueEdits, TheVenueSpeaksWithItsOwnSavedVoiceNotTheMeetings) {
    // The meeting has S_one chosen in both rounds and only the venue's choice changes, so a venue
    // that borrowed the meeting's voice would be caught in the round with the empty choice.
    for (const std::string venue_choice : {"", "S_one"}) {
        VenueParts parts;
        {
            // The settings are held only inside this block, so they are free again by the time the
            // runner is built and started.
            auto s = parts.settings->lock();
            SavedDoubaoVoice saved;
            saved.name = "Mine";
            saved.voice.slot = DoubaoVoiceSlot{DoubaoVoiceSlot::Prepaid{"S_one"}};
            saved.voice.speaker_id = "S_one";
            // The voice is ready to speak, so in the first round nothing but the venue's empty
            // choice keeps it out of the session.
            saved.voice.state = DoubaoVoiceState::Ready;
            saved.voice.model_type = 5;
            s->doubao_clones.push_back(saved);
            s->selected_doubao_clone = "S_one";
        }
        VenueSettings venue;
        venue.selected_doubao_clone = venue_choice;
        parts.set_venue(venue);
        auto deps = parts.deps();
        providers::ProviderKeys keys;
        keys.doubao_api_key = "dk-venue";
        deps.keys->set(keys);
        // Starts empty to tell three outcomes apart: no session was configured, one was configured
        // without the saved voice, or one was configured with it.
        std::optional<bool> spoke_saved;
        // The hook writes through a reference; the variable is declared before the runner and so
        // outlives it.
        deps.adjust_config = [&spoke_saved](providers::ProviderSessionConfig& config) {
            spoke_saved = config.doubao_saved_voice.has_value();
        };
        auto c = runner_for(parts, std::move(deps));
        (void)c->start(false);
        // Read right after start with no wait, so this holds only while a session's config is
        // adjusted before start returns. The result of start itself is ignored, since the config
        // is all that is checked.
        ASSERT_TRUE(spoke_saved) << venue_choice;
        EXPECT_EQ(*spoke_saved, !venue_choice.empty()) << "venue choice \"" << venue_choice << "\"";
        (void)c->finish_on_exit();
    }
}

// Makes a saved voice that differs from the others only in name, slot, speaker, state and
// approval, the things that decide whether the list offers it. The approval matters for a postpaid
// slot; the prepaid voice below is offered without it.
SavedDoubaoVoice doubao_voice(std::string name, DoubaoVoiceSlot slot, std::string speaker, DoubaoVoiceState state,
                              bool approved = false) {
    SavedDoubaoVoice v;
    v.name = std::move(name);
    v.voice.slot = std::move(slot);
    v.voice.speaker_id = std::move(speaker);
    v.voice.state = state;
    v.voice.model_type = 5;
    v.usage_approved = approved;
    return v;
}

// The venue's voice list holds the user's saved voices as the meeting's does; a Doubao one only
// once it can speak, since the venue asks no first-use question. A saved row chosen is the
// venue's own voice, and a system row chosen after it leaves it.
TEST(VenueEdits, SavedVoicesAreOfferedAndChosenAsTheVenuesVoice) {
    using Slot = DoubaoVoiceSlot;
    VenueParts parts;
    {
        auto s = parts.settings->lock();
        // Two of the four can be offered. Ready is prepaid and trained; Training cannot speak yet;
        // Unasked is postpaid and its use was never approved; Approved is postpaid, approved and
        // active. With the three system rows the list has five entries.
        s->doubao_clones = {
            doubao_voice("Ready", Slot{Slot::Prepaid{"S_ready"}}, "S_ready", DoubaoVoiceState::Ready),
            doubao_voice("Training", Slot{Slot::Prepaid{"S_training"}}, "S_training", DoubaoVoiceState::Training),
            doubao_voice("Unasked", Slot{Slot::Postpaid{"MyUnasked01"}}, "MyUnasked01", DoubaoVoiceState::Ready),
            doubao_voice("Approved", Slot{Slot::Postpaid{"MyApproved01"}}, "MyApproved01", DoubaoVoiceState::Active, true),
        };
        // Saved alongside the Doubao voices but absent from the first list, because the list holds
        // only voices of the service the venue is set to.
        SavedQwenVoice q;
        q.name = "Qwen mine";
        q.voice.voice_id = "qwen-tts-vc-mine";
        s->qwen_clones = {q};
    }
    auto c = runner_for(parts, parts.deps());
    const auto labels = [](const std::vector<VenueOption>& options) {
        std::vector<std::string> out;
        for (const auto& o : options) out.push_back(o.label);
        return out;
    };
    // Goes the other way, from the stored settings to the row the list would show as current. The
    // settings are read afresh on each call, so a saved row has to come back as the same row.
    const auto current_row = [&](bool english) {
        return option_row(c->voice_options(english), current_code(VenueField::Voice, parts.venue()));
    };
    // Newest saved first, as the meeting's list has them.
    EXPECT_EQ(labels(c->voice_options(true)),
              (std::vector<std::string>{"Clone input voice in real time", "System · VV · Female",
                                        "System · Jingqiangkanye · Male", "My saved voice · Approved",
                                        "My saved voice · Ready"}));
    // The language changes the words but not the rows: row 4 is the same voice, and the name the
    // user gave it is not translated.
    ASSERT_EQ(c->voice_options(false).size(), 5u);
    EXPECT_EQ(c->voice_options(false)[4].label, "我的预先音色 · Ready");

    // Field 5 is the voice, and row 4 in the list above is the saved voice Ready.
    ASSERT_TRUE(c->save_setting(5, 4, true));
    EXPECT_EQ(parts.venue().selected_doubao_clone, "S_ready");
    EXPECT_EQ(current_row(true), 4);
    // Row 1 is a system voice. The saved voice's id has to be cleared along with it, or the venue
    // would go on speaking with S_ready.
    ASSERT_TRUE(c->save_setting(5, 1, true));
    EXPECT_EQ(parts.venue().selected_doubao_clone, "");
    EXPECT_EQ(parts.venue().doubao_voice, "zh_female_vv_uranus_bigtts");
    EXPECT_EQ(current_row(true), 1);
    // Five entries make rows 0 to 4, so 5 is the first one outside.
    EXPECT_FALSE(c->save_setting(5, 5, true)) << "a row beyond the list";

    // Changing the service replaces the voice list, so from here the same field 5 takes its rows
    // from the Qwen list.
    ASSERT_TRUE(c->save_setting(2, 3, true));  // Qwen
    const auto qwen = c->voice_options(true);
    // Row 6 is the real-time clone and row 7 the one saved voice, which is why the saved row moves
    // if the built-in voices change in number.
    ASSERT_EQ(qwen.size(), 8u);
    EXPECT_EQ(qwen[7].label, "My saved voice · Qwen mine");
    ASSERT_TRUE(c->save_setting(5, 7, true));
    EXPECT_EQ(parts.venue().selected_qwen_clone, "qwen-tts-vc-mine");
    // The saved voice and the real-time clone exclude each other: choosing row 7 switches the
    // clone off, and choosing row 6 below empties the saved id.
    EXPECT_FALSE(parts.venue().qwen_realtime_clone);
    EXPECT_EQ(current_row(true), 7);
    ASSERT_TRUE(c->save_setting(5, 6, true));
    EXPECT_EQ(parts.venue().selected_qwen_clone, "");
    EXPECT_TRUE(parts.venue().qwen_realtime_clone);
    EXPECT_EQ(current_row(true), 6);
}

// A new output interprets into a language the hall does not speak and no output has yet; with
// the hall's language automatic any language not yet taken will do.
TEST(VenueEdits, ANewOutputsLanguageIsNotTheHallsOwn) {
    struct Case {
        const char* provider;
        const char* source;
        const char* target;
    };
    // The pairs cover both directions between Chinese and English, a service that writes Chinese
    // as zh-Hans, and a hall whose language is detected.
    for (const Case& k : {Case{"qwen", "zh", "en"}, Case{"qwen", "en", "zh"}, Case{"gemini", "zh", "en"},
                          Case{"gemini", "en", "zh-Hans"}, Case{"openai", "zh", "en"}, Case{"qwen", "auto", "en"}}) {
        const std::string where = std::string(k.provider) + " " + k.source + "→" + k.target;
        VenueParts parts;
        VenueSettings venue;
        venue.provider = provider_named(k.provider).value();
        venue.source_language = k.source;
        venue.target_language = k.target;
        parts.set_venue(venue);
        auto c = runner_for(parts, parts.deps());
        // Switching several outputs on adds the first output by itself, so this and one Add make
        // two.
        ASSERT_TRUE(c->edit_outputs(OutputEdit::SetMultiOutput, 1, 0, 0)) << where;
        ASSERT_TRUE(c->edit_outputs(OutputEdit::Add, 0, 0, 0)) << where;
        const auto v = parts.venue();
        ASSERT_EQ(v.additional_outputs.size(), 2u) << where;
        const std::string first = v.additional_outputs[0].target_language;
        const std::string second = v.additional_outputs[1].target_language;
        for (const std::string& code : {first, second}) {
            EXPECT_NE(code, v.target_language) << where;
            // Only the first two letters are compared, so a hall speaking zh also rules out
            // variants such as zh-Hans. For auto the letters are "au", which rules out neither zh
            // nor en.
            EXPECT_NE(code.substr(0, 2), std::string(k.source).substr(0, 2)) << where << ": " << code;
        }
        EXPECT_NE(first, second) << where;
    }
}

// The limit counts the main output, so 31 additions fit and the next is refused. The second half
// follows the status message through a refusal, a failed save and a good one.
TEST(VenueEdits, ThirtyTwoOutputsAtMostAndASaveFailureIsShown) {
    VenueParts parts;
    auto c = runner_for(parts, parts.deps());
    for (int i = 0; i < 31; ++i) ASSERT_TRUE(c->edit_outputs(OutputEdit::Add, 0, 0, 0)) << i;
    // Taken after the 31 good additions, each of which may save; from here the number must stand
    // still.
    const int saves = parts.saves->load();
    EXPECT_FALSE(c->edit_outputs(OutputEdit::Add, 0, 0, 0));
    EXPECT_EQ(parts.venue().additional_outputs.size(), 31u) << "the main output and 31 more";
    EXPECT_EQ(parts.saves->load(), saves) << "the limit saves nothing";
    // The message is worded when it is asked for, so one refusal can be read in Chinese with false
    // and in English with true.
    EXPECT_EQ(c->snapshot().status_message(false), "最多支持 32 路输出");
    EXPECT_FALSE(c->edit_outputs(OutputEdit::Add, 0, 0, 0));
    EXPECT_EQ(c->snapshot().status_message(true), "Up to 32 outputs are supported");

    parts.save_fails->store(true);
    // The edit returns true although its save fails: the result says the edit was taken, and the
    // failure reaches the user only through the status message.
    ASSERT_TRUE(c->edit_outputs(OutputEdit::Remove, 0, 0, 0));
    EXPECT_EQ(c->snapshot().status_message(false), "会场配置保存失败：disk full");
    EXPECT_EQ(c->snapshot().status_message(true), "Could not save venue settings: disk full");
    parts.save_fails->store(false);
    ASSERT_TRUE(c->edit_outputs(OutputEdit::Remove, 0, 0, 0));
    EXPECT_EQ(c->snapshot().status_message(true), "") << "a good save clears the message";
}

// All cases run on one venue in order. A refused entry is therefore checked against the value an
// earlier case left, and the voice rows need the service to have become Qwen first.
TEST(VenueSettingsSave, EachFieldTakesAnEntryOfItsOwnList) {
    VenueParts parts;
    auto c = runner_for(parts, parts.deps());
    struct Case {
        // The field is 0 for the microphone, 1 for the main speaker, 2 for the service and 5 for
        // the voice; 6 takes no entry, not even row 0. The index is the row in that field's list.
        int field, index;
        bool applied;
        std::function<bool(const VenueSettings&)> holds;
    };
    // With 40 speakers behind the default row the speaker rows run from 0 to 40, so row 3 is spk2
    // and 41 is the first one refused. The services fill rows 0 to 3, so 4 is refused.
    const std::vector<Case> cases = {
        {0, 1, true, [](const VenueSettings& v) { return v.input == "uid:mic"; }},
        {1, 3, true, [](const VenueSettings& v) { return v.output == "uid:spk2"; }},  // row 0 is the default
        {1, 41, false, [](const VenueSettings& v) { return v.output == "uid:spk2"; }},
        {2, 3, true, [](const VenueSettings& v) { return v.provider == api::ProviderKind::Qwen; }},
        {2, 4, false, [](const VenueSettings& v) { return v.provider == api::ProviderKind::Qwen; }},
        {5, 6, true, [](const VenueSettings& v) { return v.qwen_realtime_clone; }},
        {5, 1, true, [](const VenueSettings& v) { return !v.qwen_realtime_clone && v.qwen_voice == "Serena"; }},
        {6, 0, false, [](const VenueSettings&) { return true; }},
        {0, -1, false, [](const VenueSettings& v) { return v.input == "uid:mic"; }},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(c->save_setting(k.field, k.index, false), k.applied) << k.field << "/" << k.index;
        // Checked after refusals too, since a refused row must not disturb the stored choice.
        EXPECT_TRUE(k.holds(parts.venue())) << k.field << "/" << k.index;
    }
    // The target is always one the service offers.
    const auto v = parts.venue();
    // The table is taken for the service the venue has now, so a target left over from the service
    // before the change would be found missing.
    const auto table = venue_settings::provider_language_table(v);
    EXPECT_NE(std::find(table.begin(), table.end(), v.target_language), table.end());
}

// A profile with the two things the account checks look at, the balance and a price for Qwen.
// Amounts are in millionths, so 50'000'000 is 50 CNY and the price of 1'000'000 is 1 CNY. All of
// the balance is available, so nothing is held back by another run.
account::Profile priced_profile(std::int64_t balance_micro, bool qwen_price) {
    account::Profile p;
    p.billing_unit = "per_minute";
    p.reserve_window_ms = 60000;
    p.wallet.currency = "CNY";
    p.wallet.balance_micro = balance_micro;
    p.wallet.available_micro = balance_micro;
    if (qwen_price) p.model_prices["qwen"] = account::Price{"v1", "CNY", 1'000'000, std::nullopt, std::nullopt, std::nullopt};
    return p;
}

// Each case is refused by the real admission rule, and the venue must stay as if start had not
// been called: idle, with the reason on its error line and nothing in the history.
TEST(VenueStart, TheAccountChecksRefuseBeforeAnythingOpens) {
    struct Case {
        std::string name;
        std::optional<account::Profile> profile;  // none: signed out
        bool personal;
        std::optional<std::string> key;
        std::string refusal;
    };
    // The cases also show which check wins. Signed out is refused even with an own key, and with
    // an own key expected the empty balance and missing price are not mentioned, only the key. A
    // key of blanks counts as none.
    const std::vector<Case> cases = {
        {"signed out", std::nullopt, true, "k", "需要登录"},
        {"no balance", priced_profile(0, true), false, std::nullopt, "余额不足"},
        {"no price", priced_profile(50'000'000, false), false, std::nullopt, "所选模型价格暂不可用"},
        {"no own key", priced_profile(0, false), true, std::nullopt, "请配置个人密钥"},
        {"a blank own key", priced_profile(0, false), true, "  ", "请配置个人密钥"},
    };
    for (const auto& k : cases) {
        VenueParts parts;
        VenueSettings v;
        v.provider = api::ProviderKind::Qwen;
        parts.set_venue(v);
        auto deps = parts.deps();
        deps.personal_mode->set(k.personal);
        providers::ProviderKeys keys;
        keys.dashscope_api_key = k.key;
        deps.keys->set(keys);
        // The profile is copied into the hook and a signed-out user is passed as null. The hook
        // gets the provider before key_present, while admission_decision takes them the other way
        // round. Whether a key is present is the runner's own finding, so the blank key tests the
        // runner as well.
        deps.admission = [profile = k.profile](bool personal, api::ProviderKind provider, bool key_present) {
            return account::admission_decision(profile ? &*profile : nullptr, personal, key_present, provider);
        };
        auto c = runner_for(parts, deps);
        const auto refused = c->start(false);
        ASSERT_TRUE(refused) << k.name;
        // The admission part is filled only when the account refused; a failure of the venue's own
        // leaves it empty and carries an error instead.
        EXPECT_TRUE(refused->admission) << k.name << ": the account's refusal";
        EXPECT_EQ(refusal_text(*refused, c->snapshot()), k.refusal) << k.name;
        const auto s = c->snapshot();
        // A refusal by the account leaves the venue idle, unlike a run that cannot be planned,
        // which ends as Failed.
        EXPECT_EQ(s.state, VenueState::Idle) << k.name;
        EXPECT_EQ(error_line_text(s), k.refusal) << k.name;
        EXPECT_TRUE(archive::lock_history(*parts.history)->sessions.empty()) << k.name << ": no record begun";
    }
}

// The venue's error line is worded from what the venue keeps of it: the account's answer, the
// failure's code (never its words, but for a thread that did not start), the missing microphone.
TEST(VenueTexts, TheErrorLineIsWordedFromWhatTheVenueKeeps) {
    using enum VenueErrorLine;
    using account::Admission;
    struct Case {
        std::string name;
        VenueErrorLine line;
        Admission refusal;
        Error failure;
        std::string text;
    };
    // The same message, 余额不足, appears with two codes: InsufficientBalance gives the advice to top
    // up, None gives the general network line. So the code picks the words. A kept failure or
    // refusal is also silent while the line is None.
    const std::vector<Case> cases = {
        {"nothing to say", None, Admission::Allowed, Error(), ""},
        {"nothing to say of a failure kept", None, Admission::InsufficientBalance,
         Error(ErrorCode::InsufficientBalance, "balance too low"), ""},
        {"the account's refusal", Refused, Admission::InsufficientBalance, Error(), "余额不足"},
        {"a refusal in other words", Refused, Admission::UpdateRequired, Error(), "请先升级 Vokari 客户端"},
        {"a refusal with no words of its own", Refused, Admission::Allowed, Error(), "需要登录"},
        {"a failed run, by its code", Failed, Admission::Allowed, Error(ErrorCode::InsufficientBalance, "余额不足"),
         "余额不足，请充值后重试"},
        {"a failed run with no code", Failed, Admission::Allowed, Error(ErrorCode::None, "余额不足"),
         "网络不佳或连接暂时异常，请重试"},
        {"a thread that did not start", ThreadNotStarted, Admission::Allowed,
         Error(ErrorCode::VenueThreadStart, "venue session thread: no memory"), "venue session thread: no memory"},
        {"the microphone missing", MicrophoneMissing, Admission::Allowed, Error(), "所选会场麦克风不可用，请重新选择"},
    };
    for (const auto& k : cases) {
        // A snapshot filled by hand is enough, since the text depends on nothing but these three
        // fields.
        VenueSnapshot s;
        s.error_line = k.line;
        s.refusal = k.refusal;
        s.failure = k.failure;
        EXPECT_EQ(error_line_text(s), k.text) << k.name;
        // The account's refusal is said as the account said it, whatever the line held before.
        EXPECT_EQ(refusal_text(StartRefusal{Admission::PriceUnavailable, Error()}, s), "所选模型价格暂不可用") << k.name;
        // With no answer from the account the refusal has no words of its own and falls back to
        // the snapshot's error line, so both places say the same.
        EXPECT_EQ(refusal_text(StartRefusal{std::nullopt, k.failure}, s), k.text) << k.name;
    }
}

// A run on the product's service with no service to plan it on fails before anything opens, in
// the product's words.
TEST(VenueStart, AManagedRunWithoutTheServiceFailsInTheProductsWords) {
    VenueParts parts;
    VenueSettings v;
    v.provider = api::ProviderKind::Qwen;
    parts.set_venue(v);
    auto deps = parts.deps();
    deps.personal_mode->set(false);
    // The only thing missing. The profile below has a balance and a price, so admission passes and
    // the failure can come only from the absent service.
    deps.account = nullptr;
    deps.admission = [profile = priced_profile(50'000'000, true)](bool personal, api::ProviderKind provider,
                                                                   bool key_present) {
        return account::admission_decision(&profile, personal, key_present, provider);
    };
    auto c = runner_for(parts, deps);
    const auto refused = c->start(false);
    const auto s = c->snapshot();
    // Already final when start returns, so no wait is needed.
    EXPECT_EQ(s.state, VenueState::Failed);
    EXPECT_EQ(s.failure.message, "Vokari 服务端尚未配置");
    EXPECT_EQ(s.failure.code, ErrorCode::VenueServiceUnconfigured);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->admission) << "a refusal of the venue's own";
    EXPECT_EQ(refused->failure, s.failure) << "the refusal is the failure the run keeps, with its code";
    EXPECT_EQ(refusal_text(*refused, s), error_line_text(s));
}

// A run that cannot be planned (a saved voice that is gone, a service with no relay address) fails
// before anything opens, and the service hears of it as a start that failed, with its code.
TEST(VenueStart, ARunThatCannotBePlannedIsReportedAsAFailedStartWithItsCode) {
    using engine::ClientEventKind;
    using engine::ClientEventPhase;
    using engine::ClientEventReason;
    struct Case {
        std::string name;
        bool personal;
        std::string saved_voice;  // the venue's chosen saved Qwen voice, which is not among the saved ones
        ErrorCode code;
        ClientEventReason reason;
    };
    // The first case runs on the user's key and names a saved voice that is not in the settings;
    // the second runs on the managed service with an account that gives no relay origin.
    const std::vector<Case> cases = {
        {"its voice is gone", true, "voice-gone", ErrorCode::VenueVoiceUnavailable, ClientEventReason::Provider},
        {"no relay address", false, "", ErrorCode::VenueRelayUnavailable, ClientEventReason::Network},
    };
    for (const auto& k : cases) {
        VenueParts parts;
        VenueSettings v;
        v.provider = api::ProviderKind::Qwen;
        v.qwen_voice = "Tina";
        v.selected_qwen_clone = k.saved_voice;
        parts.set_venue(v);
        auto deps = parts.deps();
        deps.personal_mode->set(k.personal);
        auto account = std::make_shared<test::ReportingAccount>();  // no relay origin
        deps.account = account;
        auto c = runner_for(parts, deps);
        const auto refused = c->start(false);
        ASSERT_TRUE(refused) << k.name;
        EXPECT_EQ(c->snapshot().state, VenueState::Failed) << k.name;
        EXPECT_EQ(refused->failure.code, k.code) << k.name << ": the refusal carries the code it failed with";
        ASSERT_TRUE(account->events) << k.name;
        // The whole list is compared, so a second report of the same failure would fail the test
        // too.
        const std::vector<engine::RecordingClientEvents::Event> reported = {
            {ClientEventKind::StartFailed, ClientEventPhase::Admission, k.reason, k.code, std::nullopt}};
        EXPECT_EQ(account->events->events(), reported) << k.name;
    }
}

// A run the route refuses (the account's refusal, the RTC owner's) fails by the code it was
// refused with, whatever its words: its line and the service's report both come from the code.
TEST(VenueStart, ARunTheRouteRefusesFailsByTheCodeItWasRefusedWith) {
    using engine::ClientEventKind;
    using engine::ClientEventPhase;
    using engine::ClientEventReason;
    // Holds both the code the run must keep and the one the service must hear, since the two
    // travel by separate paths.
    struct Case {
        std::string name;
        Error refusal;
        ErrorCode code;
        std::string text;
        ClientEventReason reason;
        ErrorCode reported;
    };
    // The first refusal carries English words and a service name for the error, yet the line shown
    // is the Chinese text of its code. The second has no words at all, only a number, and still
    // gets a line.
    const std::vector<Case> cases = {
        {"the account's balance, in the service's words",
         Error(ErrorCode::InsufficientBalance, "balance too low").about("INSUFFICIENT_BALANCE"),
         ErrorCode::InsufficientBalance, "余额不足，请充值后重试", ClientEventReason::Permission,
         ErrorCode::InsufficientBalance},
        {"the RTC owner's own code", Error(ErrorCode::RtcJoin, -2, {}), ErrorCode::RtcJoin,
         "网络不佳或连接暂时异常，请重试", ClientEventReason::RtcSdk, ErrorCode::RtcJoin},
    };
    for (const auto& k : cases) {
        VenueParts parts;
        parts.set_venue(qwen_venue());
        auto deps = parts.deps();
        deps.personal_mode->set(false);
        // An origin is given here, so planning succeeds and the run gets as far as asking for its
        // route.
        auto account = std::make_shared<test::ReportingAccount>("https://127.0.0.1:9");
        deps.account = account;
        // Stands in for the route and gives back the case's error; the error is copied in, so the
        // hook does not depend on the loop variable.
        deps.service_route = [refusal = k.refusal](engine::ProviderKind, const providers::ProviderSessionConfig&,
                                                   api::NodePreference, std::optional<account::ClientEvents>)
            -> Result<VenueServiceRoute, Error> { return Err(refusal); };
        auto c = runner_for(parts, deps);
        // The route is asked for only after start has returned, so start reports no refusal and
        // the failure has to be waited for.
        ASSERT_FALSE(c->start(false)) << k.name << ": the run starts and its route refuses it";
        ASSERT_TRUE(test::wait_until([&] { return c->snapshot().state == VenueState::Failed; })) << k.name;
        const auto s = c->snapshot();
        EXPECT_EQ(s.failure.code, k.code) << k.name;
        EXPECT_EQ(error_line_text(s), k.text) << k.name;
        ASSERT_TRUE(account->events) << k.name;
        // Although start had returned without a refusal, the service still hears of a failed start
        // in the admission phase, because no output ever opened.
        const std::vector<engine::RecordingClientEvents::Event> reported = {
            {ClientEventKind::StartFailed, ClientEventPhase::Admission, k.reason, k.reported, std::nullopt}};
        EXPECT_EQ(account->events->events(), reported) << k.name;
    }
}

// The key the venue's own service needs, as the console's start button asks for it: the managed
// service needs none, and only a stored key of the venue's service counts, not another's.
TEST(VenueStart, TheKeyIsReadyForTheManagedServiceOrTheVenuesOwnStoredKey) {
    struct Case {
        std::string name;
        std::string provider;
        bool personal;
        std::optional<std::string> dashscope_key;
        std::optional<std::string> openai_key;
        bool ready;
    };
    const std::vector<Case> cases = {
        {"managed, no key", "qwen", false, std::nullopt, std::nullopt, true},
        {"own key stored", "qwen", true, "sk-1", std::nullopt, true},
        {"own key missing", "qwen", true, std::nullopt, std::nullopt, false},
        {"own key blank", "qwen", true, " \t", std::nullopt, false},
        {"another service's key", "openai", true, "sk-1", std::nullopt, false},
        {"the venue service's key", "openai", true, std::nullopt, "sk-2", true},
    };
    // No run is started here; key_ready answers from the mode, the venue's service and the stored
    // keys alone.
    for (const auto& k : cases) {
        VenueParts parts;
        VenueSettings v;
        v.provider = provider_named(k.provider).value();
        parts.set_venue(v);
        auto deps = parts.deps();
        deps.personal_mode->set(k.personal);
        // Both keys are set in each case, empty where the case has none, so a key found under the
        // wrong service would turn the fifth case true.
        providers::ProviderKeys keys;
        keys.dashscope_api_key = k.dashscope_key;
        keys.openai_api_key = k.openai_key;
        deps.keys->set(keys);
        auto c = runner_for(parts, deps);
        EXPECT_EQ(c->key_ready(), k.ready) << k.name;
    }
}

}  // namespace
}  // namespace vokari::venue
