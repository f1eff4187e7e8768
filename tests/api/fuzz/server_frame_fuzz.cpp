/*
 * Feeds raw bytes to the server frame reader; an accepted frame must survive the round trip, while
 * the validators of output events and input submissions only have to return, since a frame that
 * reads may still be invalid.
 */
#include "round_trip.hpp"
#include "vokari/api/server_frame.hpp"

using namespace vokari::api;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto frame = ServerFrame::deserialize(fuzz::as_text(data, size));
    if (!frame) return 0;
    if (const auto* events = std::get_if<ServerFrame::OutputEvents>(&frame->value)) (void)events->page.validate();
    if (const auto* receipts = std::get_if<ServerFrame::InputSubmissions>(&frame->value))
        (void)receipts->batch.validate();
    fuzz::check_round_trip(*frame, ServerFrame::from_json);
    return 0;
}
