// The processes that own a playback stream of the sound server ("application.process.id").
#include <set>

#include "vokari/small_programs/pulse_connection.hpp"
#include "vokari/audio_host/capture.hpp"
#include "vokari/audio_host/process.hpp"

namespace vokari::audio_host {

namespace pulse = small_programs::pulse;

// One deadline covers both connecting and listing, so a slow connection leaves less time for the
// answer. A process with several streams is reported once and the ids come out ascending, because
// they pass through a set.
Result<std::vector<std::uint32_t>, Error> listed_pids() {
    const auto deadline = pulse::Clock::now() + kActivationLimit;
    VOKARI_TRY(auto connection, pulse::Connection::open("vokari-audio-host", deadline,
                                                        "enumerate playback streams: the sound server did not answer", ErrorCode::AudioHost));
    std::set<std::uint32_t> pids;
    auto* op = pa_context_get_sink_input_info_list(
        connection->context(),
        [](pa_context*, const pa_sink_input_info* info, int eol, void* user) {
            // The last call carries a nonzero eol and no stream, so info must not be read then.
            if (eol != 0 || info == nullptr) return;
            const auto pid = pulse::property_u32(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
            // Streams without a usable process id are skipped. The set is reached through the user
            // pointer, so it must outlive the operation.
            if (pid && *pid != 0) static_cast<std::set<std::uint32_t>*>(user)->insert(*pid);
        },
        &pids);
    if (!connection->complete(op, deadline)) {
        return Err(failure("enumerate playback streams: " + connection->error_text()));
    }
    return std::vector<std::uint32_t>(pids.begin(), pids.end());
}

}  // namespace vokari::audio_host
