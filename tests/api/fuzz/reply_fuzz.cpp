// One reply reader per test, chosen by VOKARI_FUZZ_READER (0 to 3): StopStatus, CreationStatus,
// QueryStatus or the channel grants of the create reply. One program serves the four tests.
#include <cstdlib>

#include "round_trip.hpp"
#include "vokari/api/output_events.hpp"
#include "vokari/api/replies.hpp"

using namespace vokari::api;

namespace {

// Gives the channel grants, which are read and written by free functions, the members that
// fuzz_reply and check_round_trip call, so they take the same path as the three status types.
struct Channels {
    std::vector<Channel> channels;
    static JsonResult<Channels> from_json(const Json& value) {
        VOKARI_TRY(auto channels, read_channels(value));
        return Channels{std::move(channels)};
    }
    static JsonResult<Channels> deserialize(std::string_view text) {
        VOKARI_TRY(Json value, parse_frame_text(text));
        return from_json(value);
    }
    Json to_json() const { return channels_to_json(channels); }
    bool operator==(const Channels&) const = default;
};

template <typename Reply>
void fuzz_reply(const std::uint8_t* data, std::size_t size) {
    auto reply = Reply::deserialize(fuzz::as_text(data, size));
    if (!reply) return;
    fuzz::check_round_trip(*reply, Reply::from_json);
}

int chosen_reader() {
    const char* value = std::getenv("VOKARI_FUZZ_READER");
    // An unset variable aborts instead of falling back to some reader, so a test set up without it
    // cannot pass by fuzzing another type.
    if (value == nullptr) std::abort();
    return std::atoi(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Being static, the choice is made once, on the first input, and holds for the rest of the
    // process.
    static const int reader = chosen_reader();
    switch (reader) {
        case 0: fuzz_reply<StopStatus>(data, size); break;
        case 1: fuzz_reply<CreationStatus>(data, size); break;
        case 2: fuzz_reply<QueryStatus>(data, size); break;
        default: fuzz_reply<Channels>(data, size); break;
    }
    return 0;
}
