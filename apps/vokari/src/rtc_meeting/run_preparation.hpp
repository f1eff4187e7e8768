#pragma once
// The first half of a meeting's preparation: once every direction was started and earlier
// stops are done, the run is created on the chosen node, its control channel opened and its
// lease renewed once. What it sets up goes into the meeting's run as it goes, so that a stop
// can always clean up.
#include <optional>
#include <string>

#include "rtc_meeting/control_opening.hpp"
#include "rtc_meeting/created.hpp"
#include "rtc_meeting/meeting_shared.hpp"
#include "rtc_meeting/rtc_voice.hpp"
#include "vokari/account/admission.hpp"

namespace vokari::account::rtc {

struct RunPreparation {
    api::ProviderKind provider = api::ProviderKind::Doubao;
    RtcVoice voice;
    std::optional<std::string> venue_session_id;  // set for a venue meeting
    std::shared_ptr<AdmissionHold> admission;
    std::optional<ClientEvents> start_attempt;
    std::optional<std::string> installation_app_id;
    HttpClientOptions query_client;  // trust settings of the control queries
#ifdef VOKARI_TEST_SEAMS
    std::optional<Url> node;  // instead of the node choice
#endif
};

struct PreparedRun {
    Created created;  // carries channel tokens: never logged
    OpenedControl control;
    engine::rtc::SharedValidity lease;
    Instant started_at;  // T0: the media steps share its 60 s budget
    std::string access_token;
    Url node;
};

// RTC_START_CANCELLED once the meeting is closed, else the account's text when it changed.
Result<void, Error> check_start_valid(const MeetingShared& meeting);

// The request a creation sends: RTC_SOURCE_LANGUAGE, RTC_VENUE_SESSION_ID or
// RTC_PROVIDER_UNSUPPORTED when it cannot be built.
Result<api::CreateRequest, Error> build_create_request(const MeetingShared& meeting, const RunPreparation& run,
                                                              std::string price_version);

// Waits at most 8 s until every direction of the meeting was started:
// RTC_OTHER_DIRECTION_NOT_READY, or RTC_START_CANCELLED when the meeting closes.
Task<Result<void, Error>> wait_directions(const MeetingShared& meeting);

// Every failure is the error of the step that failed.
Task<Result<PreparedRun, Error>> prepare_run(MeetingShared& meeting, RunPreparation run);

}  // namespace vokari::account::rtc
