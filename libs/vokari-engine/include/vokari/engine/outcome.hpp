#pragma once
// What a drive session leaves behind: its usage bill, sent once to the engine loop when the
// session ends, and its captions, handed off without ever holding up the audio path.
#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "vokari/archive/records.hpp"
#include "vokari/engine/async.hpp"
#include "vokari/engine/convert.hpp"
#include "vokari/providers/events.hpp"

namespace vokari::engine {

// A finished connection's bill, as the engine loop receives it on its usage channel.
using UsageRecord = archive::ArchivedBill;
using UsageSink = Sender<UsageRecord>;

inline constexpr std::size_t kMaxCaptionBytes = 16384;
inline constexpr std::size_t kCaptionChannelCapacity = 64;

struct CaptionEvent {
    Direction direction = kSpeak;
    std::string text;
    bool is_output = false;  // the translation side, else the source side
    providers::TranscriptStage stage = providers::TranscriptStage::Delta;
    bool operator==(const CaptionEvent&) const = default;
};

api::TokenUsage to_api_usage(const providers::TokenUsage& usage);

class BillRecord {
public:
    BillRecord(std::string id, UsageSink usage_sink, Direction direction, ProviderKind kind);

    void mark_connected();
    // Only the first call acts.
    void mark_ended();
    // How the usage report ended; replaces any earlier error.
    void set_note(archive::UsageNote note);
    // The session's failure: its coded text, and its code with its words beside it, so that the
    // history tells the failure by its code. Redacted; replaces any earlier error.
    void set_failure(const providers::ProviderError& failure);
    void apply_event(const providers::ProviderEvent& event);
    // The bill of a service that never reports usage is final once the session ends normally.
    void settle_without_usage() { bill_.finalized = true; }
    // Marks ended, fills the default end reason and sends the bill, once.
    void finish();

    bool finalized() const { return bill_.finalized; }
    bool sent() const { return sent_; }
    // The bill as it would be sent now.
    const UsageRecord& bill() const { return bill_; }

private:
    void apply_usage(const providers::ProviderEvent::Usage& report);

    UsageRecord bill_;
    UsageSink usage_sink_;
    std::optional<Clock::time_point> connected_at_;
    std::set<std::string> seen_usage_ids_;
    bool ended_ = false;
    bool sent_ = false;
};

// The non-waiting hand-off of one session's captions to its relay task.
class CaptionForwarder {
public:
    CaptionForwarder() = default;
    CaptionForwarder(Sender<CaptionEvent> sender, JoinHandle<Unit> task) : sender(std::move(sender)), task(std::move(task)) {}

    // Never waits: a caption over 16,384 bytes, a full channel or no sender loses the caption,
    // counted and logged at powers of two.
    void forward(Direction direction, CaptionEvent caption);

    std::optional<Sender<CaptionEvent>> sender;
    JoinHandle<Unit> task;
    std::uint64_t dropped = 0;
};

namespace drive {

CaptionForwarder spawn_caption_forwarder(const Executor& executor, Sender<CaptionEvent> relay_sender, StopSignal stop);

// Hands captions on, waiting for room, until the stop signal changes or the input ends.
Task<void> relay_caption_events(Receiver<CaptionEvent> input, StopSignal stop, Sender<CaptionEvent> relay_sender);

}  // namespace drive

}  // namespace vokari::engine
