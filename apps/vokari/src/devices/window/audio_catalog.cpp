/*
 * Builds audio catalogs on one detached worker thread and hands out a result only if it answers
 * the newest request. request() raises the serial and wakes run(), which builds without the lock
 * and queues the result if the serial has not moved; take_result() checks the serial once more.
 * The mutex guards the wake count, the stop flag and the queue, while the serial is atomic. The
 * catalog and its thread share ownership of that state, so it outlives whichever ends first.
 */
#include "devices/window/audio_catalog.hpp"

#include <algorithm>
#include <system_error>

#include "devices/process_list.hpp"
#include "vokari/core/guarded_thread.hpp"
#include "vokari/core/log.hpp"

namespace vokari::wiring {

CatalogSources CatalogSources::devices(std::filesystem::path audio_host, std::uint32_t own_pid) {
    CatalogSources s;
    s.cables = [] { return cables::detect_virtual_cables(); };
    s.microphones = [] { return devices::input_device_choices(); };
    s.default_capture = [] { return devices::default_input_device_id(); };
    // The path and pid are captured by value, because the worker calls this long after devices()
    // has returned.
    s.processes = [audio_host = std::move(audio_host), own_pid] {
        return devices::audio_sources::list_audio_processes(audio_host, own_pid);
    };
    s.outputs = [] { return devices::list_output_devices(); };
    s.default_output = []() -> Result<std::string, Error> {
        auto resolved = devices::resolve_physical_output("default");
        if (!resolved) return Err(std::move(resolved).error());
        return resolved->id;
    };
    return s;
}

namespace {

// A list that could not be read, in the window's words (Chinese; the run-time table gives the
// English): a library's own text (cubeb's, the audio host's) stays only as the detail.
Unexpected<Error> listing_failure(Error error, bool apps) {
    // A lost sound server is told in the window's words already; any other failure is the
    // library's own, shown inside the step's words.
    if (error.code != ErrorCode::SoundServerUnreachable) {
        // Only the message is rewritten; the code stays for callers that decide by it.
        error.message = (apps ? "无法读取正在播放声音的应用（" : "无法读取音频设备列表（") + error.message + "）";
    }
    return Err(std::move(error));
}

}  // namespace

// The two defaults are stored as they come, so a machine without a default device still gets its
// lists.
Result<AudioCatalogData, Error> build_audio_catalog(const CatalogSources& sources) {
    AudioCatalogData c;
    auto cables = sources.cables();
    if (!cables) return listing_failure(std::move(cables).error(), false);
    c.cables = std::move(cables).value();
    auto microphones = sources.microphones();
    if (!microphones) return listing_failure(std::move(microphones).error(), false);
    c.microphones = std::move(microphones).value();
    c.default_capture = sources.default_capture();
    auto processes = sources.processes();
    if (!processes) return listing_failure(std::move(processes).error(), true);
    c.processes = std::move(processes).value();
    auto outputs = sources.outputs();
    if (!outputs) return listing_failure(std::move(outputs).error(), false);
    c.outputs = std::move(outputs).value();
    c.default_output = sources.default_output();
    return c;
}

Result<std::shared_ptr<AudioCatalog>, Error> AudioCatalog::spawn(CatalogSources sources) {
    std::shared_ptr<AudioCatalog> catalog(new AudioCatalog());
    try {
        // The thread holds the shared state, never the catalog itself: otherwise the destructor
        // could not run while the thread lives, and nothing would set `stop`.
        auto thread = spawn_guarded(
            "vokari-audio-catalog", [shared = catalog->shared_, sources = std::move(sources)] { run(shared, sources); },
            [](const std::string& text) { log::err("VOKARI_CATALOG worker failed: " + text); });
        // Never joined: a scan in progress must not hold up the exit.
        thread.detach();
    } catch (const std::system_error& e) {
        return Err(Error(ErrorCode::ThreadSpawn, std::string("audio catalog worker: ") + e.what()));
    }
    return catalog;
}

AudioCatalog::~AudioCatalog() {
    {
        // Set under the mutex, so the worker cannot miss it between testing its condition and
        // going to sleep.
        std::lock_guard lock(shared_->mutex);
        shared_->stop = true;
    }
    shared_->wake.notify_all();
}

std::uint64_t AudioCatalog::request() {
    // The serial must rise before the wake count. The other way round, the worker could wake, read
    // the old serial, skip it as handled and sleep with this request unanswered. The first request
    // gets 1.
    const std::uint64_t serial = shared_->serial.fetch_add(1) + 1;
    {
        std::lock_guard lock(shared_->mutex);
        ++shared_->wakes;
    }
    shared_->wake.notify_all();
    return serial;
}

std::optional<CatalogDelivery> AudioCatalog::take_result() {
    const std::uint64_t current = shared_->serial.load();
    std::optional<CatalogDelivery> newest;
    std::lock_guard lock(shared_->mutex);
    while (!shared_->results.empty()) {
        auto r = std::move(shared_->results.front());
        shared_->results.pop_front();
        if (r.serial == current) newest = std::move(r);
    }
    return newest;
}

void AudioCatalog::run(const std::shared_ptr<Shared>& shared, const CatalogSources& sources) {
    std::uint64_t handled = 0;
    for (;;) {
        {
            std::unique_lock lock(shared->mutex);
            shared->wake.wait(lock, [&] { return shared->stop || shared->wakes > 0; });
            if (shared->stop) return;
            // Requests that piled up are answered by one build: three wakes give one catalog, for
            // the latest serial.
            shared->wakes = 0;
        }
        const std::uint64_t serial = shared->serial.load();
        // A wake can arrive after its serial was already built: the worker, woken for 4, may read
        // 5 and build that, and the wake for 5 then finds nothing to do.
        if (serial == handled) continue;
        // Built without the lock, so request() and take_result() on the UI thread do not wait for
        // a scan.
        auto result = build_audio_catalog(sources);
        bool delivered = false;
        {
            std::lock_guard lock(shared->mutex);
            if (shared->stop) return;
            // A request that came meanwhile has its own wake: this result is already stale.
            if (shared->serial.load() == serial) {
                shared->results.push_back({serial, std::move(result)});
                delivered = true;
            }
        }
        // Told after the lock is released, since a listener that calls take_result() at once needs
        // the same mutex.
        if (delivered) shared->delivered.tell();
        handled = serial;
    }
}

}  // namespace vokari::wiring
