// What the engine loop does with a current start command: choose the route, build the provider
// or the managed transport, bind it to the signed-in account, wire the session's channels and
// spawn the direction's session task. A failure ends the start and is shown; it never stops the
// loop or the other direction.
#include <random>

#include <fmt/format.h>

#include "engine_state.hpp"
#include "vokari/core/log.hpp"
#include "vokari/providers/redact.hpp"

namespace vokari::engine {

// The generator is per thread, so no lock is needed. Two random_device draws fill the low and high
// halves of its 64-bit seed.
std::string new_usage_session_id() {
    static thread_local std::mt19937_64 rng{std::random_device{}() ^
                                            (static_cast<std::uint64_t>(std::random_device{}()) << 32)};
    std::uint64_t hi = rng();
    std::uint64_t lo = rng();
    hi = (hi & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;  // version 4
    lo = (lo & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;  // variant 10
    // hi fills the first three groups and lo the last two. The version digit therefore opens the
    // third group and the variant bits open the fourth.
    return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", hi >> 32, (hi >> 16) & 0xFFFF, hi & 0xFFFF, lo >> 48,
                       lo & 0xFFFFFFFFFFFFULL);
}

namespace detail {
namespace {

// True only when the key for this kind is set and not empty. A kind outside the switch leaves the
// pointer null and gives false.
bool key_present(ProviderKind kind, const providers::ProviderKeys& keys) {
    const std::optional<std::string>* key = nullptr;
    switch (kind) {
        case ProviderKind::Doubao: key = &keys.doubao_api_key; break;
        case ProviderKind::Gemini: key = &keys.gemini_api_key; break;
        case ProviderKind::OpenAI: key = &keys.openai_api_key; break;
        case ProviderKind::Qwen: key = &keys.dashscope_api_key; break;
    }
    return key && *key && !(*key)->empty();
}

}  // namespace

// The session report needs an admission, but the message does not, so a command without one still
// shows its failure. The stamp pairs the live counter with this start's generation, which lets a
// receiver tell an outdated message.
void EngineLoop::start_failed(const DirectionCommand& command, const providers::ProviderError& error, bool redact) {
    if (command.admission) report_session_error(command.admission->client_events.get(), error, command.direction);
    const std::string text = redact ? providers::translate::redact_secrets(error.to_string()) : error.to_string();
    if (in_.ui) in_.ui->access_check_failure(command.direction, GenerationStamp{in_.counters[index(command.direction)], command.generation}, text);
}

// The command must carry a start request, as it is dereferenced at once. Up to the point where the
// bill id is made, a failure returns with nothing stored in the loop's per-direction state; the
// channels, worker and task are set up after that.
void EngineLoop::start_direction(const DirectionCommand& command) {
    const Direction d = command.direction;
    const std::uint64_t g = command.generation;
    const audio::GenerationCell counter = in_.counters[index(d)];
    const StartRequest& start = *command.start;
    const ProviderKind kind = start.kind;
    const ProviderDefaults& defaults = provider_defaults(kind);

    if (!in_.account) {
        if (in_.ui) in_.ui->access_check_failure(d, GenerationStamp{counter, g}, "Vokari 服务端尚未配置");
        return;
    }
    // A start that has been overtaken ends quietly, because a newer command now owns the
    // direction.
    if (!audio::holds(counter, g)) return;
    // With no personal mode source the start counts as personal.
    const bool personal = in_.personal_mode ? in_.personal_mode->get() : true;
    if (personal && command.admission && command.admission->client_events) {
        command.admission->client_events->set_route(std::nullopt, std::string(defaults.route_name), false);
    }
    const providers::ProviderKeys keys = in_.keys ? in_.keys->get() : providers::ProviderKeys{};
    // Without settings a default config is used, so a missing settings object is not a failure.
    auto resolved = in_.settings ? in_.settings->resolve_session_voice(kind, keys)
                                 : Result<providers::ProviderSessionConfig>(providers::ProviderSessionConfig{});
    if (!resolved) {
        start_failed(command, providers::passed_text(resolved.error()), true);
        return;
    }
    providers::ProviderSessionConfig config = std::move(resolved).value();
    config.connect = in_.connect;
    // A managed start clears both saved voices and puts the proxy route into the config, which is
    // then handed to the managed transport.
    if (!personal) {
        config.doubao_saved_voice.reset();
        config.qwen_saved_voice.reset();
        const std::string token = in_.account->valid_access_token().value_or("");
        auto url = in_.account->provider_proxy_url(kind);
        if (!url) {
            start_failed(command, providers::passed_text(url.error()), false);
            return;
        }
        config.managed_route = providers::ManagedRoute{*url, token, std::nullopt, api::SessionMode::Meeting, d};
    }
    // Checked again because the settings and account lookups ran since the first check. A stop in
    // that time ends the start here, before a transport is built.
    if (!audio::holds(counter, g)) return;
    log::out(fmt::format("VOKARI_CMD {} {} route=Live", d == kSpeak ? "Speak" : "Listen", defaults.log_name));

    std::shared_ptr<StartAdmission> admission = command.admission;
    TransportPtr transport;
    if (personal) {
        // A factory, when set, replaces the built-in provider construction.
        auto provider = in_.provider_factory ? in_.provider_factory(kind, keys, config)
                                             : providers::runtime::build_provider(kind, keys, config);
        if (!provider) {
            start_failed(command, provider.error(), true);
            return;
        }
        transport = std::make_unique<ProviderTransport>(std::move(provider).value());
        // A personal start without an admission creates its own, so its client events exist from
        // here on. A managed start passes the command's admission to its transport as it is,
        // possibly null.
        if (!admission) {
            auto own = in_.account->new_start_admission(api::SessionMode::Meeting, api::AccessMode::PersonalKey);
            if (!own) {
                start_failed(command, providers::passed_text(own.error()), true);
                return;
            }
            admission = std::move(own).value();
        }
    } else {
        ManagedMeetingTransport::Parts parts;
        parts.account = in_.account;
        parts.kind = kind;
        parts.keys = keys;
        parts.config = config;
        parts.node_preference = in_.settings ? in_.settings->translation_node() : api::NodePreference::Auto;
        parts.direction = d;
        parts.command_admission = command.admission;
        parts.monitor = in_.monitor;
        parts.speak_generation = current(kSpeak);
        parts.client_events = command.admission ? command.admission->client_events : nullptr;
        // A placeholder error, as the result type needs a value; both branches below overwrite it.
        Result<TransportPtr, Error> managed = Err(Error());
        if (in_.rtc_sdk_audio && (kind == ProviderKind::Doubao || kind == ProviderKind::Qwen)) {
            // The plan describes both directions, not just the one being started: the requested
            // flags, both playback queues and the language codes for speak and listen.
            parts.plan = ManagedPlan{command.requested_directions, in_.queues,
                                     {direction_language_codes(kind, kSpeak, start.setting),
                                      direction_language_codes(kind, kListen, start.setting)}};
            managed = ManagedMeetingTransport::create(std::move(parts));
        } else {
            managed = ManagedMeetingTransport::create_for_scope(std::move(parts), api::SessionMode::Meeting);
        }
        if (!managed) {
            start_failed(command, ManagedMeetingTransport::start_failure(managed.error()), true);
            return;
        }
        transport = std::move(managed).value();
    }

    // May be null, so the code that receives it has to check before recording.
    const std::shared_ptr<ClientEvents> events = admission ? admission->client_events : nullptr;
    auto identity = in_.account->signed_in_identity();
    // Returning here also destroys the transport just built, since the local pointer owns it.
    if (!identity) {
        start_failed(command, providers::passed_text(identity.error()), true);
        return;
    }
    AccountBoundTransport::Parts bound;
    bound.account = in_.account;
    bound.identity = *identity;
    bound.inner = std::move(transport);
    bound.personal = personal;
    bound.kind = kind;
    bound.key_present = key_present(kind, keys);
    bound.client_events = events;
    bound.start_limit = in_.timings.start_limit;

    const std::string bill_id = new_usage_session_id();
    // The entry must be in place before the task can report usage under the same id. A command
    // without an archive context adds no entry, and archive_usage ignores a record whose id it
    // cannot find.
    if (command.archive_context) pending_[bill_id] = PendingUsage{command.archive_context, personal};

    DirectionLink::Parts link;
    link.transport = std::make_unique<AccountBoundTransport>(std::move(bound));
    link.live = live_tx_;
    link.status = dirs_[index(d)].status;
    link.client_events = events;
    link.generation = g;
    link.direction = d;
    // Ready time is measured from the start instant of the client events when there are any,
    // otherwise from when the command was built.
    link.started = events ? events->start_instant() : command.instant;
    link.admission = admission;

    StopSender stop(false);
    StopSignal stop_rx = stop.subscribe();
    // One account check per meeting session, beside its listen direction.
    if (d == kListen) {
        // Captures its values instead of references, so it does not depend on this call's stack or
        // on the command.
        auto report = [ui = in_.ui, stamp = GenerationStamp{counter, g}](std::string text) {
            if (ui) ui->access_check_failure(kListen, stamp, std::move(text));
        };
        // Has to come before stop_rx is moved into the task below, so that one stop sender serves
        // both the check and the task.
        in_.account->spawn_meeting_account_check(executor_, personal, counter, g, stop_rx, std::move(report));
    }

    DirectionTaskInputs task;
    task.setting = start.setting;
    task.direction = d;
    task.kind = kind;
    task.converter = InputConverter::preset(kind, d, defaults.input_rate, defaults.packet_bytes);
    task.stop = std::move(stop_rx);
    std::optional<Sender<CaptureInput>> speak_forward;
    // Speak gets a new channel whose sending end becomes mic_forward_, and its playback worker
    // also gets the monitor feed. Listen takes its receiver from the capture sender, or a default
    // one when there is none, and has no monitor feed.
    if (d == kSpeak) {
        auto [tx, rx] = make_channel<CaptureInput>(kMicForwardCapacity);
        task.capture = std::move(rx);
        speak_forward = std::move(tx);
        task.playback = audio::worker::spawn_audio_worker(executor_, dirs_[index(d)].playback, counter, g, monitor_feed_);
    } else {
        task.capture = in_.capture_sender ? in_.capture_sender->reset_channel() : Receiver<CaptureInput>();
        task.playback = audio::worker::spawn_audio_worker(executor_, dirs_[index(d)].playback, counter, g, std::nullopt);
    }
    task.provider = std::make_unique<DirectionLink>(std::move(link));
    task.bill_id = bill_id;
    task.usage_sink = usage_tx_;
    // Relay and playback worker get the same counter and generation as the task, which ties them
    // to this start.
    task.caption_relay = spawn_engine_worker_task(executor_, caption_tx_, counter, g);
    task.notices = notice_tx_;
    task.client_events = events;
    task.generation = g;
    task.timings = in_.timings.drive;

    // The stored stop sender must be the one whose signal this task holds, so task and stop are
    // replaced together.
    dirs_[index(d)].task = spawn(executor_, d == kSpeak ? speak_direction_task(std::move(task)) : listen_direction_task(std::move(task)));
    dirs_[index(d)].stop = std::move(stop);
    // Set for speak only; a listen start leaves the current microphone forward in place.
    if (speak_forward) mic_forward_ = std::move(*speak_forward);
}

}  // namespace detail
}  // namespace vokari::engine
