/*
 * Lists, filters and opens audio endpoints. Listing goes through the shared controller, and the
 * filter drops virtual devices and cable endpoints before a picker or a resolver sees them.
 * Opening asks for the RTC owner first and turns to the controller when there is none. The owner
 * sits in one process-wide slot that can be filled only once and only before the controller is
 * first asked for, so init_rtc_audio has to run ahead of every listing.
 */
#include "devices/audio_devices.hpp"

#include <atomic>
#include <mutex>

#include "devices/cable_lookup.hpp"
#include "devices/texts.hpp"
#include "vokari/audio/error.hpp"
#include "vokari/audio/forwarders.hpp"
#include "vokari/core/log.hpp"

namespace vokari::devices {

namespace {

// Set once the shared controller has been asked for; the RTC backend can be chosen only before.
std::atomic<bool>& controller_used() {
    static std::atomic<bool> used{false};
    return used;
}

// The mutex guards both fields. The filled flag is kept apart from the owner because a null owner
// also uses up the slot: a second init is then refused, while rebuild_rtc_audio_if_idle still
// returns nothing.
struct RtcSlot {
    std::mutex mutex;
    bool filled = false;
    std::shared_ptr<RtcAudioOwner> owner;
};

RtcSlot& rtc_slot() {
    // Allocated once and never deleted, so the slot stays usable for threads or destructors that
    // run during process exit.
    static auto* slot = new RtcSlot();
    return *slot;
}

// Lets rebuild_rtc_audio_if_idle return without taking the slot's mutex while no owner was ever
// installed.
std::atomic<bool>& rtc_filled() {
    static std::atomic<bool> filled{false};
    return filled;
}

Result<std::vector<DeviceEntry>, Error> filtered_entries(audio::DeviceDirection direction) {
    auto controller = shared_controller();
    if (!controller) return Err(std::move(controller).error());
    auto devices = controller->list_devices(direction);
    if (!devices) return Err(std::move(devices).error());
    std::vector<DeviceEntry> out;
    for (const auto& d : filter_devices(*devices)) out.push_back(entry_from_device(d));
    return out;
}

std::vector<DeviceEntry> or_empty(Result<std::vector<DeviceEntry>, Error> listed) {
    if (listed) return std::move(listed).value();
    log::err("VOKARI_DEVICES " + listed.error().message);
    return {};
}

}  // namespace

DeviceEntry entry_from_device(const AudioDevice& device) { return DeviceEntry{device.id, device.name, device.id, device.rate}; }

Result<audio::AudioController, Error> shared_controller() {
    // Set before the controller is requested, so even a failed request closes the door for
    // init_rtc_audio.
    controller_used().store(true);
    return audio::AudioController::shared();
}

// Keeps a device when its id survives collect_device_entries and it is no cable endpoint. The
// result has the input's order and full AudioDevice records, which the entries alone could not
// give back.
std::vector<AudioDevice> filter_devices(const std::vector<AudioDevice>& devices) {
    std::vector<DeviceEntry> entries;
    entries.reserve(devices.size());
    for (const auto& d : devices) entries.push_back(entry_from_device(d));
    const std::vector<DeviceEntry> kept = engine::translate::collect_device_entries(entries);
    const CableLookup cables = cable_lookup();
    std::vector<bool> cable;
    // Asked with the unfiltered list, so that cable[i] belongs to devices[i] in the loop below.
    if (cables.cable_endpoints) cable = cables.cable_endpoints(devices);
    std::vector<AudioDevice> out;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const AudioDevice& d = devices[i];
        bool survived = false;
        for (const auto& e : kept) survived = survived || e.id == d.id;
        if (!survived) continue;
        // An index without a listing answer falls back to the single test. With three devices and
        // an empty cable vector, all survivors are tested one by one; with three answers, the
        // single test is not called.
        if (i < cable.size() ? !cable[i] : !cables.is_cable_endpoint(d)) out.push_back(d);
    }
    return out;
}

Result<std::vector<DeviceEntry>, Error> list_input_devices() { return filtered_entries(audio::DeviceDirection::Input); }
Result<std::vector<DeviceEntry>, Error> list_output_devices() { return filtered_entries(audio::DeviceDirection::Output); }
std::vector<DeviceEntry> output_devices_or_empty() { return or_empty(list_output_devices()); }

// The default flag is looked for after filtering, so a system default that is a cable or a hidden
// virtual device gives nothing, just as a failed listing does.
std::optional<AudioDevice> default_input_device() {
    auto devices = list_endpoints(true);
    if (!devices) return std::nullopt;
    for (const auto& d : filter_devices(*devices)) {
        if (d.is_default) return d;
    }
    return std::nullopt;
}

std::optional<std::string> default_input_device_id() {
    auto d = default_input_device();
    if (!d) return std::nullopt;
    return d->id;
}

Result<std::vector<AudioDevice>, Error> list_endpoints(bool capture) {
    auto controller = shared_controller();
    if (!controller) return Err(std::move(controller).error());
    return controller->list_devices(capture ? audio::DeviceDirection::Input : audio::DeviceDirection::Output);
}

Result<std::vector<AudioDevice>, Error> list_capture_endpoints() {
    auto capture = list_endpoints(true);
    if (!capture) return capture;
    auto render = list_endpoints(false);
    if (!render) return render;
    // The render records are moved out one by one; the capture list keeps its place at the front.
    // A failure of either listing fails the whole call.
    for (auto& d : *render) capture->push_back(std::move(d));
    return capture;
}

std::shared_ptr<audio::PlaybackQueue> playback_queue_with_default_buffering(std::size_t capacity) {
    return audio::PlaybackQueue::create(capacity, 1000, 1000);
}

Result<AudioDevice, Error> resolve_physical_output(const std::string& preference) {
    auto render = list_endpoints(false);
    if (!render) return Err(std::move(render).error());
    const std::vector<AudioDevice> devices = filter_devices(*render);
    // The system default wins if it survived the filter; otherwise the first remaining device
    // stands in. Only an empty filtered list is an error here.
    if (preference == "default") {
        for (const auto& d : devices) {
            if (d.is_default) return d;
        }
        if (devices.empty()) return Err(ErrorCode::Devices, "no physical output available");
        return devices.front();
    }
    // The length test turns away a bare "uid:" with no id, which ends as an invalid preference
    // instead of a missing device.
    if (preference.size() > 4 && preference.starts_with("uid:")) {
        const std::string id = preference.substr(4);
        for (const auto& d : devices) {
            if (d.id == id) return d;
        }
        // A well-formed id that is not present gets its own error code and carries the id, so
        // callers can tell an absent device from a malformed preference.
        return Err(Error(ErrorCode::DeviceMissing, "selected physical output unavailable: " + id).about(id));
    }
    return Err(ErrorCode::Devices, "invalid listen output preference");
}

std::optional<std::string> default_physical_output() {
    auto d = resolve_physical_output("default");
    if (!d) return std::nullopt;
    return d->id;
}

// Opens the endpoint as given, without checking it against the filtered list. Cable endpoints go
// to the controller even when an RTC owner exists; other endpoints go to the owner. An error from
// the owner is returned as it is, with no second try on the controller, since queue and monitor
// have already been moved away.
Result<OpenedOutput, Error> open_physical_output(const std::string& endpoint_id,
                                                 std::shared_ptr<audio::PlaybackQueue> queue,
                                                 std::shared_ptr<audio::SpeakMonitor> monitor) {
    const auto selection = audio::DeviceSelection::id(endpoint_id);
    if (auto owner = audio_backend::rebuild_rtc_audio_if_idle()) {
        // Only id and direction are filled in, so a replacement for is_cable_endpoint must be able
        // to decide without the name or the rate.
        AudioDevice probe;
        probe.id = endpoint_id;
        probe.direction = audio::DeviceDirection::Output;
        if (!cable_lookup().is_cable_endpoint(probe)) {
            auto stream = owner->open_sdk_playout_for(selection, std::move(queue), std::move(monitor));
            if (!stream) return Err(std::move(stream).error());
            // The owner's playout is reported at a fixed 48000, while the controller path below
            // reports the stream's own rate.
            return OpenedOutput{std::move(stream).value(), 48000};
        }
    }
    auto controller = shared_controller();
    if (!controller) return Err(std::move(controller).error());
    auto stream = controller->request_output(selection, std::move(queue), std::move(monitor));
    if (!stream) return Err(std::move(stream).error());
    // Read before the stream is moved into the result on the next line.
    const std::uint32_t rate = stream->rate();
    return OpenedOutput{std::move(stream).value(), rate};
}

Result<AudioStream, Error> open_speak_input(const std::string& preference, MicrophoneCaptureConsumer consumer) {
    auto listed = list_input_devices();
    // A failed listing is logged and then treated as an empty one, so the caller gets the
    // "unavailable" error for its preference and the cause stands only in the log.
    if (!listed) log::err("VOKARI_DEVICES " + listed.error().message);
    const std::vector<DeviceEntry> devices = listed ? std::move(listed).value() : std::vector<DeviceEntry>{};
    std::string id;
    if (preference.starts_with("uid:")) {
        const std::string wanted = preference.substr(4);
        bool found = false;
        for (const auto& d : devices) found = found || d.id == wanted;
        if (!found) return Err(ErrorCode::Devices, "speak input unavailable: " + wanted);
        id = wanted;
    } else {
        // A name has to match exactly one device. Two devices both called "USB Mic" give matches =
        // 2 and an error, since picking either could open the wrong microphone.
        std::size_t matches = 0;
        for (const auto& d : devices) {
            if (d.name == preference) {
                ++matches;
                id = d.id;
            }
        }
        if (matches != 1) return Err(ErrorCode::Devices, "speak input unavailable or ambiguous: " + preference);
    }
    const auto selection = audio::DeviceSelection::id(id);
    if (auto owner = audio_backend::rebuild_rtc_audio_if_idle()) {
        return owner->open_sdk_microphone(selection, std::move(consumer));
    }
    auto controller = shared_controller();
    if (!controller) return Err(std::move(controller).error());
    auto forwarder = std::make_shared<audio::MicForwarder>(std::move(consumer.engine), std::move(consumer.latest_request),
                                                           consumer.request_id);
    // The sink shares ownership of the forwarder, which thus lives as long as the sink that calls
    // it.
    audio::CaptureSink sink = [forwarder](audio::CaptureBlock block) { forwarder->forward(std::move(block)); };
    return controller->request(selection, audio::DeviceDirection::Input, std::move(sink), nullptr, nullptr);
}

namespace audio_backend {

// Refuses once shared_controller has been called or the slot is filled. The atomic flag is raised
// last, after the owner is in place.
Result<void, Error> init_rtc_audio(std::shared_ptr<RtcAudioOwner> owner) {
    if (controller_used().load()) return Err(ErrorCode::Devices, "audio backend already initialized");
    RtcSlot& slot = rtc_slot();
    std::lock_guard lock(slot.mutex);
    if (slot.filled) return Err(ErrorCode::Devices, "RTC audio already initialized");
    slot.owner = std::move(owner);
    slot.filled = true;
    rtc_filled().store(true);
    return {};
}

std::shared_ptr<RtcAudioOwner> rebuild_rtc_audio_if_idle() {
    if (!rtc_filled().load()) return nullptr;
    RtcSlot& slot = rtc_slot();
    // Held across shared_or_start, so concurrent callers wait and do not start two owners. An
    // implementation of shared_or_start must not call back into this function, because the mutex
    // is not recursive.
    std::lock_guard lock(slot.mutex);
    if (!slot.owner) return nullptr;
    auto rebuilt = slot.owner->shared_or_start();
    // The owner is replaced only by a non-null result. On an error, or on success with a null
    // pointer, the previous owner stays in the slot and is returned.
    if (rebuilt && *rebuilt) {
        slot.owner = std::move(rebuilt).value();
    } else if (!rebuilt) {
        log::err("VOKARI_RTC_AUDIO idle_rebuild_failed=" + rebuilt.error().message);
    }
    return slot.owner;
}

}  // namespace audio_backend

#ifdef VOKARI_TEST_SEAMS
namespace test {
void reset_backend_choice() {
    controller_used().store(false);
    RtcSlot& slot = rtc_slot();
    std::lock_guard lock(slot.mutex);
    slot.owner.reset();
    slot.filled = false;
    rtc_filled().store(false);
}
}  // namespace test
#endif

}  // namespace vokari::devices
