// The engine's session results as the window receives them: captions with their times and title,
// a total failure shown once per pair of generations with the history list refreshed, and a
// stored bill refreshing that list too.
// First: the engine's Asio headers, before Qt's keyword macros.
#include "startup/window_engine_ui.hpp"
#include "vokari/archive/shared_history.hpp"
#include "vokari/engine/chat.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickWindow>
#include <QVariantList>

#include <array>
#include <filesystem>
#include <random>

#include "vokari/ui/history_controller.hpp"
#include "vokari/ui/main_window.hpp"
#include "vokari/ui/session_controller.hpp"
#include "window_fixture.hpp"

namespace {

using namespace vokari;

void run_posts() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

class SessionResultsTest : public test::WindowSuite {
protected:
    void SetUp() override {
        w().set_session_active(true);
        w().session_controller().note_failure_shown(QString());
        w().set_session_stopped_visible(false);
        w().history_controller().show_recent_sessions({});
        auto loaded = archive::ArchiveHistory::load(folder);
        ASSERT_TRUE(loaded);
        history = archive::make_shared_history(std::move(loaded).value());
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    int rows_of(const char* name) const { return static_cast<int>(prop(name).value<QVariantList>().size()); }
    static int recent_rows() { return static_cast<int>(w().history_controller().shown_recent_sessions().size()); }

    // One finished session in the history, as the engine leaves it.
    void add_session() {
        auto guard = archive::lock_history(*history);
        ASSERT_TRUE(archive::begin_meeting_session(*guard, "qwen", "zh-en", "zh", "en"));
        ASSERT_TRUE(guard->sync_captions({{"你好", "Hello", true}}));
        ASSERT_TRUE(guard->close_open_session());
    }

    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("vokari-session-results-" + std::to_string(std::random_device{}()));
    archive::SharedHistory history;
    wiring::WindowEngineUi ui_side{w().as_weak()};
};

// 250 turns that each fill a row make 250 rows; the window keeps the last 200 with their times,
// and the title is the hours and minutes of the first row that has a time.
TEST_F(SessionResultsTest, CaptionsCarryTheirTimesAndTheTitle) {
    w().clear_live_captions();
    engine::chat::ChatTranscript transcript;
    auto counter = audio::make_generation_cell(2);
    engine::CaptionsUpdate update;
    update.transcript = 1001;
    update.stamp = engine::GenerationStamp{counter, 2};
    for (int i = 0; i < 250; ++i) {
        std::string text = std::to_string(i) + " ";
        text.resize(engine::chat::kRowLimit, 'x');
        char time[16];
        std::snprintf(time, sizeof time, "10:%02d:%02d", i / 60, i % 60);
        transcript.push_caption(engine::kSpeak, true, true, true, {text, engine::chat::CaptionPart::Original, engine::chat::CaptionKind::Final}, time);
        update.changes = transcript.changes();
        ASSERT_EQ(update.changes.rows.size(), 1u) << "each caption sends its own row only";
        ui_side.captions(update);
    }
    run_posts();
    const auto shown = w().live_captions();
    ASSERT_EQ(shown.size(), 200u);
    EXPECT_EQ(shown.front().original.left(3), QStringLiteral("50 "));
    EXPECT_EQ(rows_of("caption_rows"), 1) << "the caption rows only say that there are captions";
    const QStringList times = w().live_caption_times();
    ASSERT_EQ(times.size(), 200);
    EXPECT_EQ(times.front(), QStringLiteral("10:00:50")) << "rows 51 to 250";
    EXPECT_EQ(times.back(), QStringLiteral("10:04:09"));
    EXPECT_EQ(prop("session_title").toString(), QStringLiteral("10:00"));

    // The next session: no row with a time, no title. A change sent under a direction's earlier
    // generation still lands, since the rows after it build on it.
    update.transcript = 1002;
    update.changes = {{{0, {"hi", "", "", true}, true}}, 1};
    ui_side.captions(update);
    update.stamp = engine::GenerationStamp{counter, 1};
    update.changes = {{{0, {"hi there", "", "", true}, false}}, 1};
    ui_side.captions(update);
    run_posts();
    ASSERT_EQ(w().live_captions().size(), 1u);
    EXPECT_EQ(w().live_captions()[0].original, QStringLiteral("hi there"));
    EXPECT_EQ(prop("session_title").toString(), QString());
    EXPECT_EQ(w().live_caption_times(), QStringList{QString()});

    // A new start ends that session: its late changes change nothing.
    w().clear_live_captions();
    update.changes = {{{1, {"late", "", "09:00:00", true}, true}}, 2};
    ui_side.captions(update);
    run_posts();
    EXPECT_TRUE(w().live_captions().empty());
    EXPECT_EQ(rows_of("caption_rows"), 0);
    EXPECT_EQ(prop("session_title").toString(), QString());
}

TEST_F(SessionResultsTest, ATotalFailureShowsOncePerPairOfGenerationsAndRefreshesTheHistory) {
    add_session();
    auto speak = audio::make_generation_cell(3), listen = audio::make_generation_cell(5);
    engine::FailureUpdate failure;
    failure.code = ErrorCode::ProviderWriteTimeout;
    failure.stamps = {engine::GenerationStamp{speak, 3}, engine::GenerationStamp{listen, 5}};
    ui_side.total_failure(failure, history);
    run_posts();
    EXPECT_FALSE(w().get_session_active());
    EXPECT_EQ(w().session_controller().status_text(), QStringLiteral("连接失败"));
    EXPECT_TRUE(w().session_controller().failure_shown(QStringLiteral("meeting:3:5")));
    EXPECT_TRUE(prop("session_stopped_visible").toBool());
    EXPECT_FALSE(prop("session_stopped_text").toString().isEmpty());
    EXPECT_EQ(recent_rows(), 1) << "the failed session is in the list";

    // Closing the notice leaves the failure said, with the console's card to retry from, until
    // the user retries or starts.
    const QString said = prop("session_error_text").toString();
    EXPECT_FALSE(said.isEmpty());
    w().set_session_stopped_visible(false);
    run_posts();
    EXPECT_EQ(w().get_session_phase(), ui::SessionPhase::Failed);
    EXPECT_EQ(w().session_controller().status_text(), QStringLiteral("连接失败"));
    EXPECT_EQ(prop("session_error_text").toString(), said);

    // The same failure again is not shown again, even after the dialog was closed.
    ui_side.total_failure(failure, history);
    run_posts();
    EXPECT_FALSE(prop("session_stopped_visible").toBool());

    // Another pair of generations is another failure.
    speak->store(4);
    failure.stamps[0] = engine::GenerationStamp{speak, 4};
    ui_side.total_failure(failure, nullptr);
    run_posts();
    EXPECT_TRUE(w().session_controller().failure_shown(QStringLiteral("meeting:4:5")));
    EXPECT_TRUE(prop("session_stopped_visible").toBool());
}

// A silent service, said by the direction it stopped: while the other direction runs the user
// may stop and start again; once the session has stopped, only a new start is left to ask for.
TEST_F(SessionResultsTest, ASilentServiceAsksWhatTheSessionsStateAllows) {
    auto speak = audio::make_generation_cell(3), listen = audio::make_generation_cell(5);
    engine::FailureUpdate failure;
    failure.code = ErrorCode::ProviderNoResponse;
    failure.direction = engine::kSpeak;
    failure.stamps = {engine::GenerationStamp{speak, 3}, engine::GenerationStamp{listen, 5}};
    // The failed direction alone ends, through the direction's own stop step.
    std::vector<bool> stopped;
    ui_side.set_direction_stop([&stopped](bool speak_side) { stopped.push_back(speak_side); });
    ui_side.partial_failure(failure);
    run_posts();
    EXPECT_EQ(stopped, std::vector<bool>{true});
    EXPECT_TRUE(w().get_session_active());
    EXPECT_EQ(prop("session_error_text").toString(), QStringLiteral("我说：翻译服务长时间没有回应，可停止后重新开始"));

    failure.direction = engine::kListen;
    ui_side.total_failure(failure, nullptr);
    run_posts();
    EXPECT_FALSE(w().get_session_active());
    EXPECT_EQ(prop("session_error_text").toString(), QStringLiteral("我听：翻译服务长时间没有回应，请重新开始"));
    EXPECT_EQ(prop("session_stopped_text").toString(), QStringLiteral("我听：翻译服务长时间没有回应，请重新开始"));

    // Both went silent at once in the next session: the end carries the first one's failure too
    // (its own word may never have reached the window), and the line and the dialog name each,
    // the speaking side first.
    speak->store(4);
    listen->store(6);
    failure.stamps = {engine::GenerationStamp{speak, 4}, engine::GenerationStamp{listen, 6}};
    failure.other_failure = engine::FailureUpdate::Earlier{ErrorCode::ProviderNoResponse, {}};
    ui_side.total_failure(failure, nullptr);
    run_posts();
    const QString both = QStringLiteral("我说：翻译服务长时间没有回应，请重新开始\n我听：翻译服务长时间没有回应，请重新开始");
    EXPECT_EQ(prop("session_error_text").toString(), both);
    EXPECT_EQ(prop("session_stopped_text").toString(), both);
}

// A managed meeting whose speak side became unavailable and whose listen side then reached the
// session's limit: the line under the console, the caption area's notice and the dialog all say
// the same end, which, being the whole run's, names no side.
TEST_F(SessionResultsTest, ASessionsEndReadsAlikeEverywhere) {
    const auto cells = std::array{audio::make_generation_cell(3), audio::make_generation_cell(5)};
    engine::FailureUpdate failure{{engine::GenerationStamp{cells[0], 3}, engine::GenerationStamp{cells[1], 5}},
                                  engine::kSpeak, true, ErrorCode::RtcSpeakUnavailable, {}};
    ui_side.set_direction_stop([](bool) {});
    ui_side.partial_failure(failure);
    run_posts();
    EXPECT_TRUE(w().get_session_active());
    EXPECT_TRUE(prop("session_error_text").toString().isEmpty());

    failure.code = ErrorCode::SessionLimit;
    failure.direction = engine::kListen;
    failure.rtc_unavailable = false;
    ui_side.total_failure(failure, nullptr);
    run_posts();
    // The limit ends the whole run: no direction's prefix.
    const QString ended = QStringLiteral("本次翻译已达到时长上限，请重新开始");
    EXPECT_FALSE(w().get_session_active());
    EXPECT_EQ(prop("session_error_text").toString(), ended);
    EXPECT_EQ(prop("live_error_text").toString(), ended);
    EXPECT_EQ(prop("session_stopped_text").toString(), ended);
}

// The window decides on the code the failure came with: words in its detail that once picked
// another text or card pick nothing now, and words of the service's own are shown where the code
// says they are the text.
TEST_F(SessionResultsTest, AFailureIsShownByTheCodeItCameWith) {
    struct Case {
        ErrorCode code;
        const char* detail;
        const char* shown;
        ui::StopCause card;
        engine::Direction reported = engine::kListen;
    };
    const Case cases[] = {
        // the user's own speakers at 44.1 kHz, found by the speak side's start: the listen side's
        {ErrorCode::RtcListenOutputRequires48k, "", "我听：我的扬声器的采样率不是 48 kHz（RTC 翻译需要 48 kHz），请把它设为 48 kHz 后重试",
         ui::StopCause::CauseDevices, engine::kSpeak},
        // a node the service does not offer: the node's words and card, no key to check
        {ErrorCode::NodeNotOffered, "所选翻译节点未在当前配置中提供", "所选翻译节点未在当前配置中提供，请选择其他节点",
         ui::StopCause::CauseNode, engine::kSpeak},
        // what ends the whole run is said of no direction
        {ErrorCode::NodeDraining, "NODE_DRAINING (HTTP 503)", "所选翻译节点暂不可用，请稍后重试或选择其他节点",
         ui::StopCause::CauseUnavailable, engine::kSpeak},
        // a connection attempt that timed out names its stage
        {ErrorCode::ProviderConnectionTimeout, "tls",
         "我说：连接翻译服务超时：TLS 握手未完成（provider connection timed out），请检查网络后重试",
         ui::StopCause::CauseNoConnection, engine::kSpeak},
        {ErrorCode::ProviderKeyRejected, "麦克风 余额不足", "我听：API Key 被服务拒绝，请检查服务与密钥", ui::StopCause::CauseServiceSettings},
        {ErrorCode::RtcJoinTimeout, "余额不足", "我听：网络不佳或连接暂时异常，请重试", ui::StopCause::CauseNoConnection},
        {ErrorCode::ServiceBillingFailed, "计费服务暂不可用，翻译连接已中断，请稍后重试",
         "我听：计费服务暂不可用，翻译连接已中断，请稍后重试", ui::StopCause::CauseService},
        {ErrorCode::None, "上一场翻译仍在结算，请稍后重新开始", "我听：网络不佳或连接暂时异常，请重试", ui::StopCause::CauseNoConnection},
    };
    std::uint64_t generation = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        auto speak = audio::make_generation_cell(++generation), listen = audio::make_generation_cell(generation);
        engine::FailureUpdate failure;
        failure.direction = c.reported;
        failure.code = c.code;
        failure.detail = c.detail;
        failure.stamps = {engine::GenerationStamp{speak, generation}, engine::GenerationStamp{listen, generation}};
        ui_side.total_failure(failure, nullptr);
        run_posts();
        EXPECT_EQ(prop("session_error_text").toString(), QString::fromUtf8(c.shown));
        EXPECT_EQ(prop("session_stopped_text").toString(), QString::fromUtf8(c.shown));
        EXPECT_EQ(prop("session_stopped_advice").value<ui::StopCause>(), c.card);
    }
}

TEST_F(SessionResultsTest, AStoredBillRefreshesTheHistoryList) {
    ui_side.usage_saved(history);
    run_posts();
    EXPECT_EQ(recent_rows(), 0);
    add_session();
    ui_side.usage_saved(nullptr);
    run_posts();
    EXPECT_EQ(recent_rows(), 0) << "no history, nothing to refresh";
    ui_side.usage_saved(history);
    run_posts();
    EXPECT_EQ(recent_rows(), 1);
}

}  // namespace
