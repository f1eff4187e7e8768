/*
 * Runs the venue from its settings to its record: it edits and saves the choices, plans and starts
 * a session, and turns the session's events into the state the window reads. A start checks for
 * shared speakers and admission, ends the previous session, plans, opens a history record and then
 * hands the session callbacks that carry the run's number, by which late events of an older run
 * are dropped. mutex_ guards the state, the caption rows and the session. Where it and the history
 * lock are both held, mutex_ is taken first. Stopping and failing both close the record, and
 * listeners are told through notify().
 */
#include "venue/venue_runner.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "vokari/account/admission.hpp"
#include "devices/venue_devices.hpp"
#include "session/managed_account.hpp"
#include "venue/venue_texts.hpp"
#include "voices/session_voice.hpp"
#include "vokari/archive/errors.hpp"
#include "vokari/archive/srt.hpp"
#include "vokari/core/log.hpp"
#include "vokari/engine/companions.hpp"
#include "vokari/engine/direction_task.hpp"
#include "vokari/providers/redact.hpp"
#include "vokari/engine/session_error.hpp"
#include "vokari/providers/qwen/qwen_protocol.hpp"

namespace vokari::venue {

namespace {

// Indexed by the provider's enum value when start() names the record, so the order must follow the
// enum, and a new provider needs its label here.
constexpr std::array<std::string_view, 4> kProviderLabels{"Doubao AST 2.0", "gemini-3.5-live-translate-preview",
                                                          "gpt-realtime-translate",
                                                          "qwen3.8-livetranslate-flash-realtime"};
// A key of nothing but spaces, tabs or line ends counts as missing: " \n" gives false, " k" gives
// true. A kind outside the four leaves the pointer null and gives false too.
bool own_key_present(engine::ProviderKind kind, const providers::ProviderKeys& keys) {
    const std::optional<std::string>* key = nullptr;
    switch (kind) {
        case engine::ProviderKind::Doubao: key = &keys.doubao_api_key; break;
        case engine::ProviderKind::Gemini: key = &keys.gemini_api_key; break;
        case engine::ProviderKind::OpenAI: key = &keys.openai_api_key; break;
        case engine::ProviderKind::Qwen: key = &keys.dashscope_api_key; break;
    }
    return key && *key && (*key)->find_first_not_of(" \t\r\n") != std::string::npos;
}

// One language whatever the script or region: "zh" and "zh-Hans", "pt" and "pt-BR".
bool same_language(std::string_view a, std::string_view b) {
    // Without a '-' find gives npos and substr keeps the whole code, so plain codes are compared
    // in full and "auto" matches no language.
    return a.substr(0, a.find('-')) == b.substr(0, b.find('-'));
}

// A new additional output takes a speaker and a language that no output uses yet, where any is
// left; never the language spoken in the hall, which needs no interpreting.
VenueOutputSettings new_output(const VenueSettings& venue, const VenueDevices& devices) {
    // The copy has several outputs switched on so that run_outputs counts the saved additional
    // ones as well, whatever the venue's own switch says.
    VenueSettings all = venue;
    all.multi_output = true;
    const auto outputs = run_outputs(all);
    VenueOutputSettings out;
    for (const auto& d : additional_output_devices(devices)) {
        const auto id = resolve_output_key(d.code, devices);
        // Speakers are compared by the device they resolve to, not by key: if the main output is
        // "default" and that is device 7, "uid:7" counts as used. When no speaker is free, the
        // output keeps its initial value.
        const bool used = std::any_of(outputs.begin(), outputs.end(),
                                      [&](const auto& o) { return resolve_output_key(o.output, devices) == id; });
        if (!used) {
            out.output = d.code;
            break;
        }
    }
    const auto languages = venue_settings::provider_language_table(venue);
    // The fallback when the table has no free language left: the new output repeats the main one's
    // language, and on_caption then keeps the two from writing the same rows.
    out.target_language = venue.target_language;
    for (const auto& code : languages) {
        const bool used = std::any_of(outputs.begin(), outputs.end(), [&](const auto& o) { return o.target_language == code; });
        // Use by another output is judged by the exact code, the hall's language by its base. With
        // "zh" spoken and "en" taken, a table of "zh-Hans", "en", "ja" gives "ja".
        if (!used && !same_language(code, venue.source_language)) {
            out.target_language = code;
            break;
        }
    }
    return out;
}

// A plan's failure as the run reports and records it: the product's words when there is no service
// to plan the run on, else the words of what refused it (the voice's, the relay's).
std::string plan_failure_text(const Error& error) {
    if (error.code == ErrorCode::VenueServiceUnconfigured) return "Vokari 服务端尚未配置";
    return error.message;
}

// An output's failure as the venue tells it: the code the engine tells a direction's failure by,
// and the words after it, secrets redacted.
Error output_failure(const providers::ProviderError& error) {
    return Error(engine::failure_code(error), providers::translate::redact_secrets(error.detail()));
}

// A run that failed before its thread ran, as the service hears of a failed start: its words and
// the code it failed with.
void report_start_failure(const std::shared_ptr<engine::StartAdmission>& admission, const std::string& text,
                          ErrorCode code) {
    // There is no admission when the runner has no account or the account gave none; the failure
    // is then shown in the state but not reported. The empty last argument ties the report to no
    // direction.
    if (!admission) return;
    engine::report_session_error(admission->client_events.get(), providers::ProviderError::message_error(text).coded(code),
                                 std::nullopt);
}

}  // namespace

Result<std::shared_ptr<VenueRunner>, Error> VenueRunner::create(VenueDeps deps) {
    if (!deps.settings) return Err(ErrorCode::VenueSettingsMissing, "venue runner needs the settings");
    std::shared_ptr<VenueRunner> runner(new VenueRunner(std::move(deps)));
    // The runner owns the catalogue, so the catalogue's callback holds it weakly; a strong pointer
    // would keep both alive for good.
    std::weak_ptr<VenueRunner> weak = runner;
    auto catalog = VenueCatalog::spawn(runner->deps_.scan, [weak] {
        auto c = weak.lock();
        if (!c) return;
        // The missing input is settled before listeners are told, so that they read an error line
        // that fits the new scan.
        c->settle_missing_input();
        c->notify();
    });
    if (!catalog) return Err(std::move(catalog).error());
    runner->catalog_ = std::move(catalog).value();
    return runner;
}

VenueRunner::VenueRunner(VenueDeps deps) : deps_(std::move(deps)) {}

VenueRunner::~VenueRunner() {
    // The session is taken out under the lock but destroyed after it, and before the catalogue.
    std::unique_ptr<VenueSession> session;
    {
        std::lock_guard lock(mutex_);
        session = std::move(session_);
    }
    session.reset();
    catalog_.reset();
}

VenueSnapshot VenueRunner::snapshot() const {
    std::lock_guard lock(mutex_);
    return state_;
}

VenueSettings VenueRunner::venue_settings() const { return deps_.settings->lock()->venue; }

std::vector<VenueOption> VenueRunner::voice_options(bool english) const {
    // One copy serves both arguments, so the settings and the venue's values are of the same
    // moment, and the settings lock is not held while the list is built.
    const Settings settings = *deps_.settings->lock();
    return venue::voice_options(settings, settings.venue, english);
}

// Without a catalogue the answer is an empty, unscanned list, which settle_missing_input does not
// take as proof that a device is gone.
VenueDevices VenueRunner::devices() const { return catalog_ ? catalog_->devices() : VenueDevices{}; }

void VenueRunner::refresh_catalog() {
    if (catalog_) catalog_->request();
}

std::uint64_t VenueRunner::catalog_serial() const { return catalog_ ? catalog_->serial() : 0; }

void VenueRunner::notify() const {
    if (deps_.changed) deps_.changed();
}

// Replaces the venue part in a copy of the current settings and commits that, so other settings
// are kept as they are now. The outcome may be known at once or come later through the callback,
// which holds the runner weakly because a save may finish after it is gone.
void VenueRunner::save_venue(const VenueSettings& venue) {
    auto guard = deps_.settings->lock();
    Settings changed = *guard;
    changed.venue = venue;
    const auto known = settings::commit_and_save(
        deps_.settings, std::move(guard), std::move(changed), deps_.save,
        [weak = weak_from_this()](const settings::SettingsSave::Outcome& outcome) {
            if (auto self = weak.lock()) self->set_status_from_save(outcome);
        },
        &Settings::venue);
    // The line about two outputs on one speaker lasts only as long as its cause.
    bool speakers_changed = false;
    {
        // Worked out before mutex_ is taken, since devices() asks the catalogue.
        const auto shared = shared_speaker(venue, devices());
        std::lock_guard lock(mutex_);
        // Only a line already shown is touched; a new clash is left for start() to report. If
        // outputs 1 and 2 shared a speaker and now 1 and 3 do, the line stays with the new pair;
        // if none do, it goes.
        if (state_.error_line == VenueErrorLine::SharedSpeaker && (!shared || *shared != state_.shared_outputs)) {
            state_.error_line = shared ? VenueErrorLine::SharedSpeaker : VenueErrorLine::None;
            state_.shared_outputs = shared.value_or(std::pair<std::size_t, std::size_t>{});
            speakers_changed = true;
        }
    }
    // A known outcome is set here, and that call notifies by itself. A pending one notifies when
    // it lands, so a notify is needed now just for a changed speaker line.
    if (known.progress != settings::SaveProgress::Pending) set_status_from_save(known.outcome);
    else if (speakers_changed) notify();
}

void VenueRunner::set_status_from_save(const settings::SettingsSave::Outcome& outcome) {
    {
        std::lock_guard lock(mutex_);
        // A save that worked clears whatever note was showing, the output limit's included.
        state_.note = outcome ? VenueNote::None : VenueNote::SaveFailed;
        state_.note_error = outcome ? std::string() : outcome.error().message;
    }
    notify();
}

// Sets one field from a row of the list the window shows. The list is built again here, so the row
// must come from the same settings and devices; a row past its end is refused. Nothing is saved on
// a refusal, and a live run refuses every change.
bool VenueRunner::save_setting(int field, int index, bool english) {
    if (live() || field < 0 || field > 5 || index < 0) return false;
    VenueSettings venue = venue_settings();
    const auto which = static_cast<VenueField>(field);
    if (which == VenueField::Service) {
        // Needed because provider_at answers Doubao for any number it does not know: row 4 would
        // otherwise switch the service without a word.
        if (index > 3) return false;
        venue.provider = provider_at(index);
        venue_settings::valid_venue_target(venue);
    } else {
        // The voice list is built while the settings lock is held by this statement; save_venue
        // takes the same lock again, so it must come after it.
        const auto options = which == VenueField::Voice ? venue::voice_options(*deps_.settings->lock(), venue, english)
                                                        : field_options(which, venue, devices(), english);
        if (static_cast<std::size_t>(index) >= options.size()) return false;
        // The result can be ignored: Service is the field that apply_option refuses, and it was
        // handled above.
        apply_option(which, options[static_cast<std::size_t>(index)], venue);
    }
    save_venue(venue);
    // The new input may be one that is listed, which ends a held line about a missing microphone.
    settle_missing_input();
    return true;
}

// The numbers depend on the code. SetMultiOutput reads a as on or off; Remove takes a as a
// position among the additional outputs, from 0; SetChoice adds b, the field in VenueField's
// numbering, and c, the row in that field's list. The edits are made on a copy, so a refusal
// halfway leaves the settings untouched.
bool VenueRunner::edit_outputs(OutputEdit code, int a, int b, int c) {
    if (live()) return false;
    VenueSettings venue = venue_settings();
    const VenueDevices known = devices();
    auto& extra = venue.additional_outputs;
    switch (code) {
        case OutputEdit::SetMultiOutput:
            // Switching off keeps the additional outputs in the record, so switching on again
            // brings them back; a new one is made only when there are none.
            venue.multi_output = a != 0;
            if (venue.multi_output && extra.empty()) extra.push_back(new_output(venue, known));
            break;
        case OutputEdit::Add:
            // The limit counts the main output too, hence the + 1: with kMaxOutputs - 1 additional
            // outputs the venue is full.
            if (extra.size() + 1 >= kMaxOutputs) {
                {
                    std::lock_guard lock(mutex_);
                    state_.note = VenueNote::OutputLimit;
                }
                notify();
                return false;
            }
            venue.multi_output = true;
            extra.push_back(new_output(venue, known));
            break;
        case OutputEdit::Remove:
            // The sign is tested before the cast, which would turn -1 into a huge position.
            if (a < 0 || static_cast<std::size_t>(a) >= extra.size()) return false;
            extra.erase(extra.begin() + a);
            // Several outputs with no additional one would be the main output alone, so the switch
            // goes off with the last of them.
            if (extra.empty()) venue.multi_output = false;
            break;
        case OutputEdit::SetChoice: {
            if (a < 0 || c < 0 || static_cast<std::size_t>(a) >= extra.size()) return false;
            const auto choice = static_cast<std::size_t>(c);
            // 4 is VenueField::TargetLanguage and 1 below is VenueField::Output; an additional
            // output has no other choice to set.
            if (b == 4) {
                const auto languages = venue_settings::provider_language_table(venue);
                if (choice >= languages.size()) return false;
                extra[static_cast<std::size_t>(a)].target_language = languages[choice];
            } else if (b == 1) {
                const auto speakers = additional_output_devices(known);
                if (choice >= speakers.size()) return false;
                extra[static_cast<std::size_t>(a)].output = speakers[choice].code;
            } else {
                return false;
            }
            break;
        }
        default: return false;
    }
    save_venue(venue);
    return true;
}

bool VenueRunner::swap_languages(bool english) {
    if (live()) return false;
    VenueSettings venue = venue_settings();
    // "auto" cannot become a language to translate into, and two equal languages have nothing to
    // swap.
    if (venue.source_language == "auto" || venue.source_language == venue.target_language) return false;
    std::swap(venue.source_language, venue.target_language);
    const auto sources = field_options(VenueField::SourceLanguage, venue, devices(), english);
    // The old target may not be offered as a spoken language. The swap was made on a copy, so
    // returning here leaves the saved pair as it was.
    if (option_row(sources, venue.source_language) < 0) return false;
    venue_settings::valid_venue_target(venue);
    save_venue(venue);
    return true;
}

bool VenueRunner::check_devices() {
    if (live()) return false;
    refresh_catalog();
    // Saving the unchanged settings gives a save that failed another try and checks the shared
    // speaker line again.
    save_venue(venue_settings());
    return true;
}

// Turns the settings into what a session needs, without changing the runner's state, so start()
// can decide between Connecting and Failed afterwards. A failure comes from the voice, the missing
// service or the relay.
Result<VenuePlan, Error> VenueRunner::plan(const VenueSettings& venue, const VenueDevices& known, bool personal) {
    VenuePlan plan;
    plan.kind = venue_provider_kind(venue);
    plan.input = resolve_input_key(venue.input, known);
    for (const auto& o : run_outputs(venue)) {
        // A speaker that is not listed becomes an empty id instead of being skipped. Positions
        // must match state_.outputs, since the session's events name an output by its index.
        plan.outputs.push_back({resolve_output_key(o.output, known).value_or(std::string()), o.target_language});
    }
    // "auto" is passed on as no language at all; the RTC route then leaves the field unset.
    plan.source_language = venue.source_language == "auto" ? std::string() : venue.source_language;
    plan.keys = deps_.keys ? deps_.keys->get() : providers::ProviderKeys{};
    plan.buffering_ms = deps_.buffering_ms;
    plan.factory = deps_.factory;

    // The venue speaks with its own voice settings, checked as a meeting's are.
    Settings voices = *deps_.settings->lock();
    // A voice name that is not built in falls back to "Tina".
    voices.qwen_voice = providers::qwen::is_builtin_voice(venue.qwen_voice) ? venue.qwen_voice : std::string("Tina");
    voices.qwen_realtime_clone = venue.qwen_realtime_clone;
    voices.selected_qwen_clone = venue.selected_qwen_clone;
    voices.doubao_voice = venue.doubao_voice;
    // The meeting's saved Doubao voice is not the venue's.
    voices.selected_doubao_clone = venue.selected_doubao_clone;
    auto config = session_voice::resolve_session_voice(plan.kind, voices, plan.keys.qwen_workspace_id);
    // The voice's own words are kept, but under one code, so callers can tell a voice problem from
    // a relay problem. This check comes before the managed branch, so it can refuse managed runs
    // too.
    if (!config) return Err(ErrorCode::VenueVoiceUnavailable, std::move(config).error().message);
    plan.config = std::move(config).value();
    if (!personal) {
        if (!deps_.account) return Err(Error(ErrorCode::VenueServiceUnconfigured));
        auto url = deps_.account->provider_proxy_url(plan.kind);
        if (!url) return Err(ErrorCode::VenueRelayUnavailable, std::move(url).error().message);
        // A run on the service carries no saved voice of the user's; the route holds the proxy
        // address and the access token, which is empty when no valid one is at hand.
        plan.config.doubao_saved_voice.reset();
        plan.config.qwen_saved_voice.reset();
        plan.config.managed_route = providers::ManagedRoute{*url, deps_.account->valid_access_token().value_or(""),
                                                            std::nullopt, api::SessionMode::Venue, api::Direction::Speak};
    }
    // Last, so that the hook sees the finished config and nothing here overwrites its changes.
    if (deps_.adjust_config) deps_.adjust_config(plan.config);
    return plan;
}

bool VenueRunner::key_ready() const {
    // Without the setting the run counts as one on the user's own key. start() makes the same
    // assumption, so the two agree.
    const bool personal = deps_.personal_mode ? deps_.personal_mode->get() : true;
    if (!personal) return true;
    const auto keys = deps_.keys ? deps_.keys->get() : providers::ProviderKeys{};
    return own_key_present(venue_provider_kind(venue_settings()), keys);
}

// Gives nothing when the run was started, and also when one is already live, so a second press is
// harmless. A refusal by the admission check carries that admission and an empty error; other
// refusals carry an error and no admission. The steps are ordered so that the two early refusals
// leave the last run's session and record alone.
std::optional<StartRefusal> VenueRunner::start(bool english) {
    if (live()) return std::nullopt;
    const VenueSettings venue = venue_settings();
    // Two outputs on one speaker are a choice to change, not a device that failed: said before
    // anything starts or is recorded.
    if (const auto shared = shared_speaker(venue, devices())) {
        {
            std::lock_guard lock(mutex_);
            state_.error_line = VenueErrorLine::SharedSpeaker;
            state_.shared_outputs = *shared;
        }
        notify();
        return StartRefusal{std::nullopt, Error(ErrorCode::VenueSpeakersShared, shared_speaker_text(*shared, english))};
    }
    const api::ProviderKind provider = venue.provider;
    const bool personal = deps_.personal_mode ? deps_.personal_mode->get() : true;
    const auto keys = deps_.keys ? deps_.keys->get() : providers::ProviderKeys{};
    // With no admission check set, every start is allowed.
    const auto admission = deps_.admission
                               ? deps_.admission(personal, provider, own_key_present(provider, keys))
                               : account::Admission::Allowed;
    if (admission != account::Admission::Allowed) {
        {
            std::lock_guard lock(mutex_);
            state_.error_line = VenueErrorLine::Refused;
            state_.refusal = admission;
        }
        notify();
        return StartRefusal{admission, Error()};
    }

    // A stopped run's thread is finished with before the next one takes the devices.
    std::unique_ptr<VenueSession> previous;
    {
        std::lock_guard lock(mutex_);
        previous = std::move(session_);
    }
    // Done without mutex_: the old run's last events take that lock, so waiting for its thread
    // while holding it could block for good.
    previous.reset();

    // fetch_add gives the old number: at 4 it returns 4 and this run is 5. The session's guard
    // holds the same counter and its own number, which lets an older run see that it was
    // superseded.
    const std::uint64_t run = generation_->fetch_add(1) + 1;
    auto planned = plan(venue, devices(), personal);
    std::vector<VenueOutputStatus> outputs;
    for (const auto& o : run_outputs(venue)) {
        VenueOutputStatus status;
        // The status keeps the key as it was chosen, "default" included, not the id it resolved
        // to.
        status.device = o.output;
        status.target_language = o.target_language;
        outputs.push_back(std::move(status));
    }
    {
        // The whole state changes over under one lock, so a snapshot never mixes the old run's
        // outputs or failure with the new run's number.
        std::lock_guard lock(mutex_);
        state_.run = run;
        // The record is this run's once it begins one; the last run's was closed at its end.
        state_.record_id.reset();
        state_.outputs = outputs;
        state_.live_since.reset();
        state_.mic_level = 0;
        state_.error_line = VenueErrorLine::None;
        state_.failure = Error();
        missing_input_held_ = false;
        rows_.clear();
        // One slot for each output, holding the position of the row it is writing, or nothing.
        open_rows_.assign(outputs.size(), std::nullopt);
        run_source_language_ = venue.source_language;
        // The run starts with no rows: the window drops the rows of the run before.
        if (deps_.captions) deps_.captions(engine::chat::RowChanges{}, run);
        state_.state = planned ? VenueState::Connecting : VenueState::Failed;
        if (!planned) {
            state_.failure = Error(planned.error().code, plan_failure_text(planned.error()));
            state_.error_line = VenueErrorLine::Failed;
        }
    }
    // A run that cannot be planned (its voice, its relay) is a start that failed like any other.
    if (deps_.account) {
        // This is the run's channel for client events, separate from the permission check above.
        // If it cannot be had, the run goes on without reporting.
        auto admitted = deps_.account->new_start_admission(
            api::SessionMode::Venue, personal ? api::AccessMode::PersonalKey : api::AccessMode::Managed);
        std::lock_guard lock(mutex_);
        admission_ = admitted ? std::move(admitted).value() : nullptr;
        if (!planned) report_start_failure(admission_, plan_failure_text(planned.error()), planned.error().code);
    }
    if (!planned) {
        notify();
        // The state was set to Failed above, so the refusal repeats the failure the window shows.
        return StartRefusal{std::nullopt, snapshot().failure};
    }
    if (!personal && deps_.service_route) {
        std::optional<account::ClientEvents> attempt;
        {
            std::lock_guard lock(mutex_);
            // Just this kind of client events can hand over the start attempt; for any other the
            // route is chosen without one.
            const auto* events = admission_ ? dynamic_cast<const account::EngineClientEvents*>(admission_->client_events.get())
                                            : nullptr;
            if (events) attempt = events->events();
        }
        const api::NodePreference node = deps_.settings->lock()->translation_node;
        // Stored for the session to call, not called here, because the choice blocks its caller.
        // It captures copies, as the plan is moved into the session below.
        planned->choose_route = [choice = deps_.service_route, kind = planned->kind, voices = planned->config, node,
                                 attempt] { return choice(kind, voices, node, attempt); };
    }
    if (deps_.history) {
        std::optional<std::string> record;
        std::shared_ptr<archive::CaptionInbox> inbox;
        {
            auto guard = archive::lock_history(*deps_.history);
            const std::string label = fmt::format("{} · {}", kProviderLabels[static_cast<std::size_t>(provider)],
                                                  personal ? "个人 API" : "Vokari 服务");
            // The record names every output's language, not the first one's only.
            std::string targets;
            // Outputs in "en" and "ja" are recorded as "en / ja".
            for (const auto& o : outputs) targets += (targets.empty() ? "" : " / ") + o.target_language;
            if (auto begun = archive::begin_venue_session(*guard, label, venue.source_language, targets); !begun) {
                // A record that could not be begun is logged and does not keep the venue from
                // running.
                log::err("VOKARI_ARCHIVE venue begin failed: " + begun.error().message);
            }
            // Read under the same history lock that began the record, so no other session can open
            // in between.
            record = guard->open_session_id;
            inbox = guard->caption_inbox;
        }
        // A caption takes this lock and then the history's, never the other way round.
        std::lock_guard lock(mutex_);
        state_.record_id = std::move(record);
        caption_inbox_ = std::move(inbox);
    }

    // The runner owns the session, so its events hold the runner weakly. All but the last carry
    // the run's number, by which what comes late from an older run is ignored.
    std::weak_ptr<VenueRunner> weak = weak_from_this();
    VenueRunEvents events;
    events.output_live = [weak, run](std::size_t i) {
        if (auto c = weak.lock()) c->on_output_live(run, i);
    };
    events.caption = [weak, run](std::size_t i, const std::string& text, bool translation, bool final) {
        if (auto c = weak.lock()) c->on_caption(run, i, text, translation, final);
    };
    events.output_failed = [weak, run](std::size_t i, const providers::ProviderError& error) {
        if (auto c = weak.lock()) c->on_output_failed(run, i, error);
    };
    events.output_ended = [weak, run](std::size_t i, const providers::ProviderError& words) {
        if (auto c = weak.lock()) c->on_output_failed(run, i, words, true);
    };
    events.level = [weak, run](float level) {
        auto c = weak.lock();
        if (!c) return;
        std::lock_guard lock(c->mutex_);
        // No notify here: the level is seen with the next snapshot taken.
        if (c->state_.run == run) c->state_.mic_level = level;
    };
    events.start_failed = [weak, run](const Error& failure, bool superseded) {
        if (auto c = weak.lock()) c->on_start_failed(run, failure, superseded);
    };
    // Only a notice: the state has been set by stop() or by the failure handlers.
    events.ended = [weak] {
        if (auto c = weak.lock()) c->notify();
    };
    devices::VenueRunGuard guard{generation_, run, std::make_shared<std::atomic<bool>>(false)};
    auto started = VenueSession::start(std::move(planned).value(), std::move(events), std::move(guard));
    if (!started) {
        {
            std::lock_guard lock(mutex_);
            state_.state = VenueState::Failed;
            state_.error_line = VenueErrorLine::ThreadNotStarted;
            state_.failure = started.error();
            // A run whose thread never started failed its start like any other.
            report_start_failure(admission_, started.error().message, started.error().code);
        }
        // The record was begun before the thread, so it is closed again here, and removed if it is
        // still empty.
        close_archive(true);
        notify();
        return StartRefusal{std::nullopt, started.error()};
    }
    {
        std::lock_guard lock(mutex_);
        session_ = std::move(started).value();
    }
    notify();
    return std::nullopt;
}

// Asks the session to stop and shows the run as over at once. The session object stays until the
// next start, the exit or the destructor finishes with it; its late failures are ignored, since
// the handlers need a live state.
void VenueRunner::stop() {
    {
        std::lock_guard lock(mutex_);
        if (session_) session_->stop();
        // A failed run is over too: the window stops saying it failed (its error line stays).
        if (is_live(state_.state) || state_.state == VenueState::Failed) state_.state = VenueState::Stopped;
        state_.live_since.reset();
        state_.mic_level = 0;
        for (auto& o : state_.outputs) o.live = false;
    }
    close_archive();
    notify();
}

void VenueRunner::acknowledge_failure(std::uint64_t run) {
    {
        std::lock_guard lock(mutex_);
        // The number keeps a late click on an old message from dismissing the failure of a newer
        // run.
        if (state_.run != run || state_.state != VenueState::Failed) return;
        state_.state = VenueState::Stopped;
        state_.error_line = VenueErrorLine::None;
        state_.failure = Error();
        // From now on the input is watched: settle_missing_input checks it below and again after
        // each scan.
        missing_input_held_ = true;
    }
    // Called after the lock is released, because it takes mutex_ itself, and after the state is
    // Stopped, because it does nothing while the run is Failed.
    settle_missing_input();
    notify();
}

// Keeps the microphone line in step with the devices once a failure has been acknowledged. If the
// saved input "uid:7" is gone, the line appears; when a later scan lists 7 again, the line and the
// hold are cleared. Before the first scan nothing is decided. It does not notify by itself.
void VenueRunner::settle_missing_input() {
    const VenueSettings venue = venue_settings();
    const VenueDevices known = devices();
    std::lock_guard lock(mutex_);
    if (!missing_input_held_ || !known.scanned || is_live(state_.state) || state_.state == VenueState::Failed) return;
    if (input_listed(venue.input, known)) {
        missing_input_held_ = false;
        // Another error line may have replaced the microphone's since; that one is left alone.
        if (state_.error_line == VenueErrorLine::MicrophoneMissing) state_.error_line = VenueErrorLine::None;
    } else {
        state_.error_line = VenueErrorLine::MicrophoneMissing;
    }
}

// stop() closes the record too, but only logs a failure. This waits for the session, then closes
// the record again if it is still open and returns the error, so the exit can tell of it.
Result<void, Error> VenueRunner::finish_on_exit() {
    stop();
    std::unique_ptr<VenueSession> session;
    {
        std::lock_guard lock(mutex_);
        session = std::move(session_);
    }
    session.reset();
    if (!deps_.history) return {};
    std::optional<std::string> record;
    {
        std::lock_guard lock(mutex_);
        record = state_.record_id;
    }
    auto guard = archive::lock_history(*deps_.history);
    // Normally stop() has closed the record already and this returns; a session opened by
    // something else is not touched.
    if (!record || guard->open_session_id != record) return {};
    if (auto closed = guard->close_open_session(); !closed) return Err(std::move(closed).error());
    return {};
}

std::optional<std::string> VenueRunner::listed_record() const {
    const auto record = snapshot().record_id;
    if (!deps_.history || !record) return std::nullopt;
    auto guard = archive::lock_history(*deps_.history);
    // The id stays in the state after its record was removed, as an empty one is after a failed
    // start, so the history is asked whether it still has it.
    if (!guard->find(*record)) return std::nullopt;
    return record;
}

Status VenueRunner::save_record() const {
    const auto record = snapshot().record_id;
    if (!deps_.history || !record) return {};
    auto guard = archive::lock_history(*deps_.history);
    // Only a write that failed before leaves the file behind the record.
    const bool behind = (guard->unsaved && guard->unsaved->id == *record) ||
                        (guard->end_unsaved() && guard->open_session_id == record);
    // With nothing behind, no write is made and the default status is returned.
    return behind ? guard->save_unsaved() : Status();
}

Result<std::filesystem::path, Error> VenueRunner::export_record(const std::filesystem::path& folder) const {
    if (!deps_.history) return Err(archive::session_not_found());
    const auto record = snapshot().record_id.value_or(std::string());
    // Held through the export, so that no caption changes the record while it is written out.
    auto guard = archive::lock_history(*deps_.history);
    return archive::session_to_srt(*guard, record, folder);
}

// Closes the run's record if it is still the open one, so a repeated call does nothing. mutex_ is
// released before the history lock is taken, and callers must not hold it.
void VenueRunner::close_archive(bool drop_if_empty) {
    if (!deps_.history) return;
    std::optional<std::string> record;
    {
        std::lock_guard lock(mutex_);
        record = state_.record_id;
    }
    auto guard = archive::lock_history(*deps_.history);
    // A meeting started since owns the open session now. The run's rows are in it already, or
    // wait in the inbox, which the close applies first.
    if (!record || guard->open_session_id != record) return;
    // A failed close also skips the removal below, so the rows are not lost.
    if (auto closed = guard->close_open_session(); !closed) {
        log::err("VOKARI_ARCHIVE venue close failed: " + closed.error().message);
        return;
    }
    // A start that failed before a word or a connection leaves no record behind: it would be a
    // file that no list shows.
    const archive::Session* session = drop_if_empty ? guard->find(*record) : nullptr;
    // Counted after the close, which applies the rows waiting in the inbox; counted earlier, a
    // record with captions could look empty.
    if (session && session->caption_count() == 0 && session->bills.empty()) {
        if (auto dropped = archive::delete_session(*guard, *record); !dropped) {
            log::err("VOKARI_ARCHIVE venue record not removed: " + dropped.error().message);
        }
    }
}

// Puts one piece of text into the output's row and sends that row to the window and the record.
// The text replaces what the row had: "He" and then "Hello" leave "Hello" in the same row. Speech
// and translation share a row until a final translation closes it.
void VenueRunner::on_caption(std::uint64_t run, std::size_t output, const std::string& text, bool translation,
                                 bool final) {
    // Under the lock the rows change and their delta goes out, so that the window and the record
    // take each run's changes in the order they were made, whichever output made them.
    std::lock_guard lock(mutex_);
    if (state_.run != run || output >= open_rows_.size() || output >= state_.outputs.size()) return;
    auto& status = state_.outputs[output];
    (translation ? status.last_translation : status.last_source) = text;
    // Counted for every output, also for one whose rows are written by an earlier output in the
    // same language.
    ++status.captions;
    // Outputs in one language hear and say the same: the first of them that still runs writes
    // the rows, or every caption would show twice.
    for (std::size_t earlier = 0; earlier < output; ++earlier) {
        // With outputs 0 and 1 both in "en", output 1 returns here until 0 has a failure; from
        // then on it writes the rows. Languages must match by exact code.
        const auto& other = state_.outputs[earlier];
        if (other.target_language == status.target_language && !other.failure) return;
    }
    auto& open = open_rows_[output];
    // New speech after a translation means the last sentence is done, even if no final translation
    // came: speech "A" opens row 0, its translation joins it, and speech "B" opens row 1. A
    // translation with no open row gets a row of its own.
    const bool added = !open || (!translation && !rows_[*open].translation.empty());
    if (added) {
        engine::chat::ChatRow row;
        row.mine = true;
        row.time = engine::local_time_text();
        row.language = state_.outputs[output].target_language;
        row.source_language = run_source_language_;
        rows_.push_back(std::move(row));
        // A position and not a pointer, since rows_ may move its rows when it grows.
        open = rows_.size() - 1;
    }
    // Copied out because the reset below empties the slot while the change still needs the
    // position.
    const std::size_t at = *open;
    (translation ? rows_[at].translation : rows_[at].original) = text;
    // A final translation closes the row: the next speech starts a new one.
    if (translation && final) open.reset();
    const engine::chat::RowChange change{at, rows_[at], added};
    if (deps_.captions) deps_.captions(engine::chat::RowChanges{{change}, rows_.size()}, run);
    if (!deps_.history || !state_.record_id) return;
    // The caption writer applies the row off this thread; without one it is applied here.
    archive::CaptionBatch batch{*state_.record_id, {engine::chat::archive_change(change)}, rows_.size(), {}, true};
    // A batch the inbox does not accept is applied here as well, so the row is not lost.
    if (caption_inbox_ && caption_inbox_->post(batch)) return;
    auto guard = archive::lock_history(*deps_.history);
    // The record may have been closed since, or another session opened; the row must not go there.
    if (guard->open_session_id == state_.record_id) {
        (void)guard->apply_caption_changes(batch.changes, batch.row_count);
    }
}

void VenueRunner::on_output_live(std::uint64_t run, std::size_t output) {
    {
        std::lock_guard lock(mutex_);
        // After a stop or a failure an output that opens late must not bring the run back to life.
        if (state_.run != run || output >= state_.outputs.size() || !is_live(state_.state)) return;
        state_.outputs[output].live = true;
        // The venue speaks once its first output opens; later ones add nothing to tell.
        if (!state_.live_since) {
            // Must come before live_since is set below, which is what marks the first opening.
            record_event(engine::ClientEventKind::TranslationReady, std::nullopt, ErrorCode::None, engine::kSpeak);
        }
        const bool failed = std::any_of(state_.outputs.begin(), state_.outputs.end(),
                                        [](const auto& o) { return o.failure.has_value(); });
        // An output still connecting does not make the run partial, one that failed does: with
        // three outputs, if the second fails before the third opens, the state stays LivePartial.
        state_.state = failed ? VenueState::LivePartial : VenueState::Live;
        if (!state_.live_since) state_.live_since = std::chrono::steady_clock::now();
    }
    notify();
}

// Reads admission_ without locking, so callers must hold mutex_.
void VenueRunner::record_event(engine::ClientEventKind kind, std::optional<engine::ClientEventReason> reason,
                                   ErrorCode code, std::optional<engine::Direction> direction) {
    if (admission_ && admission_->client_events) {
        admission_->client_events->record(kind, engine::ClientEventPhase::Runtime, reason, code, direction);
    }
}

// Marks one output as failed and ends the run when none is left. It works in two locked steps with
// the closing of the record between them, because close_archive takes mutex_ itself.
void VenueRunner::on_output_failed(std::uint64_t run, std::size_t output, const providers::ProviderError& error,
                                       bool ended) {
    bool all_failed = false;
    bool never_live = false;
    {
        std::lock_guard lock(mutex_);
        if (state_.run != run || output >= state_.outputs.size() || !is_live(state_.state)) return;
        // Noted before anything changes, as it decides later whether an empty record is dropped.
        never_live = !state_.live_since.has_value();
        const Error failure = output_failure(error);
        auto& status = state_.outputs[output];
        status.live = false;
        status.failure = failure;
        // A service that hung up is told as the speaking side's disconnect; any other loss as an
        // output the venue no longer has, said of no direction.
        if (ended) {
            record_event(engine::ClientEventKind::UnexpectedDisconnect, engine::ClientEventReason::PeerClosed,
                         ErrorCode::None, engine::kSpeak);
        } else {
            record_event(engine::ClientEventKind::TranslationFailed, engine::ClientEventReason::Provider,
                         ErrorCode::VenueOutputUnavailable, std::nullopt);
        }
        // The venue goes on while another output plays; with none left the run has failed.
        all_failed = std::all_of(state_.outputs.begin(), state_.outputs.end(),
                                 [](const auto& o) { return o.failure.has_value(); });
        if (all_failed) {
            state_.error_line = VenueErrorLine::Failed;
            // The run's failure is that of the last output to fail; the others keep theirs in
            // their status.
            state_.failure = failure;
            if (session_) session_->stop();
        } else if (state_.state == VenueState::Live) {
            // Only a Live run becomes partial here. One still connecting stays so, and
            // on_output_live makes it LivePartial when an output opens.
            state_.state = VenueState::LivePartial;
        }
    }
    log::err("VOKARI_VENUE output " + std::to_string(output) + " failed: " + error.to_string());
    if (all_failed) {
        // The record is closed before the run shows as over; a run refused before any output
        // opened leaves none, as a start that failed does.
        close_archive(never_live);
        std::lock_guard lock(mutex_);
        // Checked again because the lock was free during the close: a stop or a new start in that
        // time wins.
        if (state_.run == run && is_live(state_.state)) {
            state_.state = VenueState::Failed;
            state_.live_since.reset();
        }
    }
    notify();
}

// Handles a run that failed as a whole. It reports the failure, closes the record, and then shows
// the run as failed. A superseded run is left alone, since the state belongs to the one that
// replaced it.
void VenueRunner::on_start_failed(std::uint64_t run, const Error& failure, bool superseded) {
    {
        std::lock_guard lock(mutex_);
        if (state_.run != run || superseded || !is_live(state_.state)) return;
        // The run's failure comes with its code, a stop's included.
        if (admission_) {
            engine::report_session_error(admission_->client_events.get(),
                                         providers::ProviderError::message_error(failure.message).coded(failure.code),
                                         std::nullopt);
        }
    }
    // The record is closed before the run shows as over.
    close_archive(true);
    {
        std::lock_guard lock(mutex_);
        // The user may have stopped the run while the record was closing; it then stays Stopped
        // and shows no failure.
        if (state_.run != run || !is_live(state_.state)) return;
        state_.state = VenueState::Failed;
        state_.error_line = VenueErrorLine::Failed;
        state_.failure = failure;
        state_.live_since.reset();
        for (auto& o : state_.outputs) o.live = false;
    }
    log::err("VOKARI_VENUE start failed: " + failure.to_string());
    notify();
}

}  // namespace vokari::venue
