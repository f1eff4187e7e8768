// The readers that peers use for what the client sends.
#include "round_trip.hpp"
#include "vokari/api/requests.hpp"

using namespace vokari::api;

namespace {

template <class T>
void try_read(const Json& value) {
    // One parsed value is offered to all eight readers in turn, so a refusal is the normal case
    // and not a failure. Only a record that was accepted has to survive the write and the second
    // read.
    auto record = T::from_json(value);
    if (record) fuzz::check_round_trip(*record, T::from_json);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto value = parse_frame_text(fuzz::as_text(data, size));
    if (!value) return 0;
    try_read<ClientMessage>(*value);
    try_read<CreateRequest>(*value);
    try_read<ControlSyncRequest>(*value);
    try_read<ControlOperationRequest>(*value);
    try_read<ResumeRequest>(*value);
    try_read<StopRequest>(*value);
    try_read<CreationQuery>(*value);
    try_read<RunQuery>(*value);
    return 0;
}
