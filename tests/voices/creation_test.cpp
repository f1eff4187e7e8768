// The creation flow against the fake Qwen service: the receipt is saved before the upload, a
// result that never arrived is recorded as Unknown and never sent again, and a recorded voice
// joins the saved voices.
#include <gtest/gtest.h>

#include <thread>

#include "voices/creation_flow.hpp"
#include "voices/receipts.hpp"
#include "vokari/peers/voice_clone_peer.hpp"
#include "vokari/providers/provider_hosts.hpp"

namespace vokari::voices {
namespace creation_cases {

using peers::CloneAnswer;

// Builds 2000 bytes that are zero except for "RIFF" at offset 0 and "WAVE" at offset 8, the two
// tags that open a WAV file. There is no format or data chunk, so it satisfies a check of the tags
// but could not be decoded as sound.
std::shared_ptr<const std::vector<std::uint8_t>> small_wav() {
    std::vector<std::uint8_t> wav(2000, 0);
    const std::string_view riff = "RIFF", wave = "WAVE";
    std::copy(riff.begin(), riff.end(), wav.begin());
    std::copy(wave.begin(), wave.end(), wav.begin() + 8);
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(wav));
}

// A controller wired to the fake service, with settings saved into memory.
struct Fixture {
    // The key given to the peer and the one in `keys` must be the same text, since the fake
    // service answers a different key with a rejection. `initial` lets a test start with receipts
    // already saved.
    explicit Fixture(Settings initial = {})
        : peer("sk-user", {std::string(providers::hosts::qwen_beijing())}), settings(make_shared_settings(std::move(initial))) {
        keys->dashscope_api_key = "sk-user";
    }

    // `held`: each save waits in `held_saves` until end_held_save() gives its outcome, as the
    // program's writer posts it later.
    std::unique_ptr<VoiceCreationController> controller(bool held = false) {
        // The callbacks below capture `this`, so the fixture must outlive each controller made
        // from it. The tests declare the fixture first, which makes it the last to be destroyed.
        VoiceCreationController::Deps deps;
        deps.settings = settings;
        // The keys are read anew at each call, through the shared object. A test can therefore
        // edit `keys` after the controller was built and the controller sees the change.
        deps.keys = [k = keys] { return *k; };
        // The immediate writer gives its outcome before it returns. A failed try is counted too
        // but leaves `saved` as it was, so `saved` is the last state that reached the pretend
        // disk.
        deps.save = [this](const Settings& s) -> Result<void> {
            ++saves;
            if (fail_saves) return Err(ErrorCode::IoOther, "disk full");
            saved = s;
            return {};
        };
        if (held) {
            // This replaces the writer above, so `fail_saves` and `saves` have no effect in held
            // mode. The settings are copied into the queue because the reference need not live
            // until the write is ended.
            deps.save = [this](const Settings& s, settings::SettingsSave::Then then) {
                held_saves.emplace_back(s, std::move(then));
            };
        }
        // There is a recording only for Qwen; a request for Doubao gets a null pointer.
        deps.reference.take = [](bool for_doubao) {
            return for_doubao ? std::shared_ptr<const std::vector<std::uint8_t>>() : small_wav();
        };
        // The peer's certificate authority is added as a root and each host name resolves to the
        // peer's address, so the flow keeps its real host names and TLS checks while the
        // connection ends at the fake. `where` is captured by value because the resolver outlives
        // this function.
        deps.transport.extra_roots_pem = {peers::VoiceClonePeer::ca_pem()};
        const std::string where = peer.authority();
        deps.transport.resolve = [where](std::string_view) { return std::optional<std::string>(where); };
        deps.library_changed = [this] { ++library_rebuilds; };
        return std::make_unique<VoiceCreationController>(std::move(deps));
    }

    // The form passes the submit checks as it stands. The blanks around the display name matter:
    // the tests expect "Weekly sync voice" in receipts and saved voices, which shows that the name
    // is trimmed.
    VoiceCreationPage filled_page() {
        VoiceCreationPage page;
        page.open = true;
        page.form.display_name = "  Weekly sync voice ";
        page.form.name = "weekly01";
        return page;
    }

    // Polls like the window's timer until the job's result was taken.
    void finish(VoiceCreationController& c, VoiceCreationPage* page) {
        // The limit turns a job that hangs into a failed test rather than an endless loop.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (c.running() && std::chrono::steady_clock::now() < deadline) {
            c.poll(page);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A fatal assertion leaves only this helper, not the test that called it, so the test goes
        // on with its own checks after a timeout.
        ASSERT_FALSE(c.running());
    }

    // Returns a copy taken under the lock. It does not follow later changes, so a test must call
    // this again after each step it wants to observe.
    Settings live() { return *settings->lock(); }
    void end_held_save(std::optional<std::string> failure) {
        ASSERT_FALSE(held_saves.empty());
        // The oldest write is moved out and erased before its callback runs, since the callback
        // may queue another save and so change the vector.
        auto [snapshot, then] = std::move(held_saves.front());
        held_saves.erase(held_saves.begin());
        // On failure `saved` keeps the earlier state, as a file would whose rewrite failed.
        if (!failure) saved = snapshot;
        if (failure) return then(settings::settings_not_written(*failure));
        then({});
    }

    peers::QwenClonePeer peer;
    // Shared by the fixture and each controller it makes, so a second controller starts from what
    // the first one left, as after a restart.
    SharedSettings settings;
    std::shared_ptr<providers::ProviderKeys> keys = std::make_shared<providers::ProviderKeys>();
    // Empty until a first write succeeds, so a test can tell "never written" from "written with an
    // empty list".
    std::optional<Settings> saved;
    int saves = 0;
    bool fail_saves = false;
    int library_rebuilds = 0;
    // Writes not yet ended, oldest first. Each entry pairs the snapshot to be written with the
    // callback that waits for its outcome.
    std::vector<std::pair<Settings, settings::SettingsSave::Then>> held_saves;
};

TEST(VoiceCreation, AnswerlessServerLeavesAnUnknownReceiptAndIsNeverAskedAgain) {
    Fixture f;
    // The peer takes the request and closes the connection without an answer, so the client cannot
    // know whether a voice was made.
    f.peer.script({CloneAnswer::Kind::CloseAfterRequest});
    auto c = f.controller();
    auto page = f.filled_page();
    // The writer here is immediate, so the receipt is already in `saved` when this returns. No
    // poll has run yet, which is why its outcome is still Pending below.
    c->train_voice(page);
    ASSERT_TRUE(c->running());
    EXPECT_TRUE(page.busy);
    // The receipt was on disk before the upload began.
    ASSERT_TRUE(f.saved);
    ASSERT_EQ(f.saved->voice_creations.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<CreationOutcome::Pending>(f.saved->voice_creations[0].outcome.value));
    EXPECT_EQ(f.saved->voice_creations[0].name, "Weekly sync voice");

    f.finish(*c, &page);
    ASSERT_EQ(f.peer.requests().size(), 1u);
    const auto receipts = f.live().voice_creations;
    ASSERT_EQ(receipts.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<CreationOutcome::Unknown>(receipts[0].outcome.value));
    // An unknown outcome must not add a voice, because there is no voice id to store.
    EXPECT_TRUE(f.live().qwen_clones.empty());
    EXPECT_FALSE(page.busy);
    EXPECT_EQ(page.step, kCodeResultUnknown);
    EXPECT_EQ(page.status, "") << "the code's own text tells the user; the request's fields go to the log";

    // A second submit of the same form sends nothing and says why.
    page.step = 0;
    // The step was set back to 0 first, so the code checked below must come from this second
    // submit and not from the first.
    c->train_voice(page);
    EXPECT_FALSE(c->running());
    EXPECT_EQ(page.step, kCodeResultUnknown);
    // Neither does a fresh controller after a restart.
    auto again = f.controller();
    auto reopened = f.filled_page();
    // The new controller knows nothing of the earlier job except through the shared settings, so
    // the refusal must rest on the saved receipt. After three submits there is still one request
    // and one receipt.
    again->train_voice(reopened);
    EXPECT_FALSE(again->running());
    EXPECT_EQ(f.peer.requests().size(), 1u);
    EXPECT_EQ(f.live().voice_creations.size(), 1u);
}

TEST(VoiceCreation, CreatedVoiceIsRecordedAndSaved) {
    Fixture f;
    auto c = f.controller();
    auto page = f.filled_page();
    // No answer was scripted, and the fake service then creates the voice.
    c->train_voice(page);
    f.finish(*c, &page);
    const auto s = f.live();
    ASSERT_EQ(s.voice_creations.size(), 1u);
    const auto* ready = std::get_if<CreationOutcome::QwenReady>(&s.voice_creations[0].outcome.value);
    ASSERT_NE(ready, nullptr);
    ASSERT_EQ(s.qwen_clones.size(), 1u);
    EXPECT_EQ(s.qwen_clones[0].name, "Weekly sync voice");
    // The receipt and the saved voice must carry the same id; a mismatch would leave a saved voice
    // that the receipt does not account for.
    EXPECT_EQ(s.qwen_clones[0].voice, ready->voice);
    EXPECT_EQ(page.result, 2);
    EXPECT_EQ(page.step, 0u);
    EXPECT_EQ(f.library_rebuilds, 1);
    ASSERT_TRUE(f.saved);
    // Memory and the last written snapshot are compared, so a voice that was added only in memory
    // would fail here.
    EXPECT_EQ(f.saved->qwen_clones, s.qwen_clones) << "what is live was written";
}

TEST(VoiceCreation, ChangedKeyKeepsTheRecordButNotTheVoice) {
    Fixture f;
    auto c = f.controller();
    auto page = f.filled_page();
    c->train_voice(page);
    // The key changes after the job was started but before its result is taken. The job still
    // succeeds with the key it began with, as the peer accepts no other, and the difference is
    // noticed when the result is recorded.
    f.keys->dashscope_api_key = "sk-other";
    f.finish(*c, &page);
    const auto s = f.live();
    EXPECT_TRUE(s.voice_creations[0].account_changed);
    EXPECT_TRUE(std::holds_alternative<CreationOutcome::QwenReady>(s.voice_creations[0].outcome.value));
    // The voice belongs to the earlier account, so it stays in the receipt as a record and is not
    // offered among the voices of the new key.
    EXPECT_TRUE(s.qwen_clones.empty());
    EXPECT_EQ(page.step, kCodeAccountChanged);
}

TEST(VoiceCreation, UnsavedResultIsStoredAgainWithoutASecondRequest) {
    Fixture f;
    auto c = f.controller();
    auto page = f.filled_page();
    c->train_voice(page);
    // Set only after the submit, so the receipt's write succeeds and it is the result's write that
    // fails.
    f.fail_saves = true;
    f.finish(*c, &page);
    EXPECT_EQ(page.step, kCodeUnsaved);
    // The failed write is undone in memory as well: the receipt reads Pending again, in step with
    // what is on disk.
    EXPECT_TRUE(std::holds_alternative<CreationOutcome::Pending>(f.live().voice_creations[0].outcome.value));

    f.fail_saves = false;
    // The controller still holds the unsaved result, so this submit writes that result and is done
    // before it returns. The peer's count stays at one.
    c->train_voice(page);
    EXPECT_FALSE(c->running());
    EXPECT_NE(page.step, kCodeUnsaved);
    EXPECT_EQ(f.peer.requests().size(), 1u);
    EXPECT_TRUE(std::holds_alternative<CreationOutcome::QwenReady>(f.live().voice_creations[0].outcome.value));
    EXPECT_EQ(f.live().qwen_clones.size(), 1u);
    EXPECT_EQ(page.result, 2);
}

// The receipt's write ends before anything is uploaded; the result's write that fails later keeps
// the result for another try, as one that fails at once does.
TEST(VoiceCreation, AHeldReceiptWriteUploadsNothingUntilItEndsAndAFailedOneNothingAtAll) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the receipt's write fails" : "the receipt is written");
        Fixture f;
        auto c = f.controller(true);
        auto page = f.filled_page();
        // With a held writer this returns while the receipt's write is still open. `running()` is
        // already true at that point, although no job has started.
        c->train_voice(page);
        EXPECT_TRUE(c->running());
        EXPECT_TRUE(page.busy);
        ASSERT_EQ(f.held_saves.size(), 1u);
        EXPECT_EQ(f.live().voice_creations.size(), 1u) << "the receipt stands in memory";
        c->train_voice(page);
        EXPECT_EQ(f.held_saves.size(), 1u) << "a second submit waits for the first";
        EXPECT_TRUE(f.peer.requests().empty()) << "nothing is uploaded before its receipt is on disk";

        // No poll runs between this and the checks below, so the callback itself updates `page`.
        // The page must therefore still exist when a held write ends.
        f.end_held_save(fails ? std::optional<std::string>("disk full") : std::nullopt);
        if (fails) {
            EXPECT_FALSE(c->running());
            EXPECT_FALSE(page.busy);
            EXPECT_EQ(page.step, kCodeReceiptNotSaved);
            EXPECT_TRUE(f.live().voice_creations.empty()) << "the receipt went back";
            EXPECT_TRUE(f.peer.requests().empty());
            continue;
        }
        EXPECT_TRUE(c->running()) << "the job runs once its receipt is written";
        // `finish` returns once the result was taken, even though the write of that result is
        // still waiting in `held_saves`.
        f.finish(*c, &page);
        EXPECT_EQ(f.peer.requests().size(), 1u);
        ASSERT_EQ(f.held_saves.size(), 1u) << "the result's write";
        EXPECT_EQ(f.live().qwen_clones.size(), 1u) << "the voice is usable at once";
        f.end_held_save("disk full");
            EXPECT_EQ(page.step, kCodeUnsaved);
        EXPECT_TRUE(f.live().qwen_clones.empty()) << "the voice went back with its write";
        EXPECT_TRUE(std::holds_alternative<CreationOutcome::Pending>(f.live().voice_creations[0].outcome.value));

        // The submit queues the kept result as a new held write, which the next line ends with
        // success.
        c->train_voice(page);
        f.end_held_save(std::nullopt);
        EXPECT_NE(page.step, kCodeUnsaved);
        EXPECT_EQ(f.peer.requests().size(), 1u) << "stored again without a second request";
        EXPECT_EQ(f.live().qwen_clones.size(), 1u);
    }
}

TEST(VoiceCreation, SubmitChecksStopBeforeAnythingIsSavedOrSent) {
    struct Case {
        const char* name;
        // Applied after the controller is built and before the submit. Changes to the fixture take
        // effect because the callbacks read its members at each call.
        std::function<void(Fixture&, VoiceCreationPage&)> change;
        std::uint32_t code;
    };
    // Each row spoils one thing in a form that would otherwise be accepted, so the code can only
    // come from that check. A name or a key made of blanks counts as missing. The last row passes
    // the form checks and fails at the write, after which the receipt is taken out of memory
    // again.
    const Case cases[] = {
        {"blank name", [](Fixture&, VoiceCreationPage& p) { p.form.display_name = "   "; }, kCodeDisplayName},
        {"81 characters", [](Fixture&, VoiceCreationPage& p) { p.form.display_name = std::string(81, 'a'); }, kCodeDisplayName},
        {"prefix", [](Fixture&, VoiceCreationPage& p) { p.form.name = "has-hyphen"; }, kCodeQwenPrefix},
        {"workspace setting", [](Fixture&, VoiceCreationPage& p) { p.qwen_workspace_valid = false; }, kCodeWorkspace},
        {"workspace id", [](Fixture& f, VoiceCreationPage&) { f.keys->qwen_workspace_id = "Not_A_Label"; }, kCodeWorkspace},
        {"no key", [](Fixture& f, VoiceCreationPage&) { f.keys->dashscope_api_key = "  "; }, kCodeNoKey},
        {"reference text", [](Fixture&, VoiceCreationPage& p) { p.form.reference_text = std::string(2001, 'r'); },
         kCodeReferenceText},
        {"receipt not saved", [](Fixture& f, VoiceCreationPage&) { f.fail_saves = true; }, kCodeReceiptNotSaved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        auto ctl = f.controller();
        auto page = f.filled_page();
        c.change(f, page);
        ctl->train_voice(page);
        EXPECT_FALSE(ctl->running());
        EXPECT_EQ(page.step, c.code);
        EXPECT_TRUE(f.live().voice_creations.empty());
        EXPECT_TRUE(f.peer.requests().empty());
    }
}

TEST(VoiceCreation, FullReceiptListOfSettledAttemptsStillAdmitsANewOne) {
    Settings s;
    // The loop index serves as the start time, so the receipts run from 0 to 255, oldest first.
    for (int i = 0; i < 256; ++i) {
        CreationTarget t;
        t.value = CreationTarget::Qwen{QwenVoiceScope{QwenRegion::Beijing, ""}, "old" + std::to_string(i)};
        auto r = *new_receipt(t, "Old", i);
        // Rejected is a settled outcome, so such a receipt may make room for a new one.
        r.outcome.value = CreationOutcome::Rejected{};
        s.voice_creations.push_back(std::move(r));
    }
    Fixture f(s);
    auto c = f.controller();
    auto page = f.filled_page();
    c->train_voice(page);
    ASSERT_TRUE(c->running());
    f.finish(*c, &page);
    const auto live = f.live();
    EXPECT_EQ(live.voice_creations.size(), 256u);
    EXPECT_EQ(live.voice_creations.back().name, "Weekly sync voice");
    // The receipt with start time 0 was dropped and the new one appended: 256 - 1 + 1 is still
    // 256, and the front is now the one that started at 1.
    EXPECT_EQ(live.voice_creations.front().started_at_ms, 1u);
}

TEST(VoiceCreation, ReopenedFormShowsTheNewestReceipt) {
    Fixture f;
    {
        auto c = f.controller();
        auto page = f.filled_page();
        c->train_voice(page);
        f.finish(*c, &page);
    }
    // The first controller is gone by now, so the form can only be filled from the receipts in the
    // settings.
    auto c = f.controller();
    VoiceCreationPage page;
    c->open_form(page);
    EXPECT_EQ(page.form.display_name, "Weekly sync voice");
    EXPECT_EQ(page.form.name, "weekly01");
    EXPECT_EQ(page.result, 2);
    page.provider_doubao = true;
    page.open = true;
    // The settings hold a Qwen receipt but none for Doubao, so the form comes back empty and the
    // result is 0.
    c->open_form(page);
    EXPECT_TRUE(page.open) << "Doubao voices are trained through the same form";
    EXPECT_TRUE(page.form.display_name.empty()) << "each service keeps its own form and receipts";
    EXPECT_EQ(page.result, 0);
}

// The preview follows the form's language while it is a sample the program chose; one the user
// wrote stays as written, also when it reads like a sample.
TEST(VoiceCreation, APreviewTheUserWroteStaysWhateverItSays) {
    Fixture f;
    auto c = f.controller();
    const struct {
        const char* what;
        std::string text;
        // Decides between rows whose text is alike: the first and the fourth have the same text
        // and language, yet only the first is translated, because its text was not typed.
        bool typed;
        bool english;
        std::string shown;
    } cases[] = {
        {"the Chinese sample in English", std::string(kChinesePreview), false, true, std::string(kEnglishPreview)},
        {"the English sample in Chinese", std::string(kEnglishPreview), false, false, std::string(kChinesePreview)},
        {"the user's words", "Good morning, team.", true, true, "Good morning, team."},
        {"the user's words that read as the Chinese sample", std::string(kChinesePreview), true, true,
         std::string(kChinesePreview)},
        {"the user's empty preview", "", true, false, ""},
    };
    for (const auto& k : cases) {
        VoiceCreationPage page = f.filled_page();
        page.provider_doubao = true;
        page.form.preview_text = k.text;
        page.form.preview_typed = k.typed;
        page.form.english = k.english;
        c->preview_new_voice(page);
        EXPECT_EQ(page.form.preview_text, k.shown) << k.what;
    }
}

TEST(VoiceCreation, WorkspaceIsNormalisedLikeEverywhereElse) {
    providers::ProviderKeys keys;
    keys.qwen_workspace_id = "https://team-demo.cn-beijing.maas.aliyuncs.com";
    Settings s;
    // The id is the first label of the host name, so the whole address and the bare "team-demo"
    // must give equal scopes. Otherwise one workspace would count as two.
    const auto from_address = current_qwen_scope(s, keys);
    keys.qwen_workspace_id = "team-demo";
    EXPECT_EQ(current_qwen_scope(s, keys), from_address);
    EXPECT_EQ(from_address.workspace_id, "team-demo");
    keys.qwen_workspace_id = "Odd Value";
    EXPECT_EQ(current_qwen_scope(s, keys).workspace_id, "Odd Value") << "kept when it cannot be read";
    // The region comes from the settings and not from the workspace value, so it changes even
    // while the id is unreadable.
    s.qwen_region = QwenRegion::Intl;
    EXPECT_EQ(current_qwen_scope(s, keys).region, QwenRegion::Intl);
}

}  // namespace creation_cases
}  // namespace vokari::voices
