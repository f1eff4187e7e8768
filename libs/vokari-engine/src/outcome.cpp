#include "vokari/engine/outcome.hpp"

#include <cmath>
#include <limits>
#include <variant>

#include "vokari/core/log.hpp"
#include "vokari/providers/redact.hpp"

namespace vokari::engine {
namespace {

std::uint64_t unix_ms_now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

bool valid_counter(const std::optional<double>& v) { return !v || (std::isfinite(*v) && !(*v < 0.0)); }

bool valid_report(const api::TokenUsage& u) {
    for (const auto* c : {&u.total_tokens, &u.input_tokens, &u.output_tokens, &u.input_audio_tokens,
                          &u.input_text_tokens, &u.input_image_tokens, &u.output_audio_tokens, &u.output_text_tokens}) {
        if (!valid_counter(*c)) return false;
    }
    const auto total = u.total();
    return total && std::isfinite(*total) && !(*total < 0.0);
}

}  // namespace

api::TokenUsage to_api_usage(const providers::TokenUsage& u) {
    api::TokenUsage out;
    out.total_tokens = u.total_tokens;
    out.input_tokens = u.input_tokens;
    out.output_tokens = u.output_tokens;
    out.input_audio_tokens = u.input_audio_tokens;
    out.input_text_tokens = u.input_text_tokens;
    out.input_image_tokens = u.input_image_tokens;
    out.output_audio_tokens = u.output_audio_tokens;
    out.output_text_tokens = u.output_text_tokens;
    return out;
}

BillRecord::BillRecord(std::string id, UsageSink usage_sink, Direction direction, ProviderKind kind)
    : usage_sink_(std::move(usage_sink)) {
    bill_.id = std::move(id);
    bill_.direction = std::string(api::to_string(direction));
    bill_.model = std::string(provider_defaults(kind).model);
    bill_.started_at_ms = unix_ms_now();
}

void BillRecord::mark_connected() { connected_at_ = Clock::now(); }

void BillRecord::mark_ended() {
    if (ended_) return;
    ended_ = true;
    if (connected_at_) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *connected_at_).count();
        bill_.connected_ms = ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
    }
    bill_.ended_at_ms = unix_ms_now();
}

void BillRecord::set_note(archive::UsageNote note) {
    bill_.error = std::string(archive::usage_note_name(note));
    bill_.usage_note = note;
    bill_.error_code = ErrorCode::None;
    bill_.error_detail.clear();
}

void BillRecord::set_failure(const providers::ProviderError& failure) {
    bill_.error = providers::translate::redact_secrets(failure.coded_text());
    bill_.usage_note = archive::UsageNote::None;
    bill_.error_detail.clear();
    bill_.error_code = failure.code;
    if (failure.code != ErrorCode::None) bill_.error_detail = providers::translate::redact_secrets(failure.detail());
}

void BillRecord::apply_usage(const providers::ProviderEvent::Usage& report) {
    if (!report.response_id.empty() && !seen_usage_ids_.insert(report.response_id).second) return;
    const api::TokenUsage usage = to_api_usage(report.usage);
    if (!valid_report(usage)) {
        set_note(archive::UsageNote::Unavailable);
        return;
    }
    if (!report.snapshot) {
        if (!bill_.tokens) bill_.tokens = api::TokenUsage{};
        bill_.tokens->accumulate(usage);
        return;
    }
    if (bill_.tokens) {
        const auto held = bill_.tokens->total();
        const auto incoming = usage.total();
        if (held && incoming && *incoming < *held) {
            set_note(archive::UsageNote::SnapshotRegressed);
            return;
        }
    }
    bill_.tokens = usage;
}

void BillRecord::apply_event(const providers::ProviderEvent& event) {
    using E = providers::ProviderEvent;
    if (const auto* usage = event.get_if<E::Usage>()) {
        apply_usage(*usage);
    } else if (const auto* notice = event.get_if<E::Status>()) {
        if (notice->notice == E::Status::Notice::UsageUnavailable) set_note(archive::UsageNote::Unavailable);
    } else if (const auto* error = event.get_if<E::Error>()) {
        // As the session's failure would keep it, with the code it was raised with.
        set_failure(providers::event_failure(*error));
    } else if (event.is<E::Closed>()) {
        bill_.finalized = true;
    }
}

void BillRecord::finish() {
    mark_ended();
    if (sent_) return;
    if (!bill_.finalized && !bill_.error) set_note(archive::UsageNote::SessionInterrupted);
    UsageRecord copy = bill_;
    (void)usage_sink_.try_send(copy);
    sent_ = true;
}

void CaptionForwarder::forward(Direction direction, CaptionEvent caption) {
    caption.direction = direction;
    if (caption.text.size() <= kMaxCaptionBytes && sender && sender->try_send(caption) == TrySend::Sent) return;
    if (dropped != std::numeric_limits<std::uint64_t>::max()) {
        ++dropped;
        if (log::power_of_two(dropped)) log::err("VOKARI_CAPTION_QUALITY dropped_events=" + std::to_string(dropped));
    }
}

namespace drive {

CaptionForwarder spawn_caption_forwarder(const Executor& executor, Sender<CaptionEvent> relay_sender, StopSignal stop) {
    auto [tx, rx] = make_channel<CaptionEvent>(kCaptionChannelCapacity);
    auto task = spawn(executor, relay_caption_events(std::move(rx), std::move(stop), std::move(relay_sender)));
    return CaptionForwarder(std::move(tx), std::move(task));
}

Task<void> relay_caption_events(Receiver<CaptionEvent> input, StopSignal stop, Sender<CaptionEvent> relay_sender) {
    auto waker = Waker::make(co_await boost::asio::this_coro::executor);
    input.set_waker(waker);
    stop.add_waker(waker);
    for (;;) {
        if (stop.has_changed()) co_return;
        std::optional<CaptionEvent> caption;
        switch (input.poll(caption)) {
            case Poll::Closed: co_return;
            case Poll::Empty: co_await waker->wait(); continue;
            case Poll::Item: break;
        }
        if (stop.borrow()) co_return;
        std::function<bool()> abandon = [&] { return stop.has_changed(); };
        const bool sent = co_await relay_sender.send(std::move(*caption), waker, std::move(abandon));
        if (!sent) co_return;
    }
}

}  // namespace drive
}  // namespace vokari::engine
