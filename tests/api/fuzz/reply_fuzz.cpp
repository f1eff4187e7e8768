// One reply reader, chosen at build time: StopStatus, CreationStatus, QueryStatus or the
// channel grants of the create reply.
#include "round_trip.hpp"
#include "vokari/api/output_events.hpp"
#include "vokari/api/replies.hpp"

using namespace vokari::api;

namespace {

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

#if REPLY_READER == 0
using Reply = StopStatus;
#elif REPLY_READER == 1
using Reply = CreationStatus;
#elif REPLY_READER == 2
using Reply = QueryStatus;
#else
using Reply = Channels;
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto reply = Reply::deserialize(fuzz::as_text(data, size));
    if (!reply) return 0;
    fuzz::check_round_trip(*reply, Reply::from_json);
    return 0;
}
