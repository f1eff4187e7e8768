// The window's derived rules, as tables of the cases that decide them.
#include "vokari/ui/caret_beat.hpp"
#include "vokari/ui/session_phase.hpp"
#include "vokari/ui/window_logic.hpp"

#include <QStringListModel>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

namespace wl = vokari::ui::window_logic;
using vokari::ui::DeviceList;
using vokari::ui::DeviceRole;
using vokari::ui::EscapeTarget;
using vokari::ui::ServiceProvider;
using vokari::ui::StartStopAction;

namespace {

using vokari::ui::SessionMode;
using Venue = vokari::ui::VenueState;
// Meeting goes by the name personal in the tables below, so a row marked personal checks the
// meeting rules. Archive and venue keep their own names.
constexpr SessionMode personal = SessionMode::Meeting, archive = SessionMode::Archive, venue = SessionMode::Venue;

// Converts to UTF-8, so the Chinese expectations, written as narrow literals, compare by content
// and a failing check prints readable text.
std::string s(const QString& text) { return text.toStdString(); }

// The carets blink on the steady clock's half-seconds, the beats the session's 100 ms and 250 ms
// window timers share: lit in the first half of each second, each change at a whole 500 ms.
TEST(CaretBeat, LitInTheFirstHalfOfEachSecondChangingOnTheHalfSeconds) {
    using namespace std::chrono;
    using vokari::ui::CaretBeat;
    // The wait is in whole milliseconds and is rounded up. At 499.999 ms there is 0.001 ms left,
    // which gives 1 ms; rounding down would give 0 and wake the timer before the change. A day
    // plus 700.001 ms leaves 299.999 ms of the dark half and gives 300.
    struct Case {
        steady_clock::duration since;
        bool lit;
        milliseconds next;
    } cases[] = {
        {seconds(0), true, milliseconds(500)},
        {milliseconds(1), true, milliseconds(499)},
        {milliseconds(499) + microseconds(999), true, milliseconds(1)},
        {milliseconds(500), false, milliseconds(500)},
        {milliseconds(999), false, milliseconds(1)},
        {seconds(86400) + milliseconds(250), true, milliseconds(250)},
        {seconds(86400) + milliseconds(700) + microseconds(1), false, milliseconds(300)},
    };
    for (const Case& c : cases) {
        // Printed in microseconds because two rows differ from a whole millisecond by less than
        // one; a count in milliseconds would hide which row failed.
        EXPECT_EQ(CaretBeat::lit_at(c.since), c.lit) << duration_cast<microseconds>(c.since).count();
        EXPECT_EQ(CaretBeat::to_next_change(c.since), c.next) << duration_cast<microseconds>(c.since).count();
    }
}

TEST(WindowLogicModes, OnlyTwoSelectsVenue) {
    // The casts of 3 and -1 stand for numbers that are none of the three modes used here. They
    // must read as not venue, so an odd value cannot switch the window to the venue rules.
    struct Case {
        SessionMode mode;
        bool venue;
    } cases[] = {{personal, false}, {archive, false}, {venue, true}, {static_cast<SessionMode>(3), false}, {static_cast<SessionMode>(-1), false}};
    for (const auto& c : cases) EXPECT_EQ(wl::venue_mode(c.mode), c.venue) << static_cast<int>(c.mode);
}

TEST(WindowLogicLiveStatus, PersonalStatusFollowsThePhase) {
    using Phase = vokari::ui::SessionPhase;
    // The preparing flag is separate from the phase. Idle with the flag set already counts as
    // connecting, while PreparingAudio with the flag clear does not. Of the phases, Connecting
    // alone gives connecting here, and Failed alone gives failed.
    struct Case {
        Phase phase;
        bool preparing, connecting, failed;
    } cases[] = {
        {Phase::Idle, false, false, false},          {Phase::Idle, true, true, false},
        {Phase::PreparingAudio, false, false, false}, {Phase::Connecting, false, true, false},
        {Phase::Live, false, false, false},          {Phase::Stopped, false, false, false},
        {Phase::Failed, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.phase));
        EXPECT_EQ(wl::live_connecting(personal, Venue::VenueIdle, c.phase, c.preparing), c.connecting);
        // The venue state is passed as failed in each row, yet the expected value follows the
        // phase. A personal session must not report a failure that belongs to the venue.
        EXPECT_EQ(wl::current_connection_failed(personal, Venue::VenueFailed, c.phase), c.failed);
    }
    // Archive uses the same preparing rule as personal: Idle with the flag set counts as
    // connecting.
    EXPECT_TRUE(wl::live_connecting(archive, Venue::VenueIdle, Phase::Idle, true));
    // A failed session keeps its captions even after the session flag dropped.
    EXPECT_TRUE(wl::live_captions_shown(personal, false, false, false, wl::current_connection_failed(personal, Venue::VenueIdle, Phase::Failed)));
    // The same four flags show captions in venue mode, as the venue test below checks. In personal
    // mode they do not, so the mode has to be looked at before the flags.
    EXPECT_FALSE(wl::live_captions_shown(personal, true, true, false, false));
}

TEST(WindowLogicLiveStatus, EachPhaseShowsItsStoredText) {
    using Phase = vokari::ui::SessionPhase;
    // The flag asks for English, but of these texts only the audio preparation one has an English
    // form. Connecting and Stopped come back in Chinese with the flag set, so code that compares
    // or translates phase texts must expect Chinese in either interface language.
    const std::tuple<Phase, bool, const char*> cases[] = {
        {Phase::Idle, false, "空闲"},           {Phase::PreparingAudio, false, "正在准备音频…"},
        {Phase::PreparingAudio, true, "Preparing audio…"}, {Phase::Connecting, true, "正在连接"},
        {Phase::Live, false, "会话已开始"},      {Phase::Stopped, true, "已停止"},
        {Phase::Failed, false, "连接失败"},
    };
    for (const auto& [phase, english, text] : cases) EXPECT_EQ(s(vokari::ui::session_phase_text(phase, english)), text);
}

TEST(WindowLogicLiveStatus, VenueFollowsStateAndLiveFlags) {
    // In venue mode the venue state decides. The phase is Idle and the preparing flag is clear
    // here, and the result is still connecting.
    EXPECT_TRUE(wl::live_connecting(venue, Venue::VenueConnecting, vokari::ui::SessionPhase::Idle, false));
    // Both flags are set, but the state has not reached VenueLive, so the venue does not count as
    // connected yet.
    EXPECT_FALSE(wl::live_connected(venue, true, Venue::VenueConnecting, true));
    // The reverse mix: a Connecting phase and a set preparing flag are left over from the personal
    // side, and a live venue must ignore both.
    EXPECT_FALSE(wl::live_connecting(venue, Venue::VenueLive, vokari::ui::SessionPhase::Connecting, true));
    EXPECT_TRUE(wl::live_connected(venue, true, Venue::VenueLive, false));
    EXPECT_TRUE(wl::current_connection_failed(venue, Venue::VenueFailed, vokari::ui::SessionPhase::Idle));
    // A personal failure does not carry into the venue; a stopped venue stays free of the failure
    // state although the phase says Failed.
    EXPECT_FALSE(wl::current_connection_failed(venue, Venue::VenueStopped, vokari::ui::SessionPhase::Failed));
    // The last argument is the failure. It keeps captions up in personal mode, but in venue mode
    // it is not enough when the second flag is clear.
    EXPECT_FALSE(wl::live_captions_shown(venue, true, false, true, true));
    EXPECT_TRUE(wl::live_captions_shown(venue, true, true, false, false));
    // Each mode has its own busy flags. The first one makes the venue busy; the other two, both
    // set in the next check, leave it idle, though the last one alone makes personal mode busy.
    EXPECT_TRUE(wl::session_busy(venue, true, false, false));
    EXPECT_FALSE(wl::session_busy(venue, false, true, true));
    EXPECT_TRUE(wl::session_busy(personal, false, false, true));
}

TEST(WindowLogicLiveStatus, PriceChip) {
    // Personal mode first asks for audio: with neither speaking nor listening chosen, the chip
    // asks for a device even though a summary of 12 is known. One of the two is enough to go on to
    // the price. Venue mode skips that question. An empty summary then reads as pending, and a
    // filled one gets the unit for minutes.
    struct Case {
        SessionMode mode;
        bool speak, listen;
        const char* summary;
        bool english;
        const char* want;
    } cases[] = {
        {personal, false, false, "12", false, "待选音频"}, {personal, false, false, "12", true, "Select audio"},
        {personal, true, false, "12", false, "12 分钟"},  {personal, false, true, "12", true, "12 min"},
        {personal, true, false, "", false, "待定"},       {personal, true, true, "", true, "Pending"},
        {venue, false, false, "3", false, "3 分钟"},      {venue, false, false, "", true, "Pending"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s(wl::live_price_text(c.mode, c.speak, c.listen, c.summary, c.english)), c.want) << c.want;
    // Index 0 is the off row of the personal microphone list. The venue list has no such row at
    // its head, so index 0 there is a real microphone and must not count as off.
    EXPECT_TRUE(wl::microphone_off(personal, 0));
    EXPECT_FALSE(wl::microphone_off(venue, 0));
    EXPECT_FALSE(wl::microphone_off(personal, 1));
}

TEST(WindowLogicReadiness, ServiceAndRoutes) {
    // In personal mode the first flag or the last one is enough by itself. Venue mode accepts the
    // middle one, and the last flag does not help it, as the third check shows.
    EXPECT_TRUE(wl::service_ready(personal, true, false, false));
    EXPECT_TRUE(wl::service_ready(venue, false, true, false));
    EXPECT_FALSE(wl::service_ready(venue, false, false, true));
    EXPECT_TRUE(wl::service_ready(personal, false, false, true));

    // The flags are set by position and are all bool, so a field inserted or moved in RouteFlags
    // would still compile here while changing what this row means. Check this initializer whenever
    // the struct changes.
    wl::RouteFlags windows_bus{false, false, false, true, true, false, true};
    EXPECT_TRUE(wl::live_routes_ready(personal, windows_bus));
    auto absent = windows_bus;
    // Taken from a copy of a ready set, so this flag is the single difference: an absent cable
    // overrules everything that made the routes ready.
    absent.hifi_cable_absent = true;
    EXPECT_FALSE(wl::live_routes_ready(personal, absent));
    wl::RouteFlags ready{};
    // Off the bus path, this one flag is enough for personal mode. The venue does not accept it
    // and looks at its own speaking input and voice output, set together below.
    ready.routes_ready = true;
    EXPECT_TRUE(wl::live_routes_ready(personal, ready));
    EXPECT_FALSE(wl::live_routes_ready(venue, ready));
    wl::RouteFlags venue_ready{};
    venue_ready.venue_speak_input_ready = venue_ready.venue_voice_output_ready = true;
    EXPECT_TRUE(wl::live_routes_ready(venue, venue_ready));
}

TEST(WindowLogicReadiness, RouteHintsNeedWindows) {
    // Runs through all four pairs of cable and bus to show that neither can turn the hints on
    // outside Windows or in venue mode.
    for (bool cable_ready : {false, true})
        for (bool bus : {false, true}) {
            EXPECT_FALSE(wl::headphones_route_active(personal, false, cable_ready, bus));
            EXPECT_FALSE(wl::hifi_cable_offer_visible(personal, false, !cable_ready, false));
            // On Windows the headphones route is the fallback: it is active unless the cable is
            // ready and the bus is chosen. A ready cable with the bus not chosen still gives true.
            EXPECT_EQ(wl::headphones_route_active(personal, true, cable_ready, bus), !(cable_ready && bus));
            EXPECT_FALSE(wl::headphones_route_active(venue, true, cable_ready, bus));
        }
    EXPECT_TRUE(wl::hifi_cable_offer_visible(personal, true, true, false));
    // The last flag withdraws the offer while the cable is still absent; the window sets it when a
    // session is running, so nobody is invited to install a driver during a meeting.
    EXPECT_FALSE(wl::hifi_cable_offer_visible(personal, true, true, true));
    EXPECT_FALSE(wl::hifi_cable_offer_visible(venue, true, true, false));
}

TEST(WindowLogicLabels, SidesAndServiceNames) {
    EXPECT_EQ(s(wl::microphone_role_label(venue, false)), "采集设备");
    // The first flag gives the numbered output name in venue mode. Personal mode, with the same
    // flag set two checks further on, keeps its own label, so the number belongs to the venue
    // alone.
    EXPECT_EQ(s(wl::speaker_role_label(venue, true, true)), "Output 1 speaker");
    EXPECT_EQ(s(wl::speaker_role_label(venue, false, false)), "播报扬声器");
    EXPECT_EQ(s(wl::speaker_role_label(personal, true, false)), "我的扬声器");
    struct Case {
        int provider;  // beyond 0 to 3 a value no service has
        const char *zh, *en;
    } cases[] = {{0, "豆包同声传译", "Doubao Interpreter"}, {1, "Gemini Live", "Gemini Live"},
                 {2, "OpenAI Realtime", "OpenAI Realtime"},  {3, "千问 Live", "Qwen Live"},
                 {4, "", ""},                                 {-1, "", ""}};
    for (const auto& c : cases) {
        // The number is cast here so that 4 and -1 reach the function as real arguments. It must
        // answer them with an empty text instead of another service's name.
        const auto provider = static_cast<ServiceProvider>(c.provider);
        EXPECT_EQ(s(wl::service_name(provider, false)), c.zh);
        EXPECT_EQ(s(wl::service_name(provider, true)), c.en);
    }
}

TEST(WindowLogicLabels, CurrentVoice) {
    // One struct carries the lists and indexes of all sources. The label picks the venue list by
    // mode first and looks at the provider afterwards, so a Doubao argument in venue mode does not
    // read the Doubao list.
    wl::VoiceChoice v;
    v.doubao_options = QStringList{"clone", "VV"};
    // Row 1 of clone and VV gives VV. The three indexes are independent, so switching the provider
    // moves to another list with its own choice.
    v.doubao_index = 1;
    v.qwen_options = QStringList{"Tina"};
    v.qwen_index = 0;
    v.venue_options = QStringList{"venue voice"};
    // A negative index means that the saved voice is no longer in the list, and the label then
    // asks for a new choice. It is different from an index past the end, which gives an empty
    // label further down.
    v.venue_index = -1;
    EXPECT_EQ(s(wl::current_voice_label(personal, ServiceProvider::Doubao, v, false)), "VV");
    EXPECT_EQ(s(wl::current_voice_label(personal, ServiceProvider::Qwen, v, false)), "Tina");
    // Gemini and OpenAI have no list in this struct, so the label names the service's default
    // voice whatever the other indexes hold.
    EXPECT_EQ(s(wl::current_voice_label(personal, ServiceProvider::Gemini, v, false)), "服务默认音色");
    EXPECT_EQ(s(wl::current_voice_label(personal, ServiceProvider::OpenAI, v, true)), "Service default voice");
    EXPECT_EQ(s(wl::current_voice_label(venue, ServiceProvider::Doubao, v, false)), "已保存的音色不可用，请重新选择");
    v.venue_index = 5;  // past the end
    EXPECT_EQ(s(wl::current_voice_label(venue, ServiceProvider::Doubao, v, false)), "");
    // Any negative value tried is treated like -1, and the notice follows the interface language.
    v.qwen_index = -3;
    EXPECT_EQ(s(wl::current_voice_label(personal, ServiceProvider::Qwen, v, true)), "The saved voice is unavailable; choose another voice");
}

TEST(WindowLogicLabels, LanguagesFromPairsAndVenueLists) {
    // A pair's languages are named in the interface language, as Settings names them.
    struct Case {
        vokari::ui::LanguagePair pair;
        bool english;
        const char* source;
        const char* target;
    };
    const Case cases[] = {
        {vokari::ui::LanguagePair::ChineseToEnglish, true, "Chinese", "English"},
        {vokari::ui::LanguagePair::ChineseToEnglish, false, "中文", "英语"},
        {vokari::ui::LanguagePair::EnglishToChinese, true, "English", "Chinese"},
        {vokari::ui::LanguagePair::EnglishToChinese, false, "英语", "中文"},
    };
    for (const Case& k : cases) {
        wl::LanguageChoice c;
        c.pair = k.pair;
        // Archive reads the language pair exactly as personal mode does, so each row is checked
        // for both.
        for (const auto mode : {personal, archive}) {
            EXPECT_EQ(s(wl::source_language_label(mode, c, k.english)), k.source) << k.english;
            EXPECT_EQ(s(wl::target_language_label(mode, c, k.english)), k.target) << k.english;
        }
    }

    wl::LanguageChoice v;
    v.venue_options = QStringList{"中文", "English"};
    // With nothing chosen the two labels part: the target asks for a choice, while the source
    // stays empty so that the prompt is not shown twice.
    v.venue_index = -1;
    EXPECT_EQ(s(wl::target_language_label(venue, v, false)), "请选择目标语言");
    EXPECT_EQ(s(wl::target_language_label(venue, v, true)), "Choose a target language");
    EXPECT_EQ(s(wl::source_language_label(venue, v, true)), "");
    // In venue mode the source label also reads the venue list. The entry is shown as stored:
    // English stays English although the interface is Chinese, unlike the pair names above.
    v.venue_index = 1;
    EXPECT_EQ(s(wl::source_language_label(venue, v, false)), "English");
}

TEST(WindowLogicDevicePicker, ListsRowsAndPlacement) {
    using L = DeviceList;
    using R = DeviceRole;
    EXPECT_EQ(wl::device_picker_list(true, R::SpeakerRouteRole, true, true, false), L::CableRoute);
    // With the first flag clear the role is not consulted: the route role, which gives the cable
    // route one line above, now gives the listening sources.
    EXPECT_EQ(wl::device_picker_list(false, R::SpeakerRouteRole, false, false, false), L::ListenSources);
    // The third flag chooses the venue's devices over the personal ones. The call for the same
    // role two lines below differs in that flag alone and gives Inputs. The route role above is
    // not affected by it.
    EXPECT_EQ(wl::device_picker_list(true, R::ConsoleMicrophoneRole, true, true, false), L::VenueInputs);
    EXPECT_EQ(wl::device_picker_list(true, R::ConsoleSpeakerRole, true, false, true), L::VenueOutputs);
    EXPECT_EQ(wl::device_picker_list(true, R::ConsoleMicrophoneRole, false, true, false), L::Inputs);
    EXPECT_EQ(wl::device_picker_list(true, R::ConsoleSpeakerRole, false, false, true), L::Outputs);
    EXPECT_EQ(wl::device_picker_list(true, R::ListenSourceRole, false, false, false), L::ListenSources);

    // The meeting bus stays listed while it is the choice, whatever its cable's state.
    const QString en_headphones = "Your headphones · capture meeting app in Vokari";
    const QString zh_headphones = "你的耳机 · 在 Vokari 中采集会议应用";
    // The cable row is present when the cable is ready or the bus is the choice, and it is marked
    // as not ready in the second case. Headphones close the list each time, so their row number is
    // 0 or 1 depending on the cable row.
    struct RouteCase {
        bool cable, bus, english;
        QStringList want;
    } routes[] = {{false, false, true, {en_headphones}},
                  {false, true, true, {"Hi-Fi Cable (not ready)", en_headphones}},
                  {false, true, false, {"Hi-Fi Cable（未就绪）", zh_headphones}},
                  {true, false, false, {"Hi-Fi Cable", zh_headphones}},
                  {true, true, true, {"Hi-Fi Cable", en_headphones}}};
    for (const auto& r : routes)
        EXPECT_EQ(wl::cable_route_rows(r.cable, r.bus, r.english), r.want) << r.cable << r.bus << r.english;

    // Five different numbers, so a list that reads another list's index gives a wrong row instead
    // of passing by chance.
    wl::DeviceIndexes ix{1, 2, 3, 4, 5};
    // The cable route takes its row from the state and not from the stored indexes. The bus sits
    // in row 0. With a ready cable and no bus, headphones are in row 1; with no cable row at all
    // they move up to row 0.
    struct Case {
        L list;
        bool cable, bus;
        int want;
    } cases[] = {{L::CableRoute, false, true, 0}, {L::CableRoute, false, false, 0}, {L::CableRoute, true, true, 0},
                 {L::CableRoute, true, false, 1}, {L::Inputs, true, true, 1},       {L::Outputs, false, false, 2},
                 {L::ListenSources, false, false, 3}, {L::VenueInputs, false, false, 4}, {L::VenueOutputs, false, false, 5}};
    for (const auto& c : cases) EXPECT_EQ(wl::device_picker_selected_row(c.list, c.cable, c.bus, ix), c.want);

    const QRectF anchor(100, 200, 300, 40);  // x, y, width, height
    // The anchor ends at x 400 and y 240. Roles 1 and 2 open at 246, 6 below it; roles 3 and 4 get
    // 190 and roles 5 and 6 get 194, both above its top of 200. Values outside 1 to 6 share one
    // place beyond the anchor's right edge.
    struct Place {
        int role;
        double x, y;
    } places[] = {{1, 100, 246}, {2, 100, 246}, {3, 100, 190}, {4, 100, 190},
                  {5, 100, 194}, {6, 100, 194}, {0, 520, 250}, {7, 520, 250}};
    for (const auto& p : places) {
        const auto role = static_cast<DeviceRole>(p.role);
        EXPECT_DOUBLE_EQ(wl::device_picker_x(role, anchor), p.x) << p.role;
        EXPECT_DOUBLE_EQ(wl::device_picker_y(role, anchor, 250), p.y) << p.role;
    }
}

TEST(WindowLogicLanguages, CaptionsChipsAndPicker) {
    // A language is named alone in its own interface and with a translation in the other: Chinese
    // needs no gloss with the flag clear, and English needs none with it set.
    EXPECT_EQ(s(wl::chinese_language_label(false)), "中文");
    EXPECT_EQ(s(wl::english_language_label(false)), "English · 英语");
    EXPECT_EQ(s(wl::chinese_language_label(true)), "中文 · Chinese");
    EXPECT_EQ(s(wl::english_language_label(true)), "English");
}

TEST(WindowLogicSetupTips, StepsPlatformsAndRoutes) {
    // Every step tried other than 1 falls back to the preview tip, including -1. The body there
    // does not depend on the last two flags, which is why a call with them set equals one with
    // them clear.
    for (int step : {2, 3, -1}) {
        EXPECT_EQ(s(wl::setup_tips_title(step, false)), "耳返：预听自己的译声");
        EXPECT_EQ(wl::setup_tips_body(step, true, true, true), wl::setup_tips_body(2, true, false, false));
    }
    EXPECT_EQ(s(wl::setup_tips_title(1, true)), "Your meeting app's audio");
    // Looks for the device name and not the whole text, so the wording can change freely. Compared
    // with the last check of this group only the middle flag differs, and it swaps the cable for
    // VokariMeetingBus.
    EXPECT_TRUE(wl::setup_tips_body(1, true, true, true).contains("Hi-Fi Cable Input"));
    EXPECT_TRUE(wl::setup_tips_body(1, false, true, false).contains("扬声器选择耳机"));
    EXPECT_TRUE(wl::setup_tips_body(1, true, false, true).contains("VokariMeetingBus"));
    // Four pictures, one per language and platform: Linux keeps the Windows steps with its own
    // device names.
    QSet<QUrl> pictures;
    // A set drops duplicates, so a size of 4 proves that no two combinations share a picture.
    for (bool en : {false, true})
        for (bool on_linux : {false, true}) pictures.insert(wl::meeting_setup_picture(en, on_linux));
    EXPECT_EQ(pictures.size(), 4);
    EXPECT_TRUE(wl::meeting_setup_picture(false, true).toString().contains("_linux"));
    EXPECT_TRUE(wl::meeting_setup_picture(true, false).toString().contains("_windows"));
}

TEST(WindowLogicChrome, KeyDialogProvider) {
    // The flag chooses between the two providers given: the first when set, the second when clear.
    // Both are real services, so a swapped pair would show.
    EXPECT_EQ(wl::key_dialog_provider(true, ServiceProvider::Qwen, ServiceProvider::Doubao), ServiceProvider::Qwen);
    EXPECT_EQ(wl::key_dialog_provider(false, ServiceProvider::Qwen, ServiceProvider::Doubao), ServiceProvider::Doubao);
}

TEST(WindowLogicKeys, StartStopPrecedence) {
    using A = StartStopAction;
    // The rows show what wins. Venue toggles even while active; preparing beats an active session,
    // so that press does not become a stop. An active session stops even with no routes and no
    // service, because a broken device must not keep it running. When idle, unready routes lead to
    // the device check, and an unready service leads to a request instead of a start.
    struct Case {
        SessionMode mode;
        bool preparing, active, routes, service;
        A want;
    } cases[] = {{venue, false, true, false, false, A::Toggle},  {personal, true, true, true, true, A::Toggle},
                 {personal, false, true, false, false, A::Stop}, {personal, false, false, false, true, A::CheckDevices},
                 {personal, false, false, true, false, A::RequestStart}, {personal, false, false, true, true, A::Start}};
    for (const auto& c : cases)
        EXPECT_EQ(wl::start_stop_action(c.mode, c.preparing, c.active, c.routes, c.service), c.want);
}

TEST(WindowLogicKeys, EscapeClosesOneThingInOrder) {
    using T = EscapeTarget;
    wl::EscapeState st;
    EXPECT_FALSE(wl::escape_enabled(st));
    EXPECT_EQ(wl::escape_target(st), T::Nothing);

    // The update dialog takes Escape itself, optional or required: the shortcut stands aside and
    // closes nothing beneath it.
    st.update_available = true;
    // Settings are open underneath, so Nothing below shows that the update dialog hides them from
    // the shortcut, not that there was nothing to close.
    st.settings_visible = true;
    for (const bool required : {false, true}) {
        st.update_required = required;
        EXPECT_FALSE(wl::escape_enabled(st)) << required;
        EXPECT_EQ(wl::escape_target(st), T::Nothing) << required;
    }
    st.update_available = st.update_required = false;
    EXPECT_TRUE(wl::escape_enabled(st));
    EXPECT_EQ(wl::escape_target(st), T::SettingsWindow);

    // Blocked entirely while the Hi-Fi guide is up.
    st.hifi_guide_open = true;
    EXPECT_FALSE(wl::escape_enabled(st));

    // Dialog flags that do not enable the shortcut still get closed first once it is enabled.
    wl::EscapeState only_creation;
    only_creation.voice_training_open = true;
    EXPECT_FALSE(wl::escape_enabled(only_creation));
    // The service picker is what switches the shortcut on here, but the target is the dialog
    // further up the order. Being able to enable Escape and being closed first are two separate
    // rules.
    only_creation.service_picker_open = true;
    EXPECT_EQ(wl::escape_target(only_creation), T::VoiceCreationDialog);

    wl::EscapeState row;
    row.low_balance = true;
    EXPECT_EQ(wl::escape_target(row), T::LowBalance);

    // The tour comes last: anything open over it closes first, and the Hi-Fi guide blocks it too.
    wl::EscapeState tour;
    tour.guide_tour_shown = true;
    EXPECT_TRUE(wl::escape_enabled(tour));
    EXPECT_EQ(wl::escape_target(tour), T::GuideTour);
    // Goes through the flags by member pointer, each on a fresh copy of the tour state, so one
    // flag at a time lies over the tour. The check needs no particular target, just not the tour.
    for (bool wl::EscapeState::*over : {&wl::EscapeState::language_picker_open, &wl::EscapeState::service_picker_open,
                                        &wl::EscapeState::low_balance, &wl::EscapeState::session_stopped_visible}) {
        wl::EscapeState both = tour;
        both.*over = true;
        EXPECT_NE(wl::escape_target(both), T::GuideTour);
    }
    tour.hifi_guide_open = true;
    EXPECT_FALSE(wl::escape_enabled(tour));

    wl::EscapeState sign_in;
    sign_in.sign_in_required = true;
    // The device picker is open as well, and sign-in still comes first.
    sign_in.device_picker_open = true;
    EXPECT_EQ(wl::escape_target(sign_in), T::SignIn);
}

TEST(WindowLogicServices, MissingKeyNotice) {
    // Entries are looked up by the provider's number. Qwen is 3, so this list has a key for Qwen
    // alone.
    const QVariant qwen_only = QVariantList{false, false, false, true};
    EXPECT_FALSE(wl::api_key_missing(true, false, qwen_only, ServiceProvider::Qwen));
    EXPECT_TRUE(wl::api_key_missing(true, false, qwen_only, ServiceProvider::Doubao));
    // The first flag must be set and the second clear before a key can be reported as absent; this
    // call and the next each break one of the two with the same list and provider.
    EXPECT_FALSE(wl::api_key_missing(false, false, qwen_only, ServiceProvider::Doubao));
    EXPECT_FALSE(wl::api_key_missing(true, true, qwen_only, ServiceProvider::Doubao));
    // A list that is too short counts as having no key: Qwen needs entry 3 and there is just entry
    // 0. An invalid variant, in the next check, is read the same way and does not fail.
    EXPECT_TRUE(wl::api_key_missing(true, false, QVariantList{true}, ServiceProvider::Qwen));
    EXPECT_TRUE(wl::api_key_missing(true, false, QVariant(), ServiceProvider::Doubao));
    // Qwen's number, 3, comes first, so a row position is not a provider number and must be mapped
    // through this list. The outer parentheses keep the commas inside the braces from splitting
    // the macro's arguments.
    EXPECT_EQ(wl::service_row_order(), (QList<int>{3, 0, 1, 2}));
}

TEST(WindowLogicVoicePicker, ContextsPickLists) {
    constexpr ServiceProvider D = ServiceProvider::Doubao, Q = ServiceProvider::Qwen;
    // Contexts 0 and 3 follow the provider. Context 1 refuses the Doubao list even for Doubao, and
    // context 2 takes it even for Qwen. The values 4 and -1 do not use it either, whatever the
    // provider says.
    struct Case {
        int context;
        ServiceProvider provider;
        bool doubao;
    } cases[] = {{0, Q, false}, {0, D, true}, {1, D, false}, {2, Q, true},
                 {3, D, true},  {3, Q, false}, {4, D, false}, {-1, D, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(wl::voice_picker_doubao(c.context, c.provider), c.doubao) << c.context;
    }
}

TEST(WindowLogicNodes, LabelsPlacementAndHighlight) {
    using Found = vokari::ui::FoundRegion;
    // The order of the questions matters. A region that was found is named at once, even when
    // signed out. Without one, being signed out is reported before the measurement, and only a
    // finished measurement with no result says unavailable.
    struct Case {
        Found region;
        bool signed_in, measured;
        const char *zh, *en;
    } cases[] = {{Found::NoRegionFound, false, true, "自动（登录后探测）", "Auto · sign in to check"},
                 {Found::NoRegionFound, true, false, "自动（探测中…）", "Auto · checking…"},
                 {Found::NoRegionFound, true, true, "自动（暂无测量结果）", "Auto · measurement unavailable"},
                 {Found::ShanghaiFound, false, false, "自动-上海", "Auto-Shanghai"},
                 {Found::SingaporeFound, true, true, "自动-新加坡", "Auto-Singapore"}};
    for (const auto& c : cases) {
        EXPECT_EQ(s(wl::auto_node_label(c.region, c.signed_in, c.measured, false)), c.zh);
        EXPECT_EQ(s(wl::auto_node_label(c.region, c.signed_in, c.measured, true)), c.en);
    }
    // Node 0 is the automatic choice and repeats the text passed in, so the caller must build that
    // label first. The value -1 gives the same name as node 2.
    EXPECT_EQ(s(wl::service_node_label(0, "A", false)), "A");
    EXPECT_EQ(s(wl::service_node_label(1, "A", false)), "上海");
    EXPECT_EQ(s(wl::service_node_label(2, "A", true)), "Singapore");
    EXPECT_EQ(s(wl::service_node_label(-1, "A", false)), "新加坡");
    EXPECT_EQ(wl::service_node_rows("A", true), (QStringList{"A", "Shanghai", "Singapore"}));

    // The card stays inside the window. At width 600 its left side may go no further than 600 -
    // 260 = 340. At width 260 that limit would be 0, so the margin of 10 wins. An anchor at 50
    // fits and is kept.
    EXPECT_DOUBLE_EQ(wl::node_picker_x(500, 600), 340);
    EXPECT_DOUBLE_EQ(wl::node_picker_x(100, 260), 10);
    EXPECT_DOUBLE_EQ(wl::node_picker_x(50, 600), 50);
    // The preferred place is 4 below the anchor: 40 + 30 + 4 = 74. Near the bottom the window sets
    // the limit, 400 - 144 = 256, and in a window 150 high the limit of 6 is raised to the margin
    // of 10.
    EXPECT_DOUBLE_EQ(wl::node_picker_y(QRectF(0, 350, 10, 30), 400), 256);
    EXPECT_DOUBLE_EQ(wl::node_picker_y(QRectF(0, 40, 10, 30), 150), 10);
    EXPECT_DOUBLE_EQ(wl::node_picker_y(QRectF(0, 40, 10, 30), 800), 74);
    // The highlight stops at both ends, 0 and 2, and does not wrap round.
    EXPECT_EQ(wl::node_highlight_step(2, true), 2);
    EXPECT_EQ(wl::node_highlight_step(0, false), 0);
    EXPECT_EQ(wl::node_highlight_step(1, true), 2);
}

TEST(WindowLogicSignIn, SendCodeAndWorkspaceError) {
    // A count above 0 shows the seconds left. Zero and negative values both give the plain label,
    // so a countdown that runs past its end cannot show a negative time.
    EXPECT_EQ(s(wl::sms_send_label(59, false)), "重新获取 (59s)");
    EXPECT_EQ(s(wl::sms_send_label(59, true)), "Resend (59s)");
    EXPECT_EQ(s(wl::sms_send_label(0, true)), "Send code");
    EXPECT_EQ(s(wl::sms_send_label(-4, false)), "获取验证码");
    EXPECT_EQ(s(wl::workspace_error_text(1, true)), "Invalid workspace ID or Beijing API URL");
    EXPECT_EQ(s(wl::workspace_error_text(2, false)), "业务空间保存失败，请重新保存");
    // Other states give an empty text, which lets the caller test for an error by looking at the
    // text alone.
    for (int state : {0, 3, -1}) EXPECT_TRUE(wl::workspace_error_text(state, false).isEmpty());
}

TEST(WindowLogicLists, ModelsAndListsReadTheSame) {
    QStringListModel model(QStringList{"a", "b"});
    // The variant holds a plain pointer and does not own the model, so the model has to outlive
    // it. Storing it as QObject* gives the type by which a reader can recognise a model.
    const QVariant as_model = QVariant::fromValue<QObject*>(&model);
    EXPECT_EQ(wl::list_count(as_model), 2);
    EXPECT_EQ(s(wl::row_text(as_model, 1)), "b");
    // Reading outside the rows is harmless by contract: past the end of a model or before the
    // start of a list gives an empty text, an invalid variant has 0 rows, and a flag beyond the
    // list reads false.
    EXPECT_EQ(s(wl::row_text(as_model, 2)), "");
    EXPECT_EQ(s(wl::row_text(QStringList{"a"}, -1)), "");
    EXPECT_EQ(wl::list_count(QVariant()), 0);
    EXPECT_FALSE(wl::row_flag(QVariantList{true}, 1));
}

TEST(WindowLogicOverlay, InstallTexts) {
    EXPECT_EQ(s(wl::install_overlay_title(true)), "Installing virtual devices");
    EXPECT_EQ(s(wl::install_overlay_body(true, true)),
              "Confirm the Windows administrator prompt. Audio devices will connect automatically after installation.");
    EXPECT_EQ(s(wl::install_overlay_body(false, false)), "请在 macOS 管理员授权窗口中确认。安装完成后会自动刷新音频设备。");
}

}  // namespace

