// Whether a span or an output event of the control channel belongs to this output.
#include <type_traits>

#include "vokari/rtc_desktop/rtc_output.hpp"

namespace vokari::rtc_desktop {
namespace {

// All four fields must match. A delivery of the same run at generation 3 is out of scope for an
// output at generation 4. The only policy epoch accepted is 1.
bool delivery_in_scope(const api::OutputDelivery& delivery, const std::string& run_id, std::uint64_t generation,
                       OutputDirection direction) {
    return delivery.run.run_id == run_id && delivery.run.generation == generation &&
           delivery.direction == direction &&
           delivery.policy_epoch == 1;
}

}  // namespace

// A span must also carry transport epoch 1; any mismatch gives the same RtcOutputScope error,
// without telling which field differed.
Result<void, Error> RtcOutput::check_scope(const api::Span& span) const {
    if (!delivery_in_scope(span.delivery, run_id_, run_generation_, direction_) || span.transport_epoch != 1) {
        return Err(Error(ErrorCode::RtcOutputScope));
    }
    return {};
}

Result<std::optional<ScopedCaption>, Error> RtcOutput::take_if_same_scope(
    const api::OutputControl& event) const {
    return std::visit(
        [this](const auto& e) -> Result<std::optional<ScopedCaption>, Error> {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, api::OutputControl::Begin>) {
                if (!delivery_in_scope(e.delivery, run_id_, run_generation_, direction_)) {
                    // A Begin for another run, generation or direction is an error, not an event
                    // to be silently ignored.
                    return Err(Error(ErrorCode::RtcOutputScope));
                }
                // An empty optional is success with no caption to show, which callers must keep
                // apart from the error above.
                return std::optional<ScopedCaption>{};
            } else if constexpr (std::is_same_v<E, api::OutputControl::Caption>) {
                return std::optional<ScopedCaption>(ScopedCaption{e.caption.text, e.caption.side, e.caption.phase});
            } else {
                return std::optional<ScopedCaption>{};
            }
        },
        event.value);
}

}  // namespace vokari::rtc_desktop
