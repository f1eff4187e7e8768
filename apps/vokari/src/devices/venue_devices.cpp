/*
 * Opens the capture and speaker streams of one venue run, and turns whatever stops that into an
 * error the run can tell. open_devices checks the chosen devices against the current lists, asks
 * the run guard, then opens the capture and after it the speakers. In RTC mode the capture goes to
 * the SDK owner, and so does the first speaker when the speakers are opened here. Every failure of
 * open_devices passes through venue_device_failure on its way out.
 */
#include "devices/venue_devices.hpp"

#include "devices/texts.hpp"
#include "vokari/audio/forwarders.hpp"
#include "vokari/core/error_code.hpp"

#include <algorithm>

namespace vokari::devices {

namespace {

// `owner` is null outside RTC mode, and every speaker then opens on the controller. The streams
// come back in the order of `outputs`.
Result<std::vector<AudioStream>, Error> open_speakers_on(const audio::AudioController& controller,
                                                         std::vector<VenueOutput>& outputs, const VenueRunGuard& guard,
                                                         const std::shared_ptr<RtcAudioOwner>& owner) {
    std::vector<AudioStream> opened;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        // On an error the streams opened so far close as `opened` goes.
        auto current = guard.check();
        // Asked again before each speaker, as opening one takes time: a run superseded after the
        // first speaker opens no second one.
        if (!current) return Err(std::move(current).error());
        const auto selection = audio::DeviceSelection::id(outputs[i].speaker_id);
        // Only the first output can go to the SDK: with an owner and three outputs, 0 opens
        // through the owner, 1 and 2 through the controller.
        auto stream = (i == 0 && owner) ? owner->open_sdk_playout_default(selection, outputs[i].queue)
                                        : controller.request_output(selection, outputs[i].queue);
        if (!stream) return Err(std::move(stream).error());
        opened.push_back(std::move(stream).value());
    }
    return opened;
}

}  // namespace

Result<void, Error> VenueRunGuard::check() const {
    // A null counter or stop flag counts as no objection. With run_generation 7 and the counter at
    // 8, the run is over.
    const bool moved_on = generation && generation->load() != run_generation;
    if (moved_on || (stop && stop->load())) return Err(ErrorCode::Devices, "session superseded");
    return {};
}

namespace venue_session {

// `input` is "uid:" and an id, or else a plain name: "uid:abc" looks for the id "abc", "abc" for
// the name.
Result<void, Error> validate_devices(const std::string& input, const std::vector<VenueOutput>& outputs) {
    auto inputs = list_input_devices();
    if (!inputs) return Err(std::move(inputs).error());
    bool found = false;
    for (const auto& d : *inputs) {
        found = found || (input.starts_with("uid:") ? d.id == input.substr(4) : d.name == input);
    }
    if (!found) return Err(ErrorCode::VenueMicrophoneUnavailable, std::string(kVenueMicrophoneMissing));
    auto speakers = list_output_devices();
    if (!speakers) return Err(std::move(speakers).error());
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        bool listed = false;
        for (const auto& d : *speakers) listed = listed || d.id == outputs[i].speaker_id;
        if (!listed) return Err(ErrorCode::VenueSpeakerUnavailable, "selected venue speaker is unavailable");
        // Compares with the earlier outputs only, so each pair is seen once: speakers A, B, A fail
        // at i = 2, j = 0.
        for (std::size_t j = 0; j < i; ++j) {
            if (outputs[j].speaker_id == outputs[i].speaker_id) {
                return Err(ErrorCode::VenueSpeakersShared,
                           "each venue output requires a different physical speaker");
            }
        }
    }
    return {};
}

Result<VenueStreams, Error> open_devices(VenueDeviceRequest request) {
    // Every error path drops `request`, which closes the speakers it was given.
    const auto failed = [](const Error& error) { return Err(venue_device_failure(error)); };
    auto valid = validate_devices(request.input, request.outputs);
    if (!valid) return failed(valid.error());
    auto current = request.guard.check();
    if (!current) return failed(current.error());
    auto controller = audio::AudioController::start();
    if (!controller) return failed(controller.error());
    // Reads `input` by the same prefix rule as validate_devices, so the check and the opening look
    // for the same id or name.
    const auto selection = request.input.size() >= 4 && request.input.starts_with("uid:")
                               ? audio::DeviceSelection::id(request.input.substr(4))
                               : audio::DeviceSelection::name(request.input);
    std::shared_ptr<RtcAudioOwner> owner;
    // A placeholder until one of the two branches below assigns the real result.
    Result<AudioStream, Error> capture = Err(ErrorCode::Devices, "");
    if (request.rtc_mode) {
        // Calling an empty std::function would throw, so a request without an owner source is
        // answered as a closed owner.
        auto got = request.rtc_owner ? request.rtc_owner() : Result<std::shared_ptr<RtcAudioOwner>, Error>(
                                                                 Err(rtc_owner_failure(ErrorCode::RtcOwnerClosed)));
        if (!got) return failed(got.error());
        owner = std::move(got).value();
        capture = owner->open_sdk_recording(selection, request.destination);
    } else {
        capture = audio::start_venue_capture(*controller, selection, request.destination);
    }
    if (!capture) return failed(capture.error());
    // Speakers handed in are passed on as they are; the queues in `outputs` are not opened again.
    if (request.speakers) return VenueStreams{std::move(capture).value(), std::move(*request.speakers)};
    auto speakers = open_speakers_on(*controller, request.outputs, request.guard, owner);
    if (!speakers) return failed(speakers.error());
    return VenueStreams{std::move(capture).value(), std::move(speakers).value()};
}

}  // namespace venue_session

Error venue_device_failure(const Error& error) {
    // A code with the SDK's number ("RTC_IO:-3"), or one that only names the part that failed, is
    // no finding of the check's: a device failure.
    if (error.code == ErrorCode::None || step_code(error.code) || error.number) {
        // Only the words go along; the SDK's number is left behind with the old error.
        return Error(ErrorCode::AudioDeviceFailed, error.message);
    }
    // The SDK owner's own codes come with their names for words ("RTC_OWNER_CLOSED", words_coded):
    // told as they are.
    if (error.words_coded) return Error(error.code);
    return Error(error.code, error.message);
}

}  // namespace vokari::devices
