#pragma once
// The host's run from parsed command to outcome, and what it needs of the operating system
// beside the process facts.
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vokari/audio_host/capture.hpp"
#include "vokari/audio_host/command.hpp"
#include "vokari/audio_host/process.hpp"
#include "vokari/core/result.hpp"

namespace vokari::audio_host {

// ---- the operating system's side (linux/ and windows/) ----------------------------------

// Once at start: broken pipes become failed writes, libraries load from the system folder.
void prepare_process();
// The whole buffer to standard output in one call; the system's text when it could not.
Status write_stdout(std::string_view bytes);
// The program's arguments after its name, as UTF-8.
std::vector<std::string> program_arguments(int argc, char** argv);
// Console stop events (Linux: SIGINT, SIGTERM, SIGHUP) set `stop_requested()`.
Status install_stop_handler();

// An opened capture client, set up but not yet started.
class CaptureClient : public PacketSource {
public:
    // What the format event names as the backend.
    virtual std::string_view backend() const = 0;
    // The largest packet the loop accepts.
    virtual std::uint32_t buffer_frames() const = 0;
    virtual Status start() = 0;
    // Stops and releases the client; nothing fails here.
    virtual void stop() = 0;
};

// Activates the capture of the request's target (the whole system less the excluded tree, or
// the target's tree) within the activation limit.
Result<std::unique_ptr<CaptureClient>, Error> open_capture_client(const CaptureRequest& request);

// ---- portable ------------------------------------------------------------------------------

// Set once a stop was asked for; never cleared.
std::atomic<bool>& stop_requested();

// The checks and then the capture; or the list on standard output.
Status run(const HostCommand& command);
// The capture after the checks, with the parent's and (for a process) the target's handles.
Status run_capture(const CaptureRequest& request, const ProcessHandle& parent, const ProcessHandle* target);

// The program: parses, runs, and turns a failure into the error event; gives the exit code.
int host_main(const std::vector<std::string>& args);

}  // namespace vokari::audio_host
