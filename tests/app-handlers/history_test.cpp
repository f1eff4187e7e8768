// The session-history handlers on a fixture folder of archived meetings.
#include "handler_fixture.hpp"

#include <chrono>
#include <ctime>
#include <fstream>
#include <future>
#include <thread>

#include "history/archive_keeper.hpp"
#include "history/history_handlers.hpp"
#include "vokari/archive/history.hpp"
#include "vokari/archive/rows.hpp"
#include "vokari/runtime_text/runtime_text.hpp"
#include "vokari/ui/history_controller.hpp"

#include <QAbstractItemModel>
#include <QTimer>

namespace {

using namespace handler_test;

const char* const kTopics[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf"};

class History : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        folder = temp_folder("history");
        auto loaded = archive::ArchiveHistory::load(folder / "sessions");
        ASSERT_TRUE(loaded);
        auto h = std::move(loaded).value();
        for (int i = 0; i < 7; ++i) {
            const bool from_english = i == 0;
            ASSERT_TRUE(archive::begin_meeting_session(h, "Doubao AST 2.0 · 个人 API",
                                                       from_english ? "English ⇄ 中文" : "中文 ⇄ English",
                                                       from_english ? "en" : "zh", from_english ? "zh" : "en"));
            h.find(*h.open_session_id)->captions.push_back({true, std::string(kTopics[i]) + " topic", "译文", 0});
            ids.push_back(*h.open_session_id);
            ASSERT_TRUE(h.close_open_session());
        }
        ctx->history = archive::make_shared_history(std::move(h));
        downloads_dir = folder / "Downloads";
        w().history_controller().set_search_text(QString());
        w().history_controller().close_session();
        w().history_controller().show_sessions({});
        actions::register_history_handlers(w(), history_ports());
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    static std::vector<std::string> ids_of(const std::vector<ui::SessionListRow>& rows) {
        std::vector<std::string> out;
        for (const auto& row : rows) out.push_back(row.id.toStdString());
        return out;
    }
    static std::vector<std::string> session_ids() { return ids_of(w().history_controller().shown_sessions()); }
    static std::vector<std::string> recent_ids() { return ids_of(w().history_controller().shown_recent_sessions()); }
    static const std::vector<ui::ArchiveCaptionRow>& caption_rows() { return w().history_controller().shown_captions(); }
    // A closed record of a start that failed before any caption, with the bill it left; its id.
    std::string record_failed_start(const archive::ArchivedBill& bill) {
        auto guard = archive::lock_history(*ctx->history);
        EXPECT_TRUE(archive::begin_meeting_session(*guard, "x", "中文 ⇄ English", "zh", "en"));
        const std::string id = guard->open_session_id.value_or("");
        if (archive::Session* open = guard->find(id)) open->bills.push_back(bill);
        EXPECT_TRUE(guard->close_open_session());
        return id;
    }
    bool wait_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Lets whatever the workers posted reach the window.
    static void settle() {
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::filesystem::path folder;
    std::vector<std::string> ids;  // oldest first
};

TEST_F(History, ListsShowFiveRecentRowsAndTheMatchingOnes) {
    EXPECT_EQ(session_ids().size(), 7u) << "filled when the handlers were registered";
    w().history_controller().search(QStringLiteral("  CHARLIE "));
    EXPECT_EQ(recent_ids().size(), 5u);
    EXPECT_EQ(recent_ids().front(), ids.back()) << "newest first";
    // The search rows come from a worker once the typing pauses.
    EXPECT_TRUE(wait_until([&] { return session_ids() == std::vector<std::string>{ids[2]}; }));
    w().history_controller().search(QString());
    EXPECT_TRUE(wait_until([&] { return session_ids().size() == 7u; }));
}

// The window's thread never waits for the history: the search runs on a worker, and of the
// texts typed meanwhile only the newest is searched and shown.
TEST_F(History, ASearchWaitsOffTheWindowAndShowsTheNewestText) {
    {
        auto held = archive::lock_history(*ctx->history);
        w().history_controller().search(QStringLiteral("charlie"));
        w().history_controller().search(QStringLiteral("delta"));
        EXPECT_EQ(session_ids().size(), 7u) << "the keystrokes returned with the history held";
    }
    EXPECT_TRUE(wait_until([&] { return session_ids() == std::vector<std::string>{ids[3]}; }));
    settle();
    EXPECT_EQ(session_ids(), std::vector<std::string>{ids[3]}) << "no older text's rows come after";
}

// Rows a search built before the history changed are not shown over the lists the change filled.
TEST_F(History, ASearchsRowsOvertakenByAChangeOfTheHistoryAreDropped) {
    {
        auto held = archive::lock_history(*ctx->history);
        w().history_controller().search(QStringLiteral("charlie"));
    }
    // The worker builds its rows meanwhile; the window has not taken them yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    w().history_controller().delete_session(QString::fromStdString(ids[2]));
    EXPECT_EQ(session_ids().size(), 6u) << "the deleted row left the list at once";
    // The delete's own search, on the worker, leaves nothing for the text.
    EXPECT_TRUE(wait_until([&] { return session_ids().empty(); }));
    settle();
    EXPECT_TRUE(session_ids().empty()) << "the search's older rows stay unshown";
}

// While a search text is typed, a refresh of the lists (a session begun or ended, a delete, a
// change of language) leaves the search to the worker: the window shows what needs no search at
// once and the matching rows when they come; rows overtaken by a later filling are dropped.
TEST_F(History, ARefreshDuringATypedSearchIsAnsweredByTheWorker) {
    w().history_controller().search(QStringLiteral("charlie"));
    ASSERT_TRUE(wait_until([&] { return session_ids() == std::vector<std::string>{ids[2]}; }));
    const auto then = std::make_shared<bool>(false);
    {
        auto guard = archive::lock_history(*ctx->history);
        guard->find(ids[4])->captions.push_back({true, "charlie again", "译文", 0});
        actions::refresh_archive_list(w(), *guard, [then](const ui::MainWindow&) { *then = true; });
        EXPECT_EQ(session_ids(), std::vector<std::string>{ids[2]}) << "the window did not search the history";
        EXPECT_EQ(recent_ids().size(), 5u) << "the newest sessions need no search";
        EXPECT_FALSE(*then) << "what waits for the rows waits for the worker's";
    }
    EXPECT_TRUE(wait_until([&] { return session_ids() == (std::vector<std::string>{ids[4], ids[2]}); }));
    EXPECT_TRUE(*then) << "and runs once they are shown";

    // A refresh's rows, built while the window was busy, come after the text was cleared and the
    // whole list shown: they stay unshown.
    {
        auto guard = archive::lock_history(*ctx->history);
        guard->find(ids[5])->captions.push_back({true, "charlie once more", "译文", 0});
        actions::refresh_archive_list(w(), *guard);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    w().history_controller().set_search_text(QString());
    {
        auto guard = archive::lock_history(*ctx->history);
        actions::refresh_archive_list(w(), *guard);
    }
    EXPECT_EQ(session_ids().size(), 7u) << "without a search text the window fills the list itself";
    settle();
    EXPECT_EQ(session_ids().size(), 7u) << "the worker's older rows stay unshown";
}

TEST_F(History, OpeningASessionFillsTheDetailView) {
    w().history_controller().open_session(QString::fromStdString(ids[0]));
    EXPECT_EQ(text(w().history_controller().open_session_id()), ids[0]);
    EXPECT_TRUE(w().history_controller().open_pair_en_zh()) << "its direction begins with English";
    EXPECT_FALSE(text(w().history_controller().open_title()).empty());
    ASSERT_TRUE(wait_until([&] { return caption_rows().size() == 1; })) << "the captions come from a worker";
    EXPECT_EQ(caption_rows()[0].original, QStringLiteral("alpha topic"));

    w().history_controller().open_session(QString::fromStdString(ids[1]));
    EXPECT_FALSE(w().history_controller().open_pair_en_zh());
    w().history_controller().open_session(QStringLiteral("no-such-id"));
    EXPECT_EQ(text(w().history_controller().open_session_id()), ids[1]) << "an unknown id changes nothing";
}

// Whose captions are English follows the record's codes: the direction's words are only the
// names the languages were shown in, and renaming them must not turn the captions around.
TEST_F(History, TheOwnCaptionsLanguageComesFromTheRecordsCodes) {
    struct Case {
        const char* what;
        vokari::api::SessionMode mode;
        const char* direction;
        const char* source;
        const char* target;
        bool english;
    };
    const Case cases[] = {
        {"English spoken, named in Chinese", vokari::api::SessionMode::Meeting, "英语 ⇄ 中文", "en", "zh", true},
        {"Chinese spoken, its name begins with English", vokari::api::SessionMode::Meeting, "English-ish ⇄ 中文", "zh", "en",
         false},
        {"English spoken to another language", vokari::api::SessionMode::Meeting, "English ⇄ 日本語", "en", "ja", true},
        {"a venue's direction is its codes", vokari::api::SessionMode::Venue, "en → zh", "en", "zh", false},
        {"an old record without codes, in the settings' code", vokari::api::SessionMode::Meeting, "en-zh", "", "", true},
        {"an old record without codes, in English words", vokari::api::SessionMode::Meeting, "English → Chinese", "", "",
         true},
        {"an old record without codes, Chinese first", vokari::api::SessionMode::Meeting, "zh-en", "", "", false},
    };
    for (const Case& c : cases) {
        std::string id;
        {
            auto guard = archive::lock_history(*ctx->history);
            ASSERT_TRUE(archive::begin_session(*guard, "x", c.direction, c.mode, c.source, c.target, std::nullopt));
            id = guard->open_session_id.value_or("");
            ASSERT_TRUE(guard->close_open_session());
        }
        w().history_controller().open_session(QString::fromStdString(id));
        ASSERT_EQ(text(w().history_controller().open_session_id()), id) << c.what;
        EXPECT_EQ(w().history_controller().open_pair_en_zh(), c.english) << c.what;
    }
}

// Each window keeps its own connections: another window's history registered later leaves this
// window's actions reaching it.
TEST_F(History, AnotherWindowsRegistrationLeavesThisWindowsActions) {
    auto created = ui::MainWindow::create();
    ASSERT_TRUE(created) << created.error().message;
    const ui::MainWindow other = std::move(created).value();
    actions::register_history_handlers(other, history_ports());
    w().history_controller().open_session(QString::fromStdString(ids[0]));
    EXPECT_EQ(text(w().history_controller().open_session_id()), ids[0]);
    EXPECT_TRUE(text(other.history_controller().open_session_id()).empty());
}

// The other side's caption carries the language it was spoken in, badged as the live view does; a
// start that failed before any caption says why, in the interface language.
TEST_F(History, TheDetailBadgesTheSpokenLanguageAndSaysWhyAStartFailed) {
    archive::ArchivedBill bill;
    bill.id = "b1";
    bill.direction = "speak";
    bill.error = "PROVIDER_KEY_REJECTED: HTTP error: 401 Unauthorized";  // as the engine stored it before its code
    const std::string failed_id = record_failed_start(bill);
    {
        auto guard = archive::lock_history(*ctx->history);
        ASSERT_TRUE(archive::begin_meeting_session(*guard, "x", "中文 ⇄ English", "zh", "en"));
        guard->find(*guard->open_session_id)->captions.push_back({false, "Good morning", "早上好", 0});
        ids.push_back(*guard->open_session_id);
        ASSERT_TRUE(guard->close_open_session());
    }
    w().set_english_ui(true);
    w().history_controller().open_session(QString::fromStdString(ids.back()));
    ASSERT_TRUE(wait_until([&] { return caption_rows().size() == 1; })) << "the captions come from a worker";
    const auto& captions = caption_rows();
    ASSERT_EQ(captions.size(), 1);
    EXPECT_EQ(captions[0].source_language, QStringLiteral("EN")) << "Them spoke English";
    EXPECT_EQ(captions[0].target_language, QStringLiteral("ZH"));

    w().history_controller().open_session(QString::fromStdString(failed_id));
    EXPECT_TRUE(text(w().history_controller().open_time_text())
                    .ends_with(" · Did not start: The service refused the API key. Check your service and key."))
        << text(w().history_controller().open_time_text());
    w().set_english_ui(false);
    w().history_controller().open_session(QString::fromStdString(failed_id));
    EXPECT_TRUE(text(w().history_controller().open_time_text()).ends_with(" · 未能开始：API Key 被服务拒绝，请检查服务与密钥"))
        << text(w().history_controller().open_time_text());
}

// A failed start's record keeps the failure's code beside its text and is told by the code; a
// record written before codes were kept is read from its text and says the same. The engine's
// notes on how a usage report ended are no failure.
TEST_F(History, AFailedStartIsToldByItsStoredCodeAndAnOlderRecordByItsText) {
    struct Case {
        const char* text;
        ErrorCode code;
        const char* detail;
        const char* zh;  // after " · ", nothing: no failure is told
        const char* en;
        archive::UsageNote note = archive::UsageNote::None;
    };
    using N = archive::UsageNote;
    const Case cases[] = {
        {"PROVIDER_KEY_REJECTED: HTTP error: 401 Unauthorized", ErrorCode::ProviderKeyRejected,
         "HTTP error: 401 Unauthorized", "未能开始：API Key 被服务拒绝，请检查服务与密钥",
         "Did not start: The service refused the API key. Check your service and key."},
        {"PROVIDER_KEY_REJECTED: HTTP error: 401 Unauthorized", ErrorCode::None, "",
         "未能开始：API Key 被服务拒绝，请检查服务与密钥",
         "Did not start: The service refused the API key. Check your service and key."},
        {"MICROPHONE_UNAVAILABLE: 设备未连接 · Old Mic", ErrorCode::MicrophoneUnavailable, "设备未连接 · Old Mic",
         "未能开始：所选麦克风不可用：设备未连接 · Old Mic", "Did not start: Selected microphone unavailable: Device disconnected · Old Mic"},
        {"MICROPHONE_UNAVAILABLE: 设备未连接 · Old Mic", ErrorCode::None, "",
         "未能开始：所选麦克风不可用：设备未连接 · Old Mic", "Did not start: Selected microphone unavailable: Device disconnected · Old Mic"},
        // The stored code decides, whatever the text beside it says.
        {"HTTP error: 402", ErrorCode::InsufficientBalance, "HTTP error: 402", "未能开始：余额不足，请充值后重试",
         "Did not start: Insufficient balance. Recharge and try again."},
        {"usage_confirmation_timeout", ErrorCode::None, "", nullptr, nullptr, N::ConfirmationTimeout},
        {"usage_unavailable", ErrorCode::None, "", nullptr, nullptr, N::Unavailable},
        {"usage_snapshot_regressed", ErrorCode::None, "", nullptr, nullptr, N::SnapshotRegressed},
        {"session_interrupted", ErrorCode::None, "", nullptr, nullptr, N::SessionInterrupted},
        {"usage_stream_closed", ErrorCode::None, "", nullptr, nullptr, N::StreamClosed},
        // a later program's note is no failure either, whatever its words
        {"usage_report_rerouted", ErrorCode::None, "", nullptr, nullptr, N::Other},
        // the note decides, not the words: an uncoded failure that happens to say a note's name
        {"usage_unavailable", ErrorCode::None, "", "未能开始：网络不佳或连接暂时异常，请重试",
         "Did not start: Network conditions are poor or the connection was interrupted. Please try again."},
    };
    for (const auto& c : cases) {
        archive::ArchivedBill bill;
        bill.id = "b1";
        bill.direction = "speak";
        bill.error = c.text;
        bill.error_code = c.code;
        bill.error_detail = c.detail;
        bill.usage_note = c.note;
        const std::string id = record_failed_start(bill);
        for (const bool english : {false, true}) {
            w().set_english_ui(english);
            w().history_controller().open_session(QString::fromStdString(id));
            const std::string shown = text(w().history_controller().open_time_text());
            const char* why = english ? c.en : c.zh;
            if (why) {
                EXPECT_TRUE(shown.ends_with(std::string(" · ") + why)) << c.text << " " << int(c.code) << ": " << shown;
            } else {
                EXPECT_EQ(shown.find(english ? "Did not start" : "未能开始"), std::string::npos) << shown;
            }
        }
    }
    w().set_english_ui(false);
}

TEST_F(History, ALongRecordOpensWhileTheWindowGoesOnAndShowsABoundedPart) {
    // One caption of 8 MB and more captions than the view shows.
    std::string long_id;
    {
        auto guard = archive::lock_history(*ctx->history);
        ASSERT_TRUE(archive::begin_meeting_session(*guard, "Doubao AST 2.0 · 个人 API", "中文 ⇄ English", "zh", "en"));
        long_id = *guard->open_session_id;
        auto& captions = guard->find(long_id)->captions;
        captions.push_back({true, std::string(8u << 20, 'x'), "译文", 0});
        for (int i = 0; i < 2500; ++i) captions.push_back({false, "line " + std::to_string(i), "行", 10});
        ASSERT_TRUE(guard->close_open_session());
    }
    w().history_controller().open_session(QString::fromStdString(long_id));
    EXPECT_EQ(text(w().history_controller().open_session_id()), long_id) << "the heading is shown at once";
    EXPECT_TRUE(caption_rows().empty()) << "the rows are not built on the window's thread";
    // The window's thread takes other work while the record is read.
    bool ran = false;
    ASSERT_TRUE(ui::post_to_ui([&] { ran = true; }));
    ASSERT_TRUE(wait_until([&] { return ran; }));
    ASSERT_TRUE(wait_until([&] { return !caption_rows().empty(); }));
    const auto& rows = caption_rows();
    EXPECT_EQ(rows.size(), 2000u);
    const QString first = rows[0].original;
    EXPECT_EQ(first.size(), 4001);
    EXPECT_TRUE(first.endsWith(QStringLiteral("…")));
    EXPECT_EQ(text(w().history_controller().status_text()), "这条记录很长，只显示前 2000 条字幕；导出可得到全部内容");

    // The long record's note goes with it: the next record opened never shows it, not even
    // while that record's rows are still being built.
    w().history_controller().open_session(QString::fromStdString(ids[1]));
    EXPECT_EQ(text(w().history_controller().status_text()), "");
    ASSERT_TRUE(wait_until([&] { return caption_rows().size() == 1; }));
    EXPECT_EQ(text(w().history_controller().status_text()), "");

    // Rows of a record opened before another one never replace the newer one's.
    w().history_controller().open_session(QString::fromStdString(long_id));
    w().history_controller().open_session(QString::fromStdString(ids[0]));
    ASSERT_TRUE(wait_until([&] { return caption_rows().size() == 1; }));
    EXPECT_EQ(text(w().history_controller().status_text()), "");
}

TEST_F(History, DeleteClosesTheDetailViewKeepsTheSearchAndClearsItsStatusLater) {
    w().history_controller().open_session(QString::fromStdString(ids[6]));
    w().history_controller().set_search_text(QStringLiteral("topic"));
    w().history_controller().delete_session(QString::fromStdString(ids[3]));
    EXPECT_EQ(text(w().history_controller().open_session_id()), "");
    EXPECT_TRUE(w().history_controller().shown_captions().empty());
    EXPECT_EQ(session_ids().size(), 6u);
    EXPECT_EQ(text(w().history_controller().search_text()), "topic");
    EXPECT_FALSE(std::filesystem::exists(folder / "sessions" / (ids[3] + ".json")));
    EXPECT_EQ(text(w().history_controller().status_text()), "已删除这条记录");
    EXPECT_TRUE(wait_until([&] { return w().history_controller().status_text().isEmpty(); }));
}

TEST_F(History, FailedDeletesNameTheirReason) {
    w().set_english_ui(true);
    w().history_controller().delete_session(QStringLiteral("no-such-id"));
    EXPECT_EQ(text(w().history_controller().status_text()), "Delete failed: The session does not exist");
    {
        auto guard = archive::lock_history(*ctx->history);
        ASSERT_TRUE(archive::begin_meeting_session(*guard, "x", "中文 ⇄ English", "zh", "en"));
    }
    w().set_english_ui(false);
    const auto open_id = *archive::lock_history(*ctx->history)->open_session_id;
    w().history_controller().delete_session(QString::fromStdString(open_id));
    EXPECT_EQ(text(w().history_controller().status_text()), "删除失败：不能删除进行中的会话");
    w().set_english_ui(true);
    w().history_controller().delete_session(QString::fromStdString(open_id));
    EXPECT_EQ(text(w().history_controller().status_text()), "Delete failed: A session in progress can't be deleted");

    // The line follows a switch of the interface language both ways, in the same words.
    w().set_english_ui(false);
    EXPECT_EQ(text(w().history_controller().status_text()), "删除失败：不能删除进行中的会话");
    w().set_english_ui(true);
    EXPECT_EQ(text(w().history_controller().status_text()), "Delete failed: A session in progress can't be deleted");
}

TEST_F(History, ExportWritesTheSubRipFileIntoDownloads) {
    w().history_controller().export_session(QString::fromStdString(ids[1]));
    const auto path = folder / "Downloads" / ("Vokari-" + ids[1] + ".srt");
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(text(w().history_controller().status_text()), "已导出到 " + path.string());
    w().set_english_ui(true);
    w().history_controller().export_session(QStringLiteral("no-such-id"));
    EXPECT_EQ(text(w().history_controller().status_text()), "Export failed: The session does not exist");
    // A failure goes after its moment, as the success does.
    EXPECT_TRUE(pump_until([this] { return text(w().history_controller().status_text()).empty(); }));
}

TEST_F(History, FinishKeepsAVenueRecordOpenButReleasesTheInputs) {
    {
        auto guard = archive::lock_history(*ctx->history);
        ASSERT_TRUE(archive::begin_venue_session(*guard, "Doubao AST 2.0", "zh", "en"));
    }
    ctx->speak_restart = {true, 1};
    w().history_controller().finish_open_session();
    EXPECT_FALSE(ctx->speak_restart.pending);
    EXPECT_EQ(workers.microphone, (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_TRUE(archive::lock_history(*ctx->history)->open_session());

    {
        auto guard = archive::lock_history(*ctx->history);
        ASSERT_TRUE(archive::begin_meeting_session(*guard, "x", "中文 ⇄ English", "zh", "en"));
    }
    w().history_controller().finish_open_session();
    EXPECT_FALSE(archive::lock_history(*ctx->history)->open_session());
}

// A running session's rows count its minutes up to now as the clock turns them, each list telling
// that row alone as changed; with no session running the minutes are not followed.
TEST_F(History, ARunningSessionsRowsFollowTheClockAloneAndStopWithIt) {
    // Local noon two days on: no midnight falls between the steps, and the session is the newest.
    std::time_t later = std::time(nullptr) + 2 * 86400;
    std::tm local{};
    localtime_r(&later, &local);
    local.tm_hour = 12;
    local.tm_min = local.tm_sec = 0;
    local.tm_isdst = -1;
    const archive::Timestamp start{static_cast<std::int64_t>(std::mktime(&local)), 0};
    auto now = std::make_shared<archive::Timestamp>(start);
    std::string running;
    {
        auto guard = archive::lock_history(*ctx->history);
        guard->clock.utc_now = [now] { return *now; };
        ASSERT_TRUE(archive::begin_meeting_session(*guard, "Doubao AST 2.0 · 个人 API", "中文 ⇄ English", "zh", "en"));
        running = *guard->open_session_id;
        guard->find(running)->captions.push_back({true, "hotel topic", "译文", 0});
    }
    ui::HistoryController& history = w().history_controller();
    std::vector<QString> changed;  // the ids of the rows the lists told as changed
    QObject listening;             // the connections go with the test
    for (const char* list : {"sessions", "recent_sessions"}) {
        auto* model = qobject_cast<QAbstractItemModel*>(history.property(list).value<QObject*>());
        ASSERT_NE(model, nullptr) << list;
        QObject::connect(model, &QAbstractItemModel::dataChanged, &listening,
                         [model, &changed](const QModelIndex& first, const QModelIndex& last) {
                             for (int r = first.row(); r <= last.row(); ++r)
                                 changed.push_back(model->index(r, 0).data(Qt::UserRole + 2).toString());
                         });
        QObject::connect(model, &QAbstractItemModel::modelReset, &listening, [&changed] { changed.push_back("reset"); });
    }
    const auto detail_of = [&](const std::vector<ui::SessionListRow>& rows) {
        for (const auto& row : rows) {
            if (row.id.toStdString() == running) return text(row.detail);
        }
        return std::string("not listed");
    };
    struct Case {
        bool english;
        const char* one;
        const char* three;
    };
    for (const Case c : {Case{true, " 1 min ", " 3 min "}, Case{false, " 1 分钟 ", " 3 分钟 "}}) {
        SCOPED_TRACE(c.english);
        w().set_english_ui(c.english);
        *now = start;
        now->unix_seconds += 70;
        {
            auto guard = archive::lock_history(*ctx->history);
            actions::refresh_archive_list(w(), *guard);
        }
        EXPECT_TRUE(actions::following_running_minutes(w())) << "a running session's minutes are followed";
        EXPECT_NE(detail_of(history.shown_sessions()).find(c.one), std::string::npos) << detail_of(history.shown_sessions());
        history.open_session(QString::fromStdString(running));
        changed.clear();

        now->unix_seconds += 120;
        {
            auto guard = archive::lock_history(*ctx->history);
            actions::show_running_minutes(w(), *guard);
        }
        EXPECT_NE(detail_of(history.shown_sessions()).find(c.three), std::string::npos) << detail_of(history.shown_sessions());
        EXPECT_NE(detail_of(history.shown_recent_sessions()).find(c.three), std::string::npos);
        EXPECT_NE(text(history.open_time_text()).find(c.three), std::string::npos) << "the open record's line too";
        EXPECT_EQ(changed, (std::vector<QString>{QString::fromStdString(running), QString::fromStdString(running)}))
            << "one row in each list, no other";
        EXPECT_EQ(history.shown_sessions().size(), 8u);
        EXPECT_EQ(ids_of(history.shown_sessions()).front(), running) << "the order stays";
    }

    history.finish_open_session();
    EXPECT_FALSE(actions::following_running_minutes(w())) << "no session runs: nothing is followed";
}

TEST_F(History, WithoutAHistoryNothingHappens) {
    ctx->history.reset();
    w().history_controller().show_status(QStringLiteral("kept"));
    w().history_controller().delete_session(QString::fromStdString(ids[0]));
    w().history_controller().export_session(QString::fromStdString(ids[0]));
    EXPECT_EQ(text(w().history_controller().status_text()), "kept");
}

// Each of the four texts of a usage record reaches the window under its own name.
TEST_F(History, UsageRecordsReachTheWindowTextByText) {
    auto guard = archive::lock_history(*ctx->history);
    archive::Session& session = *guard->find(ids.back());
    archive::ArchivedBill bill;
    bill.direction = "listen";
    bill.model = "qwen3-livetranslate-flash";
    bill.connected_ms = 90'000;
    bill.finalized = true;
    bill.personal_api = true;
    bill.tokens = archive::TokenUsage{};
    bill.tokens->total_tokens = 1834;
    session.bills.push_back(bill);
    actions::refresh_archive_list(w(), *guard, "");
    const auto expected = archive::usage_rows(guard->sessions, false);
    ASSERT_EQ(expected.size(), 1u);
    const auto& shown = w().history_controller().shown_usage();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].id.toStdString(), expected[0].id);
    EXPECT_EQ(shown[0].total_text.toStdString(), expected[0].total_text);
    EXPECT_EQ(shown[0].detail_text.toStdString(), expected[0].detail_text);
    EXPECT_EQ(shown[0].time_text.toStdString(), expected[0].time_text);
    EXPECT_EQ(shown[0].summary_text.toStdString(), expected[0].summary_text);
    EXPECT_EQ(expected[0].total_text, "1834 Token");
}

namespace fs = std::filesystem;

// Session records through a data folder that cannot be written for a while: a history whose
// folder could not be made at start, and records whose writes failed, are written once the folder
// takes them, and the session line says so meanwhile.
class ArchiveKeeperTest : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        folder = temp_folder("keeper") / "sessions";
    }
    void TearDown() override {
        ui::forget_notices(w());
        fs::remove_all(folder.parent_path());
        HandlerTest::TearDown();
    }
    std::string line() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return text(prop("session_error_text"));
    }
    // A folder where the session's temporary goes makes every write of it fail.
    void block(const std::string& id) { fs::create_directories(folder / (id + ".json.tmp") / "x"); }
    void unblock(const std::string& id) { fs::remove_all(folder / (id + ".json.tmp")); }
    std::string file_of(const std::string& id) {
        std::ifstream in(folder / (id + ".json"));
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // The folder's history with a meeting session begun, and the session's id.
    std::pair<archive::SharedHistory, std::string> history_with_session() {
        auto loaded = archive::ArchiveHistory::load(folder);
        EXPECT_TRUE(loaded);
        auto history = archive::make_shared_history(loaded ? std::move(loaded).value() : archive::ArchiveHistory{});
        auto h = archive::lock_history(*history);
        EXPECT_TRUE(archive::begin_meeting_session(*h, "p", "d", "zh", "en"));
        return {history, h->open_session_id.value_or("")};
    }

    // The end of the session cannot be written: its file stays "running".
    void refuse_end(const archive::SharedHistory& history, const std::string& id) {
        auto h = archive::lock_history(*history);
        block(id);
        ASSERT_FALSE(h->close_open_session());
    }

    fs::path folder;
};

TEST_F(ArchiveKeeperTest, ARecordTheDiskRefusedIsSaidAndWrittenOnceItCanBe) {
    const auto [history, id] = history_with_session();
    wiring::ArchiveKeeper keeper({w().as_weak(), history, folder, {}, std::chrono::hours(1)});
    refuse_end(history, id);
    keeper.look();
    const std::string said = line();
    EXPECT_TRUE(said.starts_with("会话记录暂时无法保存：")) << said;
    EXPECT_TRUE(said.ends_with("。可以写入后自动补存")) << said;
    EXPECT_TRUE(runtime_text::translate_runtime_text(said, true).starts_with("The session record cannot be saved right now: "))
        << runtime_text::translate_runtime_text(said, true);
    EXPECT_NE(file_of(id).find("\"ended_at\": null"), std::string::npos);
    // Still refused: said again, it waits behind newer words.
    w().set_session_error_text(QStringLiteral("连接中断"));
    keeper.look();
    EXPECT_EQ(line(), "连接中断");

    unblock(id);
    keeper.look();
    w().set_session_error_text(QString());
    EXPECT_EQ(line(), "") << "the condition ended with the write";
    EXPECT_EQ(text(w().history_controller().status_text()), "会话记录已恢复保存");
    EXPECT_EQ(file_of(id).find("\"ended_at\": null"), std::string::npos) << "the record is finished";
    auto h = archive::lock_history(*history);
    EXPECT_FALSE(h->open_session_id);
    EXPECT_FALSE(h->unsaved);
}

// A search of a long history holds it on a worker for longer than a frame: a look meanwhile leaves
// the record to the next look rather than hold the window's thread, and the next one writes it.
TEST_F(ArchiveKeeperTest, ALookWhileAWorkerHoldsTheHistoryLeavesTheRecordToTheNextLook) {
    const auto [history, id] = history_with_session();
    wiring::ArchiveKeeper keeper({w().as_weak(), history, folder, {}, std::chrono::hours(1)});
    refuse_end(history, id);
    unblock(id);
    std::promise<void> held, done;
    std::thread searcher([&, history = history] {
        auto h = archive::lock_history(*history);
        held.set_value();
        done.get_future().wait();
    });
    held.get_future().wait();
    keeper.look();
    EXPECT_NE(file_of(id).find("\"ended_at\": null"), std::string::npos) << "written while another held the history";
    done.set_value();
    searcher.join();

    keeper.look();
    EXPECT_EQ(file_of(id).find("\"ended_at\": null"), std::string::npos) << "the record is finished";
    EXPECT_FALSE(archive::lock_history(*history)->unsaved);
}

// No caption writer thread could start: the engine's captions still reach the running session at
// the keeper's next look, not only at its close.
TEST_F(ArchiveKeeperTest, WithoutACaptionWriterTheLookBringsTheEnginesCaptionsIn) {
    const auto [history, id] = history_with_session();
    wiring::ArchiveKeeper keeper({w().as_weak(), history, folder, {}, std::chrono::hours(1)});
    int listed = 0;
    archive::CaptionBatch batch{id, {{0, {"你好", "hello", true, {}}}}, 1, [&listed] { ++listed; }, false};
    archive::lock_history(*history)->caption_inbox->put(std::move(batch));
    keeper.look();
    EXPECT_EQ(listed, 1);
    auto h = archive::lock_history(*history);
    ASSERT_EQ(h->open_session()->captions.size(), 1u);
    EXPECT_EQ(h->open_session()->captions[0].translation, "hello");
}

TEST_F(ArchiveKeeperTest, AHistoryWhoseFolderCouldNotBeMadeKeepsItsRecordsAndReadsTheFolderOnceItCan) {
    // A file where the data folder should be: nothing can be made under it.
    fs::create_directories(folder.parent_path());
    fs::remove_all(folder.parent_path());
    { std::ofstream(folder.parent_path()) << "x"; }
    ASSERT_FALSE(archive::ArchiveHistory::open_empty(folder));
    archive::ArchiveHistory waiting;
    waiting.folder = folder;
    auto history = archive::make_shared_history(std::move(waiting));
    wiring::ArchiveKeeper keeper({w().as_weak(), history, folder, "Not a directory (os error 20)", std::chrono::hours(1)});
    std::string id;
    {
        auto h = archive::lock_history(*history);
        EXPECT_FALSE(archive::begin_meeting_session(*h, "p", "d", "zh", "en"));
        id = *h->open_session_id;
    }
    keeper.look();
    EXPECT_EQ(line(), "会话记录已暂停：数据文件夹无法写入（Not a directory (os error 20)）。可以写入后自动恢复");
    EXPECT_EQ(runtime_text::translate_runtime_text(line(), true),
              "Session records are paused: the data folder cannot be written (Not a directory (os error 20)). They "
              "resume once it can be written.");

    // The read that look started ends first: if it ran once the folder could be made, it would make
    // the folder itself and find it empty.
    ASSERT_TRUE(pump_until([&] { return !keeper.reading_folder(); }));

    // The folder can be made again, with a record of an earlier run in it.
    fs::remove(folder.parent_path());
    fs::create_directories(folder);
    archive::Session earlier;
    earlier.id = "20250301T081502.123Z-0123456789abcdef0123456789abcdef";
    earlier.started_at = archive::Timestamp::now();
    // Written whole and moved in, as a run writes its records: the keeper may read the folder as
    // soon as it exists, and a half-written file there would read as damaged.
    { std::ofstream(folder.parent_path() / "earlier.json") << earlier.to_json(); }
    fs::rename(folder.parent_path() / "earlier.json", folder / (earlier.id + ".json"));
    ASSERT_TRUE(pump_until([&] {
        keeper.look();
        auto h = archive::lock_history(*history);
        return h->find(earlier.id) != nullptr && !h->unsaved;
    }));
    EXPECT_FALSE(file_of(id).empty()) << "the record begun meanwhile is written";
    EXPECT_EQ(line(), "");
    EXPECT_TRUE(ui::held_notices(w()).empty());
}

}  // namespace
