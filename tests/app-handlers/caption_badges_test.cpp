// One meeting's captions badged the same live and in its record: the engine's rows go to the
// window as they do in a session and into the history as its caption writer puts them, and both
// views of the real window are read.
#include "handler_fixture.hpp"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "shell/caption_changes.hpp"
#include "vokari/archive/history.hpp"
#include "vokari/engine/chat.hpp"
#include "vokari/engine/companions.hpp"
#include "vokari/ui/history_controller.hpp"
#include "vokari/ui/session_phase.hpp"

namespace {

using namespace handler_test;
using providers::TranscriptStage;

// The badge each shown caption carries, by its original.
using Badges = std::map<QString, QString>;

// Walks the item tree depth first. inside turns true at the item named host and stays true for
// everything below it, so caption blocks elsewhere in the window are left out. The map is keyed by
// the original text: two blocks with the same original would count as one, with the later badge.
void collect(QQuickItem* item, const QString& host, bool inside, Badges& out) {
    const bool in_host = inside || item->objectName() == host;
    if (in_host && item->objectName() == QStringLiteral("CaptionBlock")) {
        out[item->property("original").toString()] = item->property("badge").toString();
    }
    for (QQuickItem* child : item->childItems()) collect(child, host, in_host, out);
}

class CaptionBadges : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        folder = temp_folder("badges");
        auto loaded = archive::ArchiveHistory::load(folder / "sessions");
        ASSERT_TRUE(loaded);
        ctx->history = archive::make_shared_history(std::move(loaded).value());
        actions::register_history_handlers(w(), history_ports());
        QQuickWindow* window = w().window();
        // The badges are read from items the window has really built, so it gets a fixed size and
        // must be exposed before a test looks for captions.
        window->resize(1280, 900);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        w().set_startup_state_loaded(true);
        w().set_signed_in(true);
        w().write_for_test("first_run_wizard_open", false);
    }
    void TearDown() override {
        // The test ends in Archive mode, so the session flag and the mode are put back before the
        // base class tears down.
        w().set_session_active(false);
        w().set_session_mode(ui::SessionMode::Meeting);
        w().window()->hide();
        HandlerTest::TearDown();
        std::filesystem::remove_all(folder);
    }
    // Work done in one round can post more, so events are processed five times with a pause of 10
    // ms. One call thus takes about 50 ms.
    void settle() const {
        w().settle_reactions();
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(10);
        }
    }
    // Checks the condition before the clock, so one that already holds returns at once. The
    // condition may also fill variables of the caller, which then keep what the last poll saw.
    // False means that 20 seconds went by.
    bool wait_until(const std::function<bool()>& done) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            settle();
        }
        return true;
    }
    Badges shown(const char* host) const {
        Badges out;
        collect(w().window()->contentItem(), QString::fromLatin1(host), false, out);
        return out;
    }

    std::filesystem::path folder;
};

// Each case: the languages of the meeting, and the badge of the user's own caption (the language
// it was translated into) and of the other side's (the language they spoke).
TEST_F(CaptionBadges, LiveAndRecordedCaptionsOfOneMeetingCarryTheSameBadges) {
    struct Case {
        const char* name;
        api::LanguageDirection setting;
        const char* own_badge;
        const char* their_badge;
    };
    // In the first two cases both sides get the same badge, as the user's target language is also
    // the one the others speak. The third tells the sides apart: the user's zh goes to de and is
    // badged DE, while the others' fr comes back as zh and is badged FR.
    const Case cases[] = {
        {"managed service, Chinese to English", api::LanguageDirection::zh_en(), "EN", "EN"},
        {"English to Chinese", api::LanguageDirection::en_zh(), "ZH", "ZH"},
        {"they speak French and hear German", *api::LanguageDirection::from_split("zh", "de", "fr", "zh"), "DE", "FR"},
    };
    std::uint64_t transcript_serial = 9100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name makes the originals differ from case to case, so captions left over from
        // an earlier case cannot pass for these.
        const QString own = QString::fromUtf8(c.name) + QStringLiteral(" · mine");
        const QString theirs = QString::fromUtf8(c.name) + QStringLiteral(" · theirs");
        std::string session_id;
        {
            // The guard ends with this block because say takes the history's lock again below.
            auto guard = archive::lock_history(*ctx->history);
            // The record is opened with zh and en in all three cases, so the DE and FR of the
            // third must reach it with the captions themselves.
            ASSERT_TRUE(archive::begin_meeting_session(*guard, "千问 Live · Vokari 服务", "中文 ⇄ English", "zh", "en"));
            session_id = *guard->open_session_id;
        }

        // The captions as the engine takes them: each reaches the window and the record.
        engine::chat::ChatTranscript transcript;
        w().set_session_mode(ui::SessionMode::Meeting);
        w().set_session_active(true);
        ui::show_session_phase(w(), ui::SessionPhase::Live);
        w().clear_live_captions();
        ++transcript_serial;
        // Takes the row changes once and feeds the same object to the record and to the window, so
        // a difference between the two badges must arise after this point. The inbox is applied
        // under the same lock, which puts the rows in the record before the next call.
        const auto say = [&](engine::Direction d, const QString& text, bool output) {
            engine::append_chat_caption(transcript, d, c.setting,
                                        engine::CaptionEvent{d, text.toStdString(), output, TranscriptStage::Final},
                                        "10:00:00");
            engine::chat::RowChanges changes = transcript.changes();
            archive::CaptionBatch batch{session_id, {}, changes.row_count, {}, false};
            for (const auto& change : changes.rows) batch.changes.push_back(engine::chat::archive_change(change));
            auto guard = archive::lock_history(*ctx->history);
            guard->caption_inbox->put(std::move(batch));
            guard->apply_caption_inbox();
            w().apply_caption_changes(window_caption_changes(changes, transcript_serial));
        };
        // The last argument tells a translation from an original. Four calls therefore make two
        // captions, the number both waits look for.
        say(engine::kSpeak, own, false);
        say(engine::kSpeak, QStringLiteral("the translation of mine"), true);
        say(engine::kListen, theirs, false);
        say(engine::kListen, QStringLiteral("the translation of theirs"), true);

        Badges live;
        ASSERT_TRUE(wait_until([&] {
            live = shown("CaptionStream");
            return live.size() == 2;
        })) << live.size() << " live captions";
        // Indexing the map adds an empty badge for a missing original, so a wrong original fails
        // here and again in the comparison with the record.
        EXPECT_EQ(live[own], QString::fromLatin1(c.own_badge));
        EXPECT_EQ(live[theirs], QString::fromLatin1(c.their_badge));

        {
            // The lock is let go at the end of this block, before the controller searches and
            // opens the record.
            auto guard = archive::lock_history(*ctx->history);
            ASSERT_TRUE(guard->close_open_session());
        }
        w().set_session_active(false);
        // The history lists the closed record as a search of it does.
        w().history_controller().search(QString());
        // The search result may arrive later, so the record is opened only after its id is listed.
        ASSERT_TRUE(wait_until([&] {
            const auto& rows = w().history_controller().shown_sessions();
            return std::any_of(rows.begin(), rows.end(), [&](const ui::SessionListRow& r) { return r.id.toStdString() == session_id; });
        }));
        w().set_session_mode(ui::SessionMode::Archive);
        w().history_controller().open_session(QString::fromStdString(session_id));
        Badges recorded;
        ASSERT_TRUE(wait_until([&] {
            recorded = shown("ArchiveCaptionEntry");
            return recorded.size() == 2;
        })) << recorded.size() << " recorded captions";
        // Comparing the maps checks the originals as well as the badges.
        EXPECT_EQ(recorded, live) << "the record badges its captions as the live view did";
        w().history_controller().close_session();
    }
}

}  // namespace
