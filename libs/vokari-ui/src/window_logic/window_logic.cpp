/*
 * Decides what the window shows and allows, as functions that take the state as arguments and keep
 * none themselves: labels in Chinese or English, readiness and progress flags, picker rows and
 * places, and what Escape or the start button does. Lists arrive as QVariants that may hold a Qt
 * model or a plain list; list_entry hides the difference, and row_text and row_flag read through
 * it. Many rules split on venue_mode first, because the venue and the personal modes have their
 * own session flags, devices and languages. Where a function is a chain of tests, their order is
 * the priority.
 */
#include "vokari/ui/window_logic.hpp"

#include "vokari/ui/window_math.hpp"

#include <QAbstractItemModel>
#include <QMetaProperty>
#include <QVariantList>
#include <QVariantMap>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace vokari::ui::window_logic {

namespace {

constexpr int personal = static_cast<int>(SessionMode::Meeting);

QAbstractItemModel* as_model(const QVariant& list) {
    // Null for whatever is not a model, a null object included, so callers can go on to try the
    // value as a plain list.
    return list.canConvert<QObject*>() ? qobject_cast<QAbstractItemModel*>(list.value<QObject*>()) : nullptr;
}

QVariant model_role(QAbstractItemModel* model, int index, const QByteArray& role_name) {
    const QModelIndex at = model->index(index, 0);
    const auto roles = model->roleNames();
    if (role_name.isEmpty()) {
        // Without a role name the display role is asked first; an invalid answer is taken to mean
        // that the model has no such role.
        QVariant shown = model->data(at, Qt::DisplayRole);
        if (shown.isValid()) return shown;
        // A model without a display role: its first named role carries the row.
        if (roles.isEmpty()) return {};
        // roleNames is a hash without a fixed order, so the lowest role number is taken to get the
        // same role each time: of 258 and 257, role 257.
        return model->data(at, std::min_element(roles.keyBegin(), roles.keyEnd()).operator*());
    }
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        if (it.value() == role_name) return model->data(at, it.key());
    return {};
}

QVariant list_entry(const QVariant& list, int index) {
    // Negative indexes, such as the -1 of an unset choice, and indexes past the end give an
    // invalid value, so callers need no range check.
    if (index < 0) return {};
    if (auto* model = as_model(list)) return index < model->rowCount() ? model_role(model, index, {}) : QVariant();
    if (list.canConvert<QVariantList>()) {
        const QVariantList items = list.toList();
        return index < items.size() ? items.at(index) : QVariant();
    }
    return {};
}

QString row_or_empty(const QVariant& list, int index) { return row_text(list, index); }

}  // namespace

int list_count(const QVariant& list) {
    if (auto* model = as_model(list)) return model->rowCount();
    if (list.canConvert<QVariantList>()) return static_cast<int>(list.toList().size());
    return 0;
}

QString row_text(const QVariant& list, int index) {
    const QVariant entry = list_entry(list, index);
    return entry.isValid() ? entry.toString() : QString();
}

QVariant row_field(const QVariant& list, int index, const QString& field) {
    if (index < 0) return {};
    // A model is asked for the role named like the field; a plain list falls through to its row,
    // read as a map first and then as a gadget.
    if (auto* model = as_model(list))
        return index < model->rowCount() ? model_role(model, index, field.toUtf8()) : QVariant();
    const QVariant row = list_entry(list, index);
    if (row.canConvert<QVariantMap>()) return row.toMap().value(field);
    if (const QMetaObject* meta = row.metaType().metaObject()) {
        // A row gadget: read the field by its property name.
        const int at = meta->indexOfProperty(field.toUtf8().constData());
        if (at >= 0) return meta->property(at).readOnGadget(row.constData());
    }
    return {};
}

bool row_flag(const QVariant& list, int index) {
    const QVariant entry = list_entry(list, index);
    // An entry that is missing counts as false, so a list too short for the index reads as not
    // set.
    return entry.isValid() && entry.toBool();
}

bool venue_mode(SessionMode mode) { return mode == SessionMode::Venue; }

bool session_busy(SessionMode mode, bool venue_live, bool session_active, bool audio_preparing) {
    // A personal session counts as busy already while its audio is being prepared; for the venue,
    // venue_live alone decides.
    return venue_mode(mode) ? venue_live : (session_active || audio_preparing);
}

bool live_connecting(SessionMode mode, VenueState venue_state, SessionPhase phase, bool audio_preparing) {
    if (venue_mode(mode)) return venue_state == VenueState::VenueConnecting;
    return phase == SessionPhase::Connecting || audio_preparing;
}

bool live_connected(SessionMode mode, bool venue_live, VenueState venue_state, bool session_started) {
    return venue_mode(mode) ? (venue_live && venue_state != VenueState::VenueConnecting) : session_started;
}

bool current_connection_failed(SessionMode mode, VenueState venue_state, SessionPhase phase) {
    if (venue_mode(mode)) return venue_state == VenueState::VenueFailed;
    return phase == SessionPhase::Failed;
}

bool live_captions_shown(SessionMode mode, bool venue_live, bool venue_session_active, bool session_active, bool failed) {
    // A failed personal session keeps its captions in view; in venue mode the failed flag is not
    // looked at.
    return venue_mode(mode) ? (venue_live && venue_session_active) : (session_active || failed);
}

QString live_price_text(SessionMode mode, bool speak_input_ready, bool listen_source_ready, const QString& price_summary,
                        bool english) {
    // Asks for audio only when neither side is ready: one ready source is enough to go on to the
    // price. The venue skips this test.
    if (!venue_mode(mode) && !speak_input_ready && !listen_source_ready) return pick(english, "待选音频", "Select audio");
    if (!price_summary.isEmpty()) return pick(english, "%1 分钟", "%1 min").arg(price_summary);
    return pick(english, "待定", "Pending");
}

// Row 0 stands for no microphone. A row of -1, nothing chosen, is not the same and gives false.
bool microphone_off(SessionMode mode, int speak_input_index) { return !venue_mode(mode) && speak_input_index == 0; }

bool service_ready(SessionMode mode, bool managed_service, bool venue_key_ready, bool personal_key_ready) {
    if (managed_service) return true;
    return venue_mode(mode) ? venue_key_ready : personal_key_ready;
}

bool live_routes_ready(SessionMode mode, const RouteFlags& f) {
    if (venue_mode(mode)) return f.venue_speak_input_ready && f.venue_voice_output_ready;
    // On Windows the meeting bus may be chosen before its cable is ready. It passes here as long
    // as the cable is not marked absent and the voice output is ready, even with routes_ready
    // false.
    return f.routes_ready ||
           (f.windows_platform && f.meeting_bus_selected && !f.hifi_cable_absent && f.voice_output_ready);
}

bool headphones_route_active(SessionMode mode, bool windows_platform, bool hifi_cable_ready, bool meeting_bus_selected) {
    // Either reason is enough: a cable that is ready but not chosen still leaves the headphones
    // route active.
    return windows_platform && !venue_mode(mode) && (!hifi_cable_ready || !meeting_bus_selected);
}

bool hifi_cable_offer_visible(SessionMode mode, bool windows_platform, bool hifi_cable_absent, bool session_active) {
    return windows_platform && hifi_cable_absent && !venue_mode(mode) && !session_active;
}

QString microphone_role_label(SessionMode mode, bool english) {
    return venue_mode(mode) ? pick(english, "采集设备", "Capture device") : pick(english, "我的麦克风", "My microphone");
}

QString speaker_role_label(SessionMode mode, bool venue_several_outputs, bool english) {
    if (!venue_mode(mode)) return pick(english, "我的扬声器", "My speakers");
    return venue_several_outputs ? pick(english, "输出 1 扬声器", "Output 1 speaker") : pick(english, "播报扬声器", "Playback speaker");
}


QString service_name(ServiceProvider provider, bool english) {
    switch (provider) {
    case ServiceProvider::Doubao: return pick(english, "豆包同声传译", "Doubao Interpreter");
    case ServiceProvider::Gemini: return QStringLiteral("Gemini Live");
    case ServiceProvider::OpenAI: return QStringLiteral("OpenAI Realtime");
    case ServiceProvider::Qwen: return pick(english, "千问 Live", "Qwen Live");
    default: return {};
    }
}

QString voice_row_label(const QVariant& options, int index, bool english) {
    // A negative index means that the saved voice cannot be found in the options, so a sentence
    // takes the label's place. An index past the end gives an empty label through row_text.
    if (index < 0) return pick(english, "已保存的音色不可用，请重新选择", "The saved voice is unavailable; choose another voice");
    return row_text(options, index);
}

namespace {
QString saved_voice_label(int index, const QVariant& options, bool english) { return voice_row_label(options, index, english); }
}  // namespace

QString current_voice_label(SessionMode mode, ServiceProvider service_provider, const VoiceChoice& v, bool english) {
    if (venue_mode(mode)) return saved_voice_label(v.venue_index, v.venue_options, english);
    if (service_provider == ServiceProvider::Doubao) return saved_voice_label(v.doubao_index, v.doubao_options, english);
    if (service_provider == ServiceProvider::Qwen)
        return saved_voice_label(v.qwen_index, v.qwen_options, english);
    // Providers without a voice list here leave the choice to the service.
    return pick(english, "服务默认音色", "Service default voice");
}

namespace {
// The pair's languages named in the interface language, as Settings names them.
QString pair_language_name(bool chinese, bool english) {
    return chinese ? pick(english, "中文", "Chinese") : pick(english, "英语", "English");
}
}  // namespace

QString source_language_label(SessionMode mode, const LanguageChoice& c, bool english) {
    if (venue_mode(mode)) return row_or_empty(c.venue_options, c.venue_index);
    // Compares with == where target_language_label uses !=, so the two personal labels are always
    // opposite: ChineseToEnglish gives Chinese here and English there.
    return pair_language_name(c.pair == LanguagePair::ChineseToEnglish, english);
}

QString target_language_label(SessionMode mode, const LanguageChoice& c, bool english) {
    if (venue_mode(mode)) {
        // Only the target asks the user to choose; a source index of -1 gives an empty label.
        if (c.venue_index < 0) return pick(english, "请选择目标语言", "Choose a target language");
        return row_or_empty(c.venue_options, c.venue_index);
    }
    return pair_language_name(c.pair != LanguagePair::ChineseToEnglish, english);
}

DeviceList device_picker_list(bool armed, DeviceRole role, bool venue_picker, bool input, bool output) {
    // The cable route is tested first, and only while armed; without armed the same role falls to
    // the lists below.
    if (armed && role == DeviceRole::SpeakerRouteRole) return DeviceList::CableRoute;
    if (venue_picker) return input ? DeviceList::VenueInputs : DeviceList::VenueOutputs;
    if (input) return DeviceList::Inputs;
    return output ? DeviceList::Outputs : DeviceList::ListenSources;
}

QString headphones_capture_label(bool english) {
    return pick(english, "你的耳机 · 在 Vokari 中采集会议应用", "Your headphones · capture meeting app in Vokari");
}

QStringList cable_route_rows(bool hifi_cable_ready, bool meeting_bus_selected, bool english) {
    if (hifi_cable_ready) return {QStringLiteral("Hi-Fi Cable"), headphones_capture_label(english)};
    // The meeting bus stays the choice while its cable is away: the list names it, not ready, as
    // the rows that show the choice do.
    if (meeting_bus_selected)
        return {pick(english, "Hi-Fi Cable（未就绪）", "Hi-Fi Cable (not ready)"), headphones_capture_label(english)};
    // One row is left, so index 0 now means headphones, while in the two lists above headphones is
    // index 1.
    return {headphones_capture_label(english)};
}

int device_picker_selected_row(DeviceList list, bool hifi_cable_ready, bool meeting_bus_selected,
                              const DeviceIndexes& i) {
    switch (list) {
    // Follows cable_route_rows: a ready cable puts headphones in row 1. Without it row 0 is right
    // either way, being the bus marked not ready when that is chosen and headphones when it is
    // not.
    case DeviceList::CableRoute: return (!hifi_cable_ready || meeting_bus_selected) ? 0 : 1;
    case DeviceList::VenueInputs: return i.venue_speak_input;
    case DeviceList::VenueOutputs: return i.venue_voice_output;
    case DeviceList::Inputs: return i.speak_input;
    case DeviceList::Outputs: return i.voice_output;
    case DeviceList::ListenSources: return i.listen_source;
    }
    return 0;
}

bool device_picker_role_named(DeviceRole role) {
    switch (role) {
    case DeviceRole::ConsoleMicrophoneRole:
    case DeviceRole::ConsoleSpeakerRole:
    case DeviceRole::LiveMicrophoneRole:
    case DeviceRole::LiveSpeakerRole:
    case DeviceRole::ListenSourceRole:
    case DeviceRole::SpeakerRouteRole: return true;
    case DeviceRole::NoDeviceRole: break;
    }
    return false;
}

// A role without an anchor of its own ignores the rectangle and takes the fixed place.
double device_picker_x(DeviceRole role, const QRectF& anchor) { return device_picker_role_named(role) ? anchor.x() : 520.0; }

double device_picker_y(DeviceRole role, const QRectF& anchor, double default_y) {
    // With an anchor at y 200 and 40 high, the first pair gives 194, the console pair 246 and the
    // live pair 190.
    switch (role) {
    case DeviceRole::ListenSourceRole:
    case DeviceRole::SpeakerRouteRole: return anchor.y() - 6;
    case DeviceRole::ConsoleMicrophoneRole:
    case DeviceRole::ConsoleSpeakerRole: return anchor.y() + anchor.height() + 6;
    case DeviceRole::LiveMicrophoneRole:
    case DeviceRole::LiveSpeakerRole: return anchor.y() + anchor.height() - 50;
    default: return default_y;
    }
}

QString chinese_language_label(bool english) {
    const QString name = pick(english, "中文", "Chinese");
    // In English the label carries both names, 中文 · Chinese; in Chinese the one name is enough.
    // english_language_label does the reverse.
    return english ? QStringLiteral("中文 · ") + name : name;
}

QString english_language_label(bool english) {
    return english ? QStringLiteral("English") : QStringLiteral("English · ") + pick(english, "英语", "English");
}


QString setup_tips_title(int step, bool english) {
    // A step other than 0 or 1 gets the last tip, here and in setup_tips_body, so title and body
    // stay matched.
    if (step == 0) return pick(english, "麦克风与耳机", "Microphone and headphones");
    if (step == 1) return pick(english, "会议软件的声音设置", "Your meeting app's audio");
    return pick(english, "耳返：预听自己的译声", "Preview your translated voice");
}

QString setup_tips_body(int step, bool english, bool windows_platform, bool meeting_bus_selected) {
    if (step == 0)
        return pick(english,
                    "麦克风选择你实际讲话使用的设备，Vokari 的扬声器建议选择耳机。耳机能避免播放的声音被麦克风再次收录，减少回声和重复翻译。",
                    "Choose the microphone you speak into and use headphones for Vokari's speakers. Headphones keep "
                    "playback from being captured again, helping avoid echo and repeated translation.");
    if (step == 1) {
        // The Windows text differs by where the meeting app's speaker goes: to the cable when the
        // meeting bus is chosen, to the headphones otherwise. The text after both names the
        // devices used outside Windows.
        if (windows_platform && meeting_bus_selected)
            return pick(english,
                        "会议软件的麦克风选择 CABLE Output，把你的译声发送给对方；扬声器选择 Hi-Fi Cable Input，把会议原声送进 "
                        "Vokari，再由你选择的耳机播放译声。",
                        "In the meeting app, use CABLE Output as the microphone to send your translated voice. Use "
                        "Hi-Fi Cable Input as its speaker to send the original meeting audio into Vokari; you hear the "
                        "translation through your selected headphones.");
        if (windows_platform)
            return pick(english,
                        "会议软件的麦克风选择 CABLE Output，让对方听到你的译声；扬声器选择耳机。Vokari "
                        "会从你选定的会议应用或系统声音中获取对方原声。",
                        "In the meeting app, use CABLE Output as the microphone so others hear your translated voice. "
                        "Use your headphones as its speaker. Vokari captures the original audio from your selected "
                        "meeting app or system source.");
        return pick(english,
                    "会议软件的麦克风选择 VokariVirtualMic，把你的译声送给对方；扬声器选择 VokariMeetingBus，把对方原声送进 "
                    "Vokari，再从你选择的耳机播放译声。",
                    "In the meeting app, use VokariVirtualMic as the microphone to send your translated voice, and "
                    "VokariMeetingBus as the speaker to feed the original audio into Vokari. Vokari plays the "
                    "translation through your selected headphones.");
    }
    return pick(english,
                "耳返让你在耳机中预听正在发给会议的译声。需要确认效果时开启，并在这里调整音量；关闭耳返只关闭本机预听，不影响对方收到翻译。建议始终使用耳机。",
                "Monitoring lets you hear the translated voice being sent to the meeting. Enable it when you want to "
                "check the result and adjust its volume here. Turning it off only mutes your local preview; the "
                "meeting still receives the translation. Use headphones.");
}

QUrl meeting_setup_picture(bool english, bool linux_platform) {
    // Linux keeps the Windows steps, with the names its own sound server gives the devices.
    const QString platform = linux_platform ? QStringLiteral("linux") : QStringLiteral("windows");
    // The two-argument arg fills %1 with the language and %2 with the platform, so English on
    // Linux gives meeting_setup_en_linux.png. Platforms other than Linux share the windows
    // pictures.
    return QUrl(QStringLiteral("qrc:/vokari/ui/pictures/meeting_setup_%1_%2.png")
                    .arg(english ? QStringLiteral("en") : QStringLiteral("zh"), platform));
}

ServiceProvider key_dialog_provider(bool key_dialog_venue, ServiceProvider venue_service_provider,
                                    ServiceProvider service_provider) {
    return key_dialog_venue ? venue_service_provider : service_provider;
}


StartStopAction start_stop_action(SessionMode mode, bool audio_preparing, bool session_active, bool routes_ready,
                                  bool ready) {
    // The venue, and a personal session still preparing its audio, are toggled before the device
    // and service tests are reached.
    if (venue_mode(mode) || audio_preparing) return StartStopAction::Toggle;
    // Stop comes before the device test, so a session can still be ended after a device has gone.
    if (session_active) return StartStopAction::Stop;
    // Devices are asked for before the service: with both missing, the user is sent to the devices
    // first.
    if (!routes_ready) return StartStopAction::CheckDevices;
    if (!ready) return StartStopAction::RequestStart;
    return StartStopAction::Start;
}

// The hi-fi guide turns Escape off as the update dialog does, even with other things open.
// escape_target has no test for the guide, so this function has to be asked first.
bool escape_enabled(const EscapeState& s) {
    // The client update dialog is the topmost popup and the first in the order: while it is shown
    // Escape is its own, and a required update swallows the key.
    if (s.update_available || s.hifi_guide_open) return false;
    return s.session_stopped_visible || s.sign_in_required || s.sign_in_dialog_open ||
           s.postpaid_voice_confirm_visible || s.voice_library_open ||
           s.delete_record_dialog_open || s.low_balance || s.driver_install_dialog_open || s.monitor_volume_dragging ||
           s.list_overlay_open || s.device_picker_open || s.language_picker_open || s.service_picker_open ||
           s.settings_visible || s.guide_tour_shown;
}

// The first match wins, so the order has to follow what lies on top. With a device picker open
// over the settings, the first Escape goes to DevicePicker, and once that is closed the next goes
// to SettingsWindow.
EscapeTarget escape_target(const EscapeState& s) {
    // The update dialog's popup answers Escape itself and hides everything beneath it.
    if (s.update_available) return EscapeTarget::Nothing;
    if (s.session_stopped_visible) return EscapeTarget::SessionErrorDialog;
    if (s.sign_in_dialog_open || s.sign_in_required) return EscapeTarget::SignIn;
    if (s.postpaid_voice_confirm_visible) return EscapeTarget::PostpaidVoiceConfirm;
    if (s.voice_training_open) return EscapeTarget::VoiceCreationDialog;
    if (s.reference_reading_active) return EscapeTarget::ReferenceReading;
    if (s.voice_library_open) return EscapeTarget::VoiceQuery;
    if (s.monitor_volume_dragging) return EscapeTarget::MonitorVolume;
    if (s.delete_record_dialog_open) return EscapeTarget::AuxiliaryDialog;
    if (s.low_balance) return EscapeTarget::LowBalance;
    if (s.driver_install_dialog_open) return EscapeTarget::DriverInstallPrompt;
    if (s.list_overlay_open) return EscapeTarget::VoicePicker;
    if (s.device_picker_open) return EscapeTarget::DevicePicker;
    if (s.language_picker_open) return EscapeTarget::LanguagePicker;
    if (s.service_picker_open) return EscapeTarget::ServicePicker;
    if (s.settings_visible) return EscapeTarget::SettingsWindow;
    // Last: the tour's card leaves the window usable, so whatever opened over it closes first.
    if (s.guide_tour_shown) return EscapeTarget::GuideTour;
    return EscapeTarget::Nothing;
}

// The service numbers in the order of the rows: the first row is service 3 and the second service
// 0. Each number from 0 to 3 stands here once.
QList<int> service_row_order() { return {3, 0, 1, 2}; }

// A user who is signed out or on the managed service is never told that a key is missing. A flags
// list too short for the provider counts as a missing key.
bool api_key_missing(bool signed_in, bool managed_service, const QVariant& provider_flags,
                     ServiceProvider active_provider) {
    // The flags are in provider order.
    return signed_in && !managed_service && !row_flag(provider_flags, static_cast<int>(active_provider));
}


bool voice_picker_doubao(int context, ServiceProvider service_provider) {
    // This context gives true whatever the service is; the next two follow the chosen service, and
    // other contexts get false.
    if (context == static_cast<int>(VoiceContext::InSettingsDoubao)) return true;
    if (context == static_cast<int>(VoiceContext::InSettings) || context == static_cast<int>(VoiceContext::HostedPanel))
        return service_provider == ServiceProvider::Doubao;
    return false;
}


QString auto_node_label(FoundRegion region, bool signed_in, bool region_measured, bool english) {
    // A region already found is shown even when signed out; the explanations below apply only when
    // none was found.
    if (region == FoundRegion::ShanghaiFound) return pick(english, "自动-上海", "Auto-Shanghai");
    if (region == FoundRegion::SingaporeFound) return pick(english, "自动-新加坡", "Auto-Singapore");
    if (!signed_in) return pick(english, "自动（登录后探测）", "Auto · sign in to check");
    if (!region_measured) return pick(english, "自动（探测中…）", "Auto · checking…");
    return pick(english, "自动（暂无测量结果）", "Auto · measurement unavailable");
}

QString service_node_label(int node_index, const QString& auto_label, bool english) {
    if (node_index == static_cast<int>(ServiceNode::Automatic)) return auto_label;
    if (node_index == static_cast<int>(ServiceNode::Shanghai)) return pick(english, "上海", "Shanghai");
    return pick(english, "新加坡", "Singapore");
}

QStringList service_node_rows(const QString& auto_label, bool english) {
    return {auto_label, pick(english, "上海", "Shanghai"), pick(english, "新加坡", "Singapore")};
}

QString node_latency_text(const QList<NodeLatencyShown>& measured, bool english) {
    QStringList parts;
    for (const auto& m : measured) {
        if (m.region == FoundRegion::NoRegionFound) continue;
        const QString name = m.region == FoundRegion::ShanghaiFound ? pick(english, "上海", "Shanghai")
                                                                    : pick(english, "新加坡", "Singapore");
        // A negative time is shown as 0. Results of 12 and 80 read Shanghai 12 ms · Singapore 80
        // ms.
        parts << QStringLiteral("%1 %2 ms").arg(name).arg(std::max(0, m.milliseconds));
    }
    if (parts.isEmpty()) return pick(english, "尚无节点延迟测量结果", "No node latency measurements yet");
    return parts.join(QStringLiteral(" · "));
}

namespace {
constexpr double node_card_width = 250;
constexpr double node_card_height = 132;
}  // namespace

double node_picker_x(double anchor_x, double window_width) {
    // Keeps a margin of 10. In a window 800 wide the card starts at 540 at most, so an anchor at
    // 700 moves it to 540. In one only 200 wide the inner limit is -60 and the outer max sets 10,
    // keeping the left edge in view.
    return std::max(10.0, std::min(anchor_x, window_width - node_card_width - 10));
}

double node_picker_y(const QRectF& anchor, double window_height) {
    // Opens 4 below the anchor, or higher if the card would run off: in a window 600 high the
    // limit is 456, so an anchor ending at 530 gives 456, not 534.
    return std::max(10.0, std::min(anchor.y() + anchor.height() + 4, window_height - node_card_height - 12));
}

int node_highlight_step(int highlight, bool down) {
    // Stops at the ends and does not wrap: 2 stays 2 going down, 0 stays 0 going up. From -1, no
    // highlight, either direction gives 0.
    return down ? std::min(saturating_increment(highlight), 2) : std::max(highlight - 1, 0);
}

QString sms_send_label(int cooldown, bool english) {
    if (cooldown <= 0) return pick(english, "获取验证码", "Send code");
    // A cooldown of 42 gives Resend (42s); at 0 or below the first label returns.
    return pick(english, "重新获取", "Resend") + QStringLiteral(" (") + QString::number(cooldown) + QStringLiteral("s)");
}

QString workspace_error_text(int save_state, bool english) {
    if (save_state == static_cast<int>(WorkspaceSaveState::Invalid))
        return pick(english, "业务空间 ID 或北京 API URL 无效", "Invalid workspace ID or Beijing API URL");
    if (save_state == static_cast<int>(WorkspaceSaveState::WriteFailed))
        return pick(english, "业务空间保存失败，请重新保存", "Workspace not saved. Please try again.");
    return {};
}

// Equal heights do not overflow, so content that fits exactly counts as fitting.
bool content_overflows(double content_height, double visible_height) { return content_height > visible_height; }

double laid_out_position(const QVariantList& positions, int index) {
    // An index outside the list means that the layout and its caller disagree. qFatal ends the
    // program there, so positions[index] is read only in range.
    if (index < 0 || index >= positions.size())
        qFatal("layer layout has %lld laid-out positions, entry %d was asked for",
               static_cast<long long>(positions.size()), index);
    return positions[index].toDouble();
}

QString install_overlay_title(bool english) { return pick(english, "正在安装虚拟声卡", "Installing virtual devices"); }

QString install_overlay_body(bool english, bool windows_platform) {
    if (windows_platform)
        return pick(english, "请在 Windows 管理员授权窗口中确认。安装完成后将自动连接音频设备。",
                    "Confirm the Windows administrator prompt. Audio devices will connect automatically after "
                    "installation.");
    return pick(english, "请在 macOS 管理员授权窗口中确认。安装完成后会自动刷新音频设备。",
                "Confirm in the macOS authorization window. Audio devices refresh automatically when it finishes.");
}

}  // namespace vokari::ui::window_logic
