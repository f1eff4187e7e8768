// Renders the live screens through the window's facade, in both themes and both interface languages,
// for people to look at: the idle workspace, a running session with captions of both sides, the
// empty history and a failed session with its notice. Run it under Xvfb.
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include "gallery.hpp"
#include "vokari/ui/history_controller.hpp"
#include "vokari/ui/runtime_text_bridge.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/session_phase.hpp"
#include "vokari/ui/venue_controller.hpp"

#include <cstdint>
#include <vector>

// Fills one window with sample state for the meeting, venue and archive modes and hands
// gallery::run a list of scenes that switch between them. Each scene begins with idle(), directly
// or through running(), blocked_start() or history_open(), and then writes what makes it
// different. What idle() doesn't reset carries over from scene to scene, so the scenes that care
// about such a value write it themselves. Text that depends on the interface language is picked
// inside the closures, from the window's own english_ui property.
Q_IMPORT_QML_PLUGIN(Vokari_UiPlugin)

namespace {

using vokari::ui::CaptionRow;
using vokari::ui::MainWindow;
namespace gallery = vokari::ui::gallery;
using vokari::ui::SessionListRow;

// The common starting point of the scenes, so it has to run before a scene's own writes or it
// would undo them. It leaves the session phase, the error text, the history list, the open record
// and the search text alone; blocked_start() and the history scenes deal with those.
void idle(const MainWindow& w) {
    w.set_session_mode(vokari::ui::SessionMode::Meeting);
    w.set_start_blocker(vokari::ui::StartBlocker::StartAllowed);
    w.set_routes_ready(false);
    w.set_listen_capture_notice(vokari::ui::CaptureNotice::NoCaptureNotice);
    w.set_venue_live(false);
    w.set_venue_session_active(false);
    w.set_venue_state(vokari::ui::VenueState::VenueIdle);
    w.set_session_active(false);
    w.set_session_started(false);
    w.session_controller().show_status_line(QStringLiteral("准备就绪"));
    // Empties what running() fills in, so its captions, title and route line don't show in the
    // scenes after it.
    w.set_caption_rows({});
    w.set_session_title({});
    w.set_route_text({});
}

// Builds a session in progress on top of idle(): both session flags, the Live phase, the clock,
// the route line and four captions. The "failed" scene uses it too and then ends the session, so a
// change here shows in both shots.
void running(const MainWindow& w, bool english) {
    idle(w);
    w.set_session_active(true);
    w.set_session_started(true);
    vokari::ui::show_session_phase(w, vokari::ui::SessionPhase::Live);
    w.set_session_elapsed_text(QStringLiteral("03:27"));
    w.set_route_text(english ? QStringLiteral("Listen: works again") : QStringLiteral("我听：已恢复"));
    // The rows come as the running program's do: as one caption's changes to the window's feed.
    struct Row {
        QString original, translation, time;
        bool mine;
    };
    // The captions are the same in both interface languages. The last one has an empty
    // translation, so the shot also holds a caption with only its original.
    const std::vector<Row> rows{
        {QStringLiteral("Good morning everyone, shall we start with the roadmap?"), QStringLiteral("大家早上好，我们从路线图开始吧？"), QStringLiteral("10:02:11"), false},
        {QStringLiteral("好的，我先说一下上周的进展。"), QStringLiteral("Sure, let me first go over last week's progress."), QStringLiteral("10:02:19"), true},
        {QStringLiteral("The release slipped by two days because of the audio driver."), QStringLiteral("由于音频驱动的问题，发布推迟了两天。"), QStringLiteral("10:02:30"), false},
        {QStringLiteral("那我们这周能补上吗？"), QString(), QStringLiteral("10:02:41"), true},
    };
    // Each shot is a session of its own: an ended one's changes would be dropped.
    static std::uint64_t session = 0;
    // The old captions go before the new session's first changes, because its rows are numbered
    // from 0 again.
    w.clear_live_captions();
    // The counter is static, so it keeps rising between calls: the first call sends session 1, the
    // next one session 2. The count beside it is the full number of rows, 4 here.
    vokari::ui::CaptionChanges changes{{}, rows.size(), ++session};
    // Each row carries its own position, 0 to 3 for the four captions, which has to agree with the
    // count of 4 given above.
    for (std::size_t i = 0; i < rows.size(); ++i)
        changes.rows.push_back({i, rows[i].original, rows[i].translation, rows[i].time, rows[i].mine, true, {}});
    w.apply_caption_changes(changes);
    w.set_session_title(english ? QStringLiteral("Weekly sync") : QStringLiteral("周会"));
}

// At rest with the routes in place, the account leaving `blocker` in the way of a start.
void blocked_start(const MainWindow& w, vokari::ui::StartBlocker blocker) {
    // idle() sets StartAllowed and lowers routes_ready, so both are written again after it; called
    // later, it would wipe out the blocker.
    idle(w);
    // idle() touches neither the phase nor the error text. Without these two lines a shot taken
    // after "failed" would still carry the failure.
    vokari::ui::show_session_phase(w, vokari::ui::SessionPhase::Idle);
    w.set_session_error_text(QString());
    w.set_routes_ready(true);
    w.set_start_blocker(blocker);
}

// Sample rows for the history list: day heading, id, detail line, title and a flag. Only the
// headings, the unit and the untitled name follow the language; the first detail line, for
// example, becomes "10:02 · 34 min · Doubao AST 2.0" in English. The first two rows share a day,
// so one heading has more than one record under it.
std::vector<SessionListRow> history_rows(bool english) {
    const QString today = english ? QStringLiteral("Today") : QStringLiteral("今天");
    const QString yesterday = english ? QStringLiteral("Yesterday") : QStringLiteral("昨天");
    const QString minutes = english ? QStringLiteral("min") : QStringLiteral("分钟");
    return {
        {today, QStringLiteral("s1"), QStringLiteral("10:02 · 34 ") + minutes + QStringLiteral(" · Doubao AST 2.0"), QStringLiteral("Good morning everyone, shall we start"), true},
        {today, QStringLiteral("s2"), QStringLiteral("08:40 · 12 ") + minutes + QStringLiteral(" · Qwen Live"), QStringLiteral("好的，我先说一下上周的进展。"), false},
        {yesterday, QStringLiteral("s3"), QStringLiteral("16:15 · 58 ") + minutes + QStringLiteral(" · Doubao AST 2.0"), QStringLiteral("A title long enough to be cut with an ellipsis at the end"), true},
        {english ? QStringLiteral("Dec 12") : QStringLiteral("12月12日"), QStringLiteral("s4"), QStringLiteral("09:00 · 1 ") + minutes + QStringLiteral(" · Gemini"), english ? QStringLiteral("Untitled session") : QStringLiteral("未命名会话"), true},
    };
}

// Shows the archive with its list filled and one record open. The other history scenes start from
// this and take parts away: "history-list" closes the record, "history-no-match" empties the list.
void history_open(const MainWindow& w, bool english) {
    idle(w);
    // Has to follow idle(), which puts the window back in Meeting mode.
    w.set_session_mode(vokari::ui::SessionMode::Archive);
    w.history_controller().show_sessions(history_rows(english));
    // The id "s1" is that of the first row in history_rows(), so the open record is one that the
    // list holds.
    w.history_controller().show_session(
        QStringLiteral("s1"), QStringLiteral("Good morning everyone, shall we start"),
        english ? QStringLiteral("Today 10:02 · 34 min · Doubao AST 2.0 · English ↔ 中文")
                : QStringLiteral("今天 10:02 · 34 分钟 · Doubao AST 2.0 · English ↔ 中文"),
        true);
    // The field order differs from the live feed's: the two language codes follow the original,
    // and the translation comes after the time. The rows cover a full caption, one without
    // language codes and one without a translation whose original contains markup.
    w.history_controller().show_captions({
        {QStringLiteral("Good morning everyone, shall we start with the roadmap?"), QStringLiteral("en"), QStringLiteral("zh"), QStringLiteral("10:02:11"), QStringLiteral("大家早上好，我们从路线图开始吧？"), false, false},
        {QStringLiteral("好的，我先说一下上周的进展。"), QString(), QString(), QStringLiteral("10:02:19"), QStringLiteral("Sure, let me first go over last week's progress."), true, false},
        {QStringLiteral("The release slipped by <b>two days</b>."), QStringLiteral("en"), QStringLiteral("zh"), QStringLiteral("10:02:30"), QString(), false, false},
    });
}

}  // namespace

// A new caption, title or device name used in a scene belongs in this list as well, spelled as the
// window shows it; the caption with markup is listed with its tags.
int main(int argc, char** argv) {
    // Captions and a session's title are what was said: the English check leaves them alone.
    const QStringList said = {QStringLiteral("大家早上好，我们从路线图开始吧？"), QStringLiteral("好的，我先说一下上周的进展。"),
                              QStringLiteral("由于音频驱动的问题，发布推迟了两天。"), QStringLiteral("那我们这周能补上吗？"),
                              QStringLiteral("欢迎来到年度开发者大会。"), QStringLiteral("周会"),
                              QStringLiteral("Good morning everyone, shall we start with the roadmap?"),
                              QStringLiteral("Good morning everyone, shall we start"),
                              QStringLiteral("Sure, let me first go over last week's progress."),
                              QStringLiteral("The release slipped by <b>two days</b>."),
                              QStringLiteral("The release slipped by two days because of the audio driver."),
                              QStringLiteral("Today we will talk about real-time translation."),
                              QStringLiteral("Welcome to the annual developer conference."),
                              QStringLiteral("A title long enough to be cut with an ellipsis at the end"),
                              QStringLiteral("Design review"), QStringLiteral("roadmap 2027"),
                              // What the service, the account and the system's devices are called.
                              QStringLiteral("401 invalid key"), QStringLiteral("Lin Chen"), QStringLiteral("Hall PA"),
                              QStringLiteral("Speakers (Realtek)"), QStringLiteral("Booth headset")};
    return gallery::run(argc, argv, QStringLiteral("live"), 400, [](const MainWindow& w) {
        w.window()->resize(1280, 880);
        w.window()->show();
        w.set_startup_state_loaded(true);
        w.set_signed_in(true);
        // The account name and the recent sessions are written once, before the scenes. Neither
        // idle() nor a scene writes them again, so they are the same in all the shots.
        w.set_account_name(QStringLiteral("Lin Chen"));
        w.history_controller().show_recent_sessions({{QStringLiteral("今天"), QStringLiteral("s1"), QString(), QStringLiteral("周会"), true},
                                   {QStringLiteral("昨天"), QStringLiteral("s2"), QString(), QStringLiteral("Design review"), true}});

        return std::vector<gallery::Scene>{
            {QStringLiteral("workspace"), [&w] { idle(w); }},
            {QStringLiteral("session"), [&w] { running(w, w.state_holder("english_ui")->property("english_ui").toBool()); }},
            {QStringLiteral("connecting"), [&w] {
                 idle(w);
                 // Only session_active goes up; session_started stays false from idle(), which
                 // sets this state apart from a running session.
                 w.set_session_active(true);
                 vokari::ui::show_session_phase(w, vokari::ui::SessionPhase::Connecting);
             }},
            {QStringLiteral("failed"), [&w] {
                 // The facade's setters only write, so the language is read by name from the
                 // object that holds it. That happens when the scene runs, not when the list is
                 // built, so the text follows the language in force at that moment.
                 const bool english = w.state_holder("english_ui")->property("english_ui").toBool();
                 running(w, english);
                 // running() has raised both flags and only this one comes down again. The
                 // captions and the title stay, so the failure shows over a session that had got
                 // under way.
                 w.set_session_active(false);
                 vokari::ui::show_session_phase(w, vokari::ui::SessionPhase::Failed);
                 w.set_session_error_text(QStringLiteral("401 invalid key sk-test1234567890abcdef"));
             }},
            {QStringLiteral("venue"), [&w] {
                 const bool english = w.state_holder("english_ui")->property("english_ui").toBool();
                 idle(w);
                 // The mode, the two flags and the state are all things idle() resets, so they
                 // come after it.
                 w.set_session_mode(vokari::ui::SessionMode::Venue);
                 w.set_venue_live(true);
                 w.set_venue_session_active(true);
                 w.set_venue_state(vokari::ui::VenueState::VenueLive);
                 w.set_venue_elapsed_text(QStringLiteral("41:05"));
                 w.set_venue_session_title(english ? QStringLiteral("Keynote") : QStringLiteral("主题演讲"));
                 w.set_venue_speak_language_code(QStringLiteral("EN"));
                 w.set_venue_listen_language_code(QStringLiteral("ZH"));
                 // These captions go through the venue controller, not through the window's feed
                 // that running() uses, but in the same form: rows 0 and 1, a count of 2, then the
                 // session number. The second row has no translation.
                 w.venue_controller().apply_captions(vokari::ui::CaptionChanges{
                     {{0, QStringLiteral("Welcome to the annual developer conference."), QStringLiteral("欢迎来到年度开发者大会。"),
                       QStringLiteral("14:00:05"), false, true, {}},
                      {1, QStringLiteral("Today we will talk about real-time translation."), QString(), QStringLiteral("14:00:17"),
                       false, true, {}}},
                     2, 1});
             }},
            // The start button says what the account leaves in the way, before any click.
            {QStringLiteral("start-top-up"), [&w] {
                 blocked_start(w, vokari::ui::StartBlocker::TopUpToStart);
             }},
            {QStringLiteral("start-account-check-failed"), [&w] {
                 blocked_start(w, vokari::ui::StartBlocker::AccountCheckFailed);
             }},
            // The other side's audio taken from one process: the hint says where it goes.
            {QStringLiteral("process-captured"), [&w] {
                 // Nothing blocks the start here, so the capture notice is the only thing out of
                 // the ordinary. It is set after this call because idle() inside it clears the
                 // notice.
                 blocked_start(w, vokari::ui::StartBlocker::StartAllowed);
                 // idle() doesn't lower this flag, so it stays true for the scenes that follow.
                 w.set_listen_source_ready(true);
                 w.set_listen_capture_notice(vokari::ui::CaptureNotice::ProcessCaptureNotice);
             }},
            {QStringLiteral("start-service-not-open"), [&w] {
                 blocked_start(w, vokari::ui::StartBlocker::ServiceNotOpen);
             }},
            {QStringLiteral("history"), [&w] {
                 idle(w);
                 // idle() leaves the list and the open record as they were, so both are cleared
                 // here to get the empty history.
                 w.history_controller().show_sessions({});
                 w.history_controller().close_session();
                 w.set_session_mode(vokari::ui::SessionMode::Archive);
             }},
            {QStringLiteral("history-list"), [&w] {
                 history_open(w, w.state_holder("english_ui")->property("english_ui").toBool());
                 // history_open() leaves "s1" open; closing it keeps the list but shows no record.
                 w.history_controller().close_session();
             }},
            {QStringLiteral("history-record"), [&w] { history_open(w, w.state_holder("english_ui")->property("english_ui").toBool()); }},
            {QStringLiteral("history-no-match"), [&w] {
                 history_open(w, w.state_holder("english_ui")->property("english_ui").toBool());
                 // The list is replaced with an empty one by hand, so the shot doesn't depend on a
                 // real search finding nothing. The record opened by history_open() isn't closed.
                 w.history_controller().show_sessions({});
                 w.history_controller().set_search_text(QStringLiteral("roadmap 2027"));
             }},
            {QStringLiteral("venue-routing"), [&w] {
                 idle(w);
                 // Takes back the search text that "history-no-match" leaves, since idle() doesn't
                 // clear it.
                 w.history_controller().set_search_text(QString());
                 w.set_session_mode(vokari::ui::SessionMode::Venue);
                 w.set_venue_several_outputs(true);
                 const QStringList speakers{QStringLiteral("Speakers (Realtek)"), QStringLiteral("Hall PA"), QStringLiteral("Booth headset")};
                 w.set_venue_target_language_options({QStringLiteral("English"), QStringLiteral("日本語"), QStringLiteral("Français")});
                 // Both rows offer the same three speakers and differ in their two indexes. The
                 // three entries have positions 0 to 2, so the -1 in the second row points at none
                 // of them and shows a row with that choice still open.
                 w.set_venue_voice_rows({{speakers, 1, 0}, {speakers, -1, 2}});
             }},
        };
    }, said);
}
