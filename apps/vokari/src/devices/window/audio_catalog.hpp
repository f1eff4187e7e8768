#pragma once
// "vokari-audio-catalog": lists devices, detects the virtual cables and asks the audio host which
// processes play audio, away from the UI thread; only the newest request's result is delivered.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devices/audio_devices.hpp"
#include "devices/choices.hpp"
#include "devices/listen_source.hpp"
#include "vokari/audio/change_hook.hpp"
#include "vokari/cables/detection.hpp"
#include "vokari/core/result.hpp"

namespace vokari::wiring {

struct AudioCatalogData {
    cables::CableDetection cables;
    std::vector<devices::DeviceChoice> microphones;  // the first entry is the off choice
    std::optional<std::string> default_capture;
    std::vector<devices::ListenSource> processes;
    std::vector<devices::DeviceEntry> outputs;
    // The default physical output, or why there is none; never fails the catalog.
    Result<std::string, Error> default_output = std::string();
};

struct CatalogDelivery {
    std::uint64_t serial = 0;
    Result<AudioCatalogData, Error> result = Err(Error(ErrorCode::None, "no catalog"));
};

// The steps of one catalog; the device code's by default.
struct CatalogSources {
    std::function<Result<cables::CableDetection, Error>()> cables;
    std::function<Result<std::vector<devices::DeviceChoice>, Error>()> microphones;
    std::function<std::optional<std::string>()> default_capture;
    std::function<Result<std::vector<devices::ListenSource>, Error>()> processes;
    std::function<Result<std::vector<devices::DeviceEntry>, Error>()> outputs;
    std::function<Result<std::string, Error>()> default_output;

    static CatalogSources devices(std::filesystem::path audio_host, std::uint32_t own_pid);
};

// Builds one catalog: the first failing step (cables, microphones, processes, outputs) is the
// result, with its code; its message is what the window says of it.
Result<AudioCatalogData, Error> build_audio_catalog(const CatalogSources& sources);

class AudioCatalog {
public:
    static Result<std::shared_ptr<AudioCatalog>, Error> spawn(CatalogSources sources);
    // Ends the thread after its current catalog; it is not waited for.
    ~AudioCatalog();
    AudioCatalog(const AudioCatalog&) = delete;
    AudioCatalog& operator=(const AudioCatalog&) = delete;

    // Asks for a fresh catalog; gives the new request serial.
    std::uint64_t request();
    std::uint64_t serial() const { return shared_->serial.load(); }
    // The last delivered result for the current serial; older ones are dropped.
    std::optional<CatalogDelivery> take_result();
    // Called from the catalog's thread when a result is there to take.
    void on_result(std::function<void()> listener) { shared_->delivered.set(std::move(listener)); }

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake;
        std::uint64_t wakes = 0;
        bool stop = false;
        std::atomic<std::uint64_t> serial{0};
        std::deque<CatalogDelivery> results;
        audio::ChangeHook delivered;
    };
    AudioCatalog() = default;
    static void run(const std::shared_ptr<Shared>& shared, const CatalogSources& sources);

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace vokari::wiring
