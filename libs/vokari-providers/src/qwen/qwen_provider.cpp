/*
 * Opens a Qwen realtime session over a websocket, streams 16 kHz PCM into it and logs how quickly
 * speech is answered. start settles language, voice and route before it connects, then runs the
 * setup exchange under a single deadline and hands the websocket to the session's tasks. From then
 * on try_send_audio and the reader callback work on the same QwenLatencyProbe: the first stamps
 * when voice was first heard, the second measures from that stamp. The probe's stamp and flags are
 * atomics, while probe_lock_ guards just the pointer to it.
 */
#include "vokari/providers/qwen/qwen_provider.hpp"

#include <fmt/format.h>

#include "vokari/core/log.hpp"
#include "vokari/providers/qwen/qwen_protocol.hpp"
#include "vokari/providers/redact.hpp"
#include "vokari/providers/relay.hpp"

namespace vokari::providers {

using namespace std::chrono_literals;
using detail::Clock;

namespace {

// Numbers start at 1, and one is taken after a connection succeeds, so a failed connect uses none
// up.
std::atomic<std::uint64_t> g_session_counter{1};

// A time point still ahead of the clock gives 0; casting its negative count to unsigned would give
// an enormous number.
std::uint64_t millis_since(Clock::time_point t) {
    auto d = Clock::now() - t;
    if (d.count() < 0) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

}  // namespace

QwenProvider::QwenProvider(std::optional<std::string> api_key, std::optional<std::string> workspace_id,
                           std::optional<std::string> endpoint_override, Settings settings, ProviderTimings timings)
    : ProviderBase(16000, timings, 60s),
      api_key_(std::move(api_key)),
      endpoint_override_(std::move(endpoint_override)),
      voice_(settings.voice.value_or(std::string(qwen::kDefaultVoice))),
      saved_voice_(std::move(settings.saved_voice)),
      realtime_clone_(settings.realtime_clone),
      region_(settings.region) {
    if (workspace_id) {
        // An id that cannot be read stays as given and is refused when the address is built.
        workspace_id_ = qwen::normalize_workspace_id(*workspace_id).value_or(*workspace_id);
    }
}

// Returns a copy of the pointer, so the caller can go on using the probe after the lock is gone,
// even if a new start replaces probe_ meanwhile. Null until a start has completed setup.
std::shared_ptr<QwenLatencyProbe> QwenProvider::latency_probe() const {
    std::lock_guard lock(probe_lock_);
    return probe_;
}

ProviderStatus QwenProvider::try_send_audio(PcmPacket packet) {
    if (auto e = check_rate(packet)) return Err(std::move(*e));
    // Measured before the next line moves the data away, and after the rate check, so a refused
    // packet never stamps the probe.
    if (auto probe = latency_probe(); probe && packet.data) qwen::note_first_voice(*probe, *packet.data);
    return session()->send_pcm(std::move(packet.data));
}

boost::asio::awaitable<ProviderResult<SessionAudioFormat>> QwenProvider::start(ProviderStartRequest request,
                                                                               EventSender events) {
    // Comes before the checks, so a start refused below has already renewed the session.
    auto session = renew_session();
    if (!qwen::is_target_language(request.target_language)) {
        co_return Err(ProviderError::message_error("unsupported qwen target language for selected output mode"));
    }
    if (request.source_language && !qwen::is_input_language(*request.source_language)) {
        co_return Err(ProviderError::message_error("unsupported qwen input language"));
    }

    std::string voice;
    // The two conflicting combinations are refused first; after them at most one special mode is
    // left, and the built-in voice is the fallback.
    if (saved_voice_ && managed_route_) {
        co_return Err(ProviderError::message_error("personal cloned voice cannot be used with the Vokari managed service"));
    } else if (saved_voice_ && realtime_clone_) {
        co_return Err(ProviderError::message_error("qwen realtime and pre-created voice modes cannot be combined"));
    } else if (realtime_clone_) {
        voice = qwen::kCloneVoice;
    } else if (saved_voice_) {
        if (!region_) co_return Err(ProviderError::message_error("qwen region is not selected"));
        if (auto e = voice_enrollment::qwen::validate_cloned_voice(*saved_voice_, workspace_id_.value_or(""), *region_)) {
            co_return Err(ProviderError::message_error(std::move(*e)));
        }
        voice = saved_voice_->voice_id;
    } else {
        if (!qwen::is_builtin_voice(voice_)) co_return Err(ProviderError::message_error("unsupported qwen voice"));
        voice = voice_;
    }
    // A built-in voice is taken without confirmation; a saved or cloned one must be confirmed by
    // the service's update event.
    const bool confirm = saved_voice_.has_value() || realtime_clone_;

    detail::Route route;
    // A managed route wins over the user's own key, which is then neither required nor read.
    if (managed_route_) {
        route = detail::managed(*managed_route_);
    } else {
        if (!api_key_) co_return Err(ProviderError::missing_api_key(ProviderKind::Qwen));
        auto url = qwen::session_url(endpoint_override_, workspace_id_, region_);
        if (!url) co_return Err(std::move(url).error());
        // The key is kept a second time as the route's secret, so that it can be cut out of
        // service text before that reaches an error.
        route = {std::move(*url), {{"Authorization", "Bearer " + *api_key_}}, *api_key_};
    }

    // Fixed before connecting, so connection time counts against setup, and a service that keeps
    // sending other events cannot extend the wait.
    const auto deadline = Clock::now() + setup_timeout();
    auto connected = co_await connect(route.url, route.headers);
    if (!connected) co_return Err(std::move(connected).error());
    WebSocket ws = std::move(connected->websocket);

    const std::uint64_t session_number = g_session_counter.fetch_add(1);
    const std::string configuration = realtime_clone_ ? qwen::voice_clone_options(request.target_language)
                                                      : qwen::session_update(request.target_language, voice);
    qwen::SetupPhase phase = qwen::SetupPhase::AwaitCreated;
    // Expected order: created, our configuration, updated. Steps not handled below just lead to
    // the next read, until the deadline ends the loop.
    for (;;) {
        auto item = co_await detail::read_before(ws, deadline);
        if (!item) co_return Err(ProviderError::timeout("qwen session setup timed out").coded(ErrorCode::ProviderSetupTimeout));
        if (item->kind != WsItem::Kind::Text && item->kind != WsItem::Kind::Binary) {
            co_return Err(detail::setup_read_error(*item, route.secret));
        }
        std::string text = detail::item_text(*item);
        auto step = qwen::read_setup_event(phase, text);
        if (step == qwen::SetupStep::Error) {
            co_return Err(runtime::service_error_failure(translate::redact_service_text(text, route.secret)));
        }
        if (step == qwen::SetupStep::SendConfiguration) {
            const auto limit = setup_write_timeout();
            auto sent = co_await detail::write_setup_message(ws, configuration, limit);
            if (!sent) co_return Err(std::move(sent).error());
            // Advances only after the configuration was written in full; a failed write has
            // already returned.
            phase = qwen::SetupPhase::AwaitUpdated;
        } else if (step == qwen::SetupStep::Updated) {
            // Logged before the voice is confirmed, so a session refused for its voice still
            // leaves this line.
            if (auto line = qwen::config_line(session_number, text, qwen::is_builtin_voice(voice))) log::err(*line);
            if (confirm) {
                auto confirmed = qwen::confirm_voice(text, voice);
                if (!confirmed) co_return Err(std::move(confirmed).error());
            }
            break;
        }
    }

    // Each start gets a fresh probe with cleared flags. ready_at and session_id are plain fields,
    // so they are filled in before the pointer is shared.
    auto probe = std::make_shared<QwenLatencyProbe>();
    probe->ready_at = Clock::now();
    probe->session_id = session_number;
    {
        std::lock_guard lock(probe_lock_);
        probe_ = probe;
    }
    // The second callback captures the probe by value and keeps it alive for as long as the reader
    // exists, even after probe_ points elsewhere.
    runtime::ReaderContext reader{
        route.secret, [](std::string t) { return translate::redact_secrets(t); },
        [probe](std::string_view text, const ServerMessage& m) { qwen::note_latency_event(*probe, text, m); }};
    auto attached = detail::attach_session_tasks(*session, std::move(ws), std::move(events), qwen::session_finish_message(),
                                                 qwen::audio_message_text, qwen::read_server_event, std::move(reader));
    if (!attached) co_return Err(std::move(attached).error());
    co_return SessionAudioFormat{100ms, 16000, 24000, true};
}

// Stamps the first packet whose mean square reaches 107374, an RMS of about 328. Samples all at
// 300 give 90000 and are passed over; samples all at 400 give 160000 and count as voice.
void qwen::note_first_voice(QwenLatencyProbe& probe, std::span<const std::uint8_t> pcm) {
    if (probe.first_voice_stamp.load() != 0 || pcm.size() < 2) return;
    const std::size_t n = pcm.size() / 2;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Samples are little-endian: bytes 0x00 0x80 make 0x8000, which is -32768. An odd last
        // byte is left out by the halved count.
        auto s = static_cast<std::int16_t>(static_cast<std::uint16_t>(pcm[2 * i] | pcm[2 * i + 1] << 8));
        sum += static_cast<std::uint64_t>(static_cast<std::int64_t>(s) * s);
    }
    if (sum < static_cast<std::uint64_t>(n) * 107374u) return;
    std::uint64_t ms = millis_since(probe.ready_at);
    std::uint64_t expected = 0;
    // Stored as ms + 1 because 0 means no voice yet, and voice may arrive at 0 ms. The exchange
    // lets one caller win, so the line is logged once.
    if (probe.first_voice_stamp.compare_exchange_strong(expected, ms + 1)) {
        log::err(fmt::format("VOKARI_QWEN_LATENCY session={} first_input_voice_ms={}", probe.session_id, ms));
    }
}

void qwen::note_latency_event(QwenLatencyProbe& probe, std::string_view text, const ServerMessage& message) {
    std::uint64_t stamp = probe.first_voice_stamp.load();
    if (stamp == 0) return;
    // The speech events arrive here as Ignore messages, so their type has to be read from the raw
    // text.
    if (std::holds_alternative<ServerMessage::Ignore>(message.value)) {
        auto type = runtime::json_message_type(text);
        std::atomic<bool>* seen = nullptr;
        if (type == "input_audio_buffer.speech_started") seen = &probe.speech_started_seen;
        if (type == "input_audio_buffer.speech_stopped") seen = &probe.speech_stopped_seen;
        // exchange returns the old flag, so each of the two events is logged the first time only.
        if (seen && !seen->exchange(true)) {
            log::err(fmt::format("VOKARI_QWEN_LATENCY session={} event={} since_ready_ms={}", probe.session_id, *type,
                                 millis_since(probe.ready_at)));
        }
        return;
    }
    const auto* audio = std::get_if<ServerMessage::Audio>(&message.value);
    // Emptiness is tested before the exchange, so an empty audio message does not use up the
    // single measurement.
    if (!audio || audio->pcm.empty() || probe.first_audio_seen.exchange(true)) return;
    std::uint64_t now = millis_since(probe.ready_at);
    // Takes off the 1 added when stamping: voice at 250 ms is stored as 251, and audio at 900 ms
    // logs 650.
    std::uint64_t voice = stamp - 1;
    log::err(fmt::format("VOKARI_QWEN_LATENCY session={} input_to_first_audio_delta_ms={} speech_stopped_before_audio={}",
                         probe.session_id, now > voice ? now - voice : 0,
                         probe.speech_stopped_seen.load() ? "true" : "false"));
}

}  // namespace vokari::providers
