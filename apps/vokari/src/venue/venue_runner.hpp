#pragma once
// The venue runner: the venue's configuration edits and saves, its device catalogue, the start
// with its checks, the run's state as its session reports it, the venue's archive session, and the
// finish at exit. It owns the venue's state; the window reads copies of it and never writes it.
// (The window's own venue group is ui::VenueController.)
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "settings/settings.hpp"
#include "settings/settings_save.hpp"
#include "venue/venue_catalog.hpp"
#include "venue/venue_options.hpp"
#include "venue/venue_session.hpp"
#include "venue/venue_state.hpp"
#include "vokari/account/admission.hpp"
#include "vokari/archive/shared_history.hpp"
#include "vokari/core/app_paths.hpp"
#include "vokari/engine/chat.hpp"
#include "vokari/engine/services.hpp"

namespace vokari::venue {

// The routing panel's venue-edit codes (one output or several, an output added, removed, or its
// speaker or language chosen).
enum class OutputEdit : int { SetMultiOutput = 0, Add = 1, Remove = 2, SetChoice = 3 };

inline constexpr std::size_t kMaxOutputs = 32;

struct VenueDeps {
    SharedSettings settings;
    // An edit stands in memory at once; a write that fails later puts the old venue back and
    // shows why in the status message.
    settings::SettingsSave save;
    archive::SharedHistory history;  // may be empty: no archive
    std::shared_ptr<engine::Shared<providers::ProviderKeys>> keys;
    std::shared_ptr<engine::Shared<bool>> personal_mode;  // true: the user's own keys
    // (personal, service, own key present) -> the account's admission; empty: always admitted.
    std::function<account::Admission(bool, api::ProviderKind, bool)> admission;
    // The managed route and the client events of a start; may be empty.
    std::shared_ptr<engine::AccountServices> account;
    // The node choice of a run on the managed service: RTC or the chosen node's relay; empty: the
    // relay record of the plan.
    VenueRouteChoice service_route;
    std::uint32_t buffering_ms = 1000;
    VenueCatalog::Scan scan;  // empty: the sound server's devices
    // Test seams: the services' factory and a change to every session's connection settings.
    ProviderFactory factory;
    std::function<void(providers::ProviderSessionConfig&)> adjust_config;
    // Told (from any thread) that the state changed; the window refreshes on its timer anyway.
    std::function<void()> changed;
    // Told, from the run's thread and in order, what one caption did to run `run`'s rows; a run's
    // start tells it with no rows, which clears the rows of the run before. It must not call back
    // into the runner.
    std::function<void(engine::chat::RowChanges changes, std::uint64_t run)> captions;
};

// A start turned away: by the account, or by the venue itself with the failure its run keeps
// (the snapshot's); the window words it (venue_texts).
struct StartRefusal {
    std::optional<account::Admission> admission;  // empty: a refusal of the venue's own
    Error failure;                                // the venue's own refusal; none for the account's
};

class VenueRunner : public std::enable_shared_from_this<VenueRunner> {
public:
    static Result<std::shared_ptr<VenueRunner>, Error> create(VenueDeps deps);
    ~VenueRunner();

    VenueSnapshot snapshot() const;
    VenueSettings venue_settings() const;
    // The voices the venue may speak with, its current one by its code.
    std::vector<VenueOption> voice_options(bool english) const;
    VenueDevices devices() const;
    bool live() const { return is_live(snapshot().state); }
    // The venue may start without asking for a key: it runs on the managed service, or the user's
    // own key of the venue's service is stored and not blank.
    bool key_ready() const;

    // Asks the catalogue for fresh device lists; `refreshed` tells when they are in.
    void refresh_catalog();
    std::uint64_t catalog_serial() const;

    // Saves one setting (save_venue_settings); false when nothing changed.
    bool save_setting(int field, int index, bool english);
    // The venue-edit operation of the routing panel; false for an ignored request.
    bool edit_outputs(OutputEdit code, int a, int b, int c);
    // Drops outputs whose speaker is gone from the device lists and saves.
    bool check_devices();

    // Starts a run after the account checks.
    std::optional<StartRefusal> start(bool english);
    // Stops the run and closes its archive session.
    void stop();
    // The user has read why run `run` failed: the venue no longer says it failed, nor why, unless
    // the chosen microphone is missing: that is said until it is back or another is chosen.
    void acknowledge_failure(std::uint64_t run);
    // Stops the run, waits for its thread and closes the venue's archive session.
    Result<void, Error> finish_on_exit();

    // Exchanges the venue's speech and target languages; false when nothing changed.
    bool swap_languages(bool english);

    // The latest run's record: listed in the history (it may be exported and opened); saved again
    // when its last write failed (the error then); written as subtitles into `folder`.
    std::optional<std::string> listed_record() const;
    Status save_record() const;
    Result<std::filesystem::path, Error> export_record(const std::filesystem::path& folder) const;

private:
    explicit VenueRunner(VenueDeps deps);
    void save_venue(const VenueSettings& venue);
    void set_status_from_save(const settings::SettingsSave::Outcome& outcome);
    void notify() const;
    // After a scan or a choice: a held missing-microphone line goes once the input is listed.
    void settle_missing_input();
    void close_archive(bool drop_if_empty = false);
    void on_caption(std::uint64_t run, std::size_t output, const std::string& text, bool translation, bool final);
    void on_output_live(std::uint64_t run, std::size_t output);
    // An output lost to an error, or ended by its service (`ended`): its line says why either way.
    void on_output_failed(std::uint64_t run, std::size_t output, const providers::ProviderError& error,
                          bool ended = false);
    // One event of the run for the service to hear, on the run's start attempt; none without one.
    void record_event(engine::ClientEventKind kind, std::optional<engine::ClientEventReason> reason, ErrorCode code,
                      std::optional<engine::Direction> direction);
    void on_start_failed(std::uint64_t run, const Error& failure, bool superseded);
    Result<VenuePlan, Error> plan(const VenueSettings& venue, const VenueDevices& devices, bool personal);

    VenueDeps deps_;
    std::unique_ptr<VenueCatalog> catalog_;
    std::shared_ptr<std::atomic<std::uint64_t>> generation_ = std::make_shared<std::atomic<std::uint64_t>>(0);

    mutable std::mutex mutex_;
    VenueSnapshot state_;
    // The run's captions, oldest first, each with when it first appeared ("%H:%M:%S") and the
    // language its output translates into.
    std::vector<engine::chat::ChatRow> rows_;
    // Where the caption writer takes the run's rows off the run's thread (empty: no archive).
    std::shared_ptr<archive::CaptionInbox> caption_inbox_;
    std::vector<std::optional<std::size_t>> open_rows_;  // per output: its caption row in progress
    std::string run_source_language_;  // what the run's input speaks, each row's original
    std::shared_ptr<engine::StartAdmission> admission_;
    std::unique_ptr<VenueSession> session_;
    // A failure was read while no run goes on: a missing chosen microphone is said until it is listed.
    bool missing_input_held_ = false;
};

}  // namespace vokari::venue
