/*
 * Reads and changes the saved voice choices, and drives the library page that shows them. A change
 * follows one path: take the settings lock, edit a copy, check it, then hand the guard and the
 * copy to commit_voice_change, so a refusal on the way leaves the live settings untouched. The
 * controller calls these functions, then rebuilds the page's rows and labels from the settings. A
 * write that fails after the choice was accepted comes back through a callback, which rebuilds the
 * page again. Code that runs after a commit must take the lock anew, since the guard has been
 * given away.
 */
#include "voices/voice_library.hpp"

#include <algorithm>

#include "voices/receipts.hpp"
#include "vokari/core/utf8.hpp"
#include "vokari/providers/enrollment/qwen_enrollment.hpp"

namespace vokari::voices {

namespace {

// An absent key, an empty one and one of white space alone all count as no key.
bool non_blank(const std::optional<std::string>& key) { return key && !utf8::trim_white_space(*key).empty(); }

// Wraps the slot in a creation target so that is_open_for decides, the receipts' own rule. While
// such a creation is open, the slot's saved voice is neither shown as usable nor handed out.
bool slot_has_open_receipt(const Settings& s, const DoubaoVoiceSlot& slot) {
    CreationTarget target;
    target.value = CreationTarget::Doubao{slot};
    return std::any_of(s.voice_creations.begin(), s.voice_creations.end(),
                       [&](const CreationReceipt& r) { return is_open_for(r, target); });
}

bool postpaid(const DoubaoClonedVoice& v) { return std::holds_alternative<DoubaoVoiceSlot::Postpaid>(v.slot.value); }

// Commits a voice change and hands it to the save; true unless its write is known to have failed.
// A write that fails later puts the voice fields back and runs `failed`; one that lands, at once
// or later, runs `written`.
bool commit_voice_change(const SharedSettings& settings, SettingsLock::Guard live, Settings changed,
                         const SaveSettings& save, SaveFailed failed, SaveWritten written = {}) {
    // The guard moves in with the copy, so the caller must not use `live` afterwards. `written` is
    // copied into the callback, not moved, because the check for an immediate write below needs it
    // too.
    const auto progress = settings::commit_and_save(
        settings, std::move(live), std::move(changed), save,
        [failed = std::move(failed), written](const settings::SettingsSave::Outcome& outcome) {
            if (!outcome && failed) failed();
            if (outcome && written) written();
        },
        &Settings::selected_doubao_clone, &Settings::selected_qwen_clone, &Settings::doubao_voice,
        &Settings::qwen_voice, &Settings::qwen_realtime_clone, &Settings::doubao_clones, &Settings::voice_creations);
    if (progress.progress == settings::SaveProgress::Written && written) written();
    return !progress.failed();
}

}  // namespace

VoiceQueryMessage query_failure_message(const Error& error) {
    using M = VoiceQueryMessage;
    // A query changes nothing at the service: whether its result is known does not matter here.
    switch (error.code) {
        case ErrorCode::MissingApiKey: return M{M::MissingKey{}};
        case ErrorCode::VoiceEnrollmentRequestFailed:
        case ErrorCode::VoiceEnrollmentRequestFailedResultUnknown: return M{M::Network{false}};
        case ErrorCode::VoiceEnrollmentRequestTimeout:
        case ErrorCode::VoiceEnrollmentRequestTimeoutResultUnknown: return M{M::Network{true}};
        case ErrorCode::VoiceEnrollmentRejected:
        case ErrorCode::VoiceEnrollmentRejectedResultUnknown: {
            std::optional<std::string> code;
            // An empty subject means the service gave no code, and a missing number becomes status
            // 0. For example, number 429 with no subject gives Http{429, nullopt}.
            if (!error.subject.empty()) code = error.subject;
            return M{M::Http{static_cast<std::uint16_t>(error.number.value_or(0)), std::move(code)}};
        }
        case ErrorCode::VoiceEnrollmentResponseInvalid:
        case ErrorCode::VoiceEnrollmentResponseInvalidResultUnknown: return M{M::InvalidMetadata{}};
        // The true here is `not_started`; codes the switch does not name fall through to the same
        // message with false.
        case ErrorCode::VoiceEnrollmentClientUnavailable: return M{M::WorkerFailure{true}};
        default: break;
    }
    return M{M::WorkerFailure{false}};
}

// The two providers are looked up independently, and an empty selection leaves its label at the
// default. A selected id without a saved entry gets an empty name with `gone` set, so a stale
// selection stays visible instead of looking like no selection.
SavedVoiceLabels saved_voice_labels(const Settings& s) {
    const SavedVoiceLabel gone{{}, true};
    SavedVoiceLabels labels;
    if (!s.selected_qwen_clone.empty()) {
        auto it = std::find_if(s.qwen_clones.begin(), s.qwen_clones.end(),
                               [&](const SavedQwenVoice& v) { return v.voice.voice_id == s.selected_qwen_clone; });
        labels.qwen = it != s.qwen_clones.end() ? SavedVoiceLabel{it->name} : gone;
    }
    if (!s.selected_doubao_clone.empty()) {
        auto it = std::find_if(s.doubao_clones.begin(), s.doubao_clones.end(),
                               [&](const SavedDoubaoVoice& v) { return v.voice.speaker_id == s.selected_doubao_clone; });
        labels.doubao = it != s.doubao_clones.end() ? SavedVoiceLabel{it->name} : gone;
    }
    return labels;
}

std::vector<VoiceLibraryRow> library_rows(const Settings& s, const providers::ProviderKeys& keys, bool doubao) {
    std::vector<VoiceLibraryRow> rows;
    if (doubao) {
        for (const auto& v : s.doubao_clones) {
            VoiceLibraryRow row;
            row.detail = row.id = v.voice.speaker_id;
            row.name = v.name;
            // Separate from `usable`: a ready postpaid voice without approval can have both set.
            // It can then be picked, and the pick is what raises the question about the charge.
            row.needs_confirmation = postpaid(v.voice) && v.voice.state == DoubaoVoiceState::Ready && !v.usage_approved;
            // clone_speaker returns a value when it refuses, hence the negation.
            // check_cloned_voice in the Qwen rows below has the opposite sense: its result is true
            // when the voice passes.
            row.usable = !providers::voice_enrollment::doubao::clone_speaker(v.voice) &&
                         !slot_has_open_receipt(s, v.voice.slot);
            row.selected = v.voice.speaker_id == s.selected_doubao_clone;
            rows.push_back(std::move(row));
        }
        return rows;
    }
    // One scope is worked out for the whole list, so the rows are all judged against the same
    // workspace and region.
    const auto scope = current_qwen_scope(s, keys);
    for (const auto& v : s.qwen_clones) {
        VoiceLibraryRow row;
        // A voice of the default workspace has no second part to join.
        row.detail = v.voice.scope.workspace_id.empty() ? v.voice.voice_id : v.voice.voice_id + " · " + v.voice.scope.workspace_id;
        row.id = v.voice.voice_id;
        row.name = v.name;
        row.usable = static_cast<bool>(providers::voice_enrollment::qwen::check_cloned_voice(v.voice, scope));
        row.selected = v.voice.voice_id == s.selected_qwen_clone;
        rows.push_back(std::move(row));
    }
    return rows;
}

// The order of the checks matters to callers: SavedVoiceNeedsApproval comes last, so it means the
// voice exists, is ready and has no open creation, and the user's yes is the one thing left. A
// voice that is both unready and unapproved reports SavedVoiceNotReady, and no charge is asked
// about.
Result<DoubaoClonedVoice> doubao_clone_for_use(const Settings& s, std::string_view speaker_id) {
    auto it = std::find_if(s.doubao_clones.begin(), s.doubao_clones.end(),
                           [&](const SavedDoubaoVoice& v) { return v.voice.speaker_id == speaker_id; });
    if (it == s.doubao_clones.end()) return Err(ErrorCode::SavedVoiceMissing, "no saved doubao voice of that id");
    if (providers::voice_enrollment::doubao::clone_speaker(it->voice) || slot_has_open_receipt(s, it->voice.slot)) {
        return Err(ErrorCode::SavedVoiceNotReady, "the saved doubao voice is not ready");
    }
    // The service charges a postpaid slot on its first real use: never without the user's yes.
    if (postpaid(it->voice) && !it->usage_approved) {
        return Err(ErrorCode::SavedVoiceNeedsApproval, "the postpaid voice's first use is not approved");
    }
    return it->voice;
}

Status choose_saved_doubao_voice(const SharedSettings& settings, std::string_view voice_id, bool approve,
                                 bool session_active, const SaveSettings& save, SaveFailed failed,
                                 SaveWritten written) {
    auto live = settings->lock();
    if (session_active) return Err(ErrorCode::VoiceChangeDuringSession, "a session is running");
    // Edits go to a copy while the lock is held, so nobody else can change the settings between
    // this read and the commit.
    Settings copy = *live;
    auto it = std::find_if(copy.doubao_clones.begin(), copy.doubao_clones.end(),
                           [&](const SavedDoubaoVoice& v) { return v.voice.speaker_id == voice_id; });
    if (it == copy.doubao_clones.end()) return Err(ErrorCode::SavedVoiceMissing, "no saved doubao voice of that id");
    // The approval goes with the choice, in one save: a write that fails takes both back.
    if (approve && postpaid(it->voice)) it->usage_approved = true;
    // Checks the copy, not the live settings, so an approval given just above already counts. With
    // `approve` on a postpaid voice that is still training, the check fails and the new approval
    // is dropped with the copy.
    auto usable = doubao_clone_for_use(copy, voice_id);
    if (!usable) return Err(std::move(usable).error());
    copy.selected_doubao_clone = std::string(voice_id);
    // The arguments are moved, so nothing after this call may read `live`, `copy` or the
    // callbacks.
    if (!commit_voice_change(settings, std::move(live), std::move(copy), save, std::move(failed),
                             std::move(written))) {
        return Err(ErrorCode::SettingsWrite, "the voice choice was not saved");
    }
    return {};
}

Status save_qwen_voice_choice(const SharedSettings& settings, const providers::ProviderKeys& keys,
                              std::string_view voice_id, bool session_active, const SaveSettings& save,
                              SaveFailed failed, SaveWritten written) {
    auto live = settings->lock();
    if (session_active) return Err(ErrorCode::VoiceChangeDuringSession, "a session is running");
    Settings copy = *live;
    auto it = std::find_if(copy.qwen_clones.begin(), copy.qwen_clones.end(),
                           [&](const SavedQwenVoice& v) { return v.voice.voice_id == voice_id; });
    if (it == copy.qwen_clones.end()) return Err(ErrorCode::SavedVoiceMissing, "no saved qwen voice of that id");
    // The scope comes from the same copy the voice was found in, together with the caller's keys.
    // A clone made for another workspace or region is refused here, before it can be selected and
    // then fail at session start.
    if (!providers::voice_enrollment::qwen::check_cloned_voice(it->voice, current_qwen_scope(copy, keys))) {
        return Err(ErrorCode::SavedVoiceOutOfScope, "the saved qwen voice is of another scope");
    }
    copy.selected_qwen_clone = std::string(voice_id);
    // The saved voice takes the real-time clone's place: a session cannot run both.
    copy.qwen_realtime_clone = false;
    if (!commit_voice_change(settings, std::move(live), std::move(copy), save, std::move(failed),
                             std::move(written))) {
        return Err(ErrorCode::SettingsWrite, "the voice choice was not saved");
    }
    return {};
}

std::optional<DoubaoOptionOutcome> choose_doubao_option(const SharedSettings& settings, int index, bool session_active,
                                                        const SaveSettings& save, SaveFailed failed,
                                                        SaveWritten written) {
    // The index is the position in this table, so the order must match the window's options. An
    // index of -1 or 3 returns nothing before the lock is taken.
    static constexpr std::string_view kOptions[] = {"", "zh_female_vv_uranus_bigtts",
                                                    "zh_male_jingqiangkanye_emo_mars_bigtts"};
    if (index < 0 || index > 2) return std::nullopt;
    auto live = settings->lock();
    if (session_active) return DoubaoOptionOutcome{Err(ErrorCode::VoiceChangeDuringSession, "a session is running"), false};
    const std::string_view value = kOptions[index];
    // Nothing to do only when the option matches and no saved voice is selected. If option 1 is
    // stored while a saved voice is selected, picking option 1 again still has to clear that
    // voice, so it goes on to the save. The early return is a success with `saved` false.
    if (live->doubao_voice == value && live->selected_doubao_clone.empty()) return DoubaoOptionOutcome{};
    Settings copy = *live;
    copy.doubao_voice = std::string(value);
    // Any of the three options leaves the saved Doubao voice.
    copy.selected_doubao_clone.clear();
    if (!commit_voice_change(settings, std::move(live), std::move(copy), save, std::move(failed),
                             std::move(written))) {
        return DoubaoOptionOutcome{Err(ErrorCode::SettingsWrite, "the voice choice was not saved"), false};
    }
    return DoubaoOptionOutcome{{}, true};
}

// Returns 1 when the status yields a usable clone, whatever its state; without a clone, 2 is not
// found, 3 training, 4 failed and 5 another state. Receipts of the slot are updated first, then
// the saved voice, and both go into a single commit.
std::variant<int, Error> apply_doubao_query(const SharedSettings& settings, const DoubaoVoiceStatus& status,
                                                  const SaveSettings& save, SaveFailed failed) {
    auto live = settings->lock();
    Settings copy = *live;
    int code = 2;
    // A voice trained here keeps the name the user gave it; one found otherwise is named by its id.
    std::string name;
    if (status.state != DoubaoVoiceState::NotFound) {
        for (auto& r : copy.voice_creations) {
            const auto* d = std::get_if<CreationTarget::Doubao>(&r.target.value);
            if (!d || !(d->slot == status.slot)) continue;
            // A receipt that does not accept the status ends the whole call. Receipts already
            // updated in this loop are lost with the copy, so the settings never take half a
            // result.
            if (auto ok = accept_doubao_status(r, status); !ok) return std::move(ok).error();
            r.account_changed = false;
            // If several receipts share the slot, the name of the last one is used.
            name = r.name;
        }
        switch (status.state) {
            case DoubaoVoiceState::Training:
                code = 3;
                break;
            case DoubaoVoiceState::Failed:
                code = 4;
                break;
            default:
                code = 5;
        }
    }
    auto clone = status.to_cloned_voice();
    if (clone) {
        // The match is by slot, not by speaker id, so a slot trained again replaces its old entry
        // instead of adding a second one.
        auto it = std::find_if(copy.doubao_clones.begin(), copy.doubao_clones.end(),
                               [&](const SavedDoubaoVoice& v) { return v.voice.slot == status.slot; });
        if (it != copy.doubao_clones.end()) {
            // The approval belongs to the speaker that was approved. A new speaker id in the slot
            // must be approved again, while a repeated query of the same speaker keeps the yes.
            // The entry's name is left as it is in both cases.
            if (it->voice.speaker_id != clone->speaker_id) it->usage_approved = false;
            it->voice = *clone;
        } else {
            // A new entry starts unapproved, so a postpaid voice found by a query cannot be used
            // before the user is asked.
            copy.doubao_clones.push_back(SavedDoubaoVoice{name.empty() ? clone->speaker_id : name, *clone, false});
        }
        if (!commit_voice_change(settings, std::move(live), std::move(copy), save, std::move(failed))) {
            return Error(ErrorCode::SettingsWrite, "the queried voice was not saved");
        }
        return 1;
    }
    const auto before = copy.doubao_clones.size();
    // A status without a clone removes the slot's saved voice. The selection is not cleared here,
    // so if that voice was selected, saved_voice_labels reports it as gone.
    std::erase_if(copy.doubao_clones, [&](const SavedDoubaoVoice& v) { return v.voice.slot == status.slot; });
    // The size tells whether a voice was removed. The loop above may also have changed receipts,
    // and that is not tracked, so having any receipt is enough to save. With no receipts and
    // nothing removed, there is no write.
    if (copy.doubao_clones.size() != before || !copy.voice_creations.empty()) {
        if (!commit_voice_change(settings, std::move(live), std::move(copy), save, std::move(failed))) {
            return Error(ErrorCode::SettingsWrite, "the queried voice was not saved");
        }
    }
    return code;
}

void VoiceLibraryController::set_message(VoiceLibraryPage& page, VoiceQueryMessage message) {
    page.message = std::move(message);
}

// Rows, key state and labels are taken under one lock, so they describe the same settings. The
// message and query state are left alone; callers set those themselves.
void VoiceLibraryController::build(VoiceLibraryPage& page) {
    SavedVoiceLabels labels;
    {
        auto live = deps_.settings->lock();
        const auto keys = deps_.keys();
        page.has_key = non_blank(page.provider_doubao ? keys.doubao_api_key : keys.dashscope_api_key);
        page.rows = library_rows(*live, keys, page.provider_doubao);
        labels = saved_voice_labels(*live);
    }
    // Unlocked: the listener reads the settings again for the window's voice lists.
    deps_.labels_changed(labels);
}

void VoiceLibraryController::use_saved_voice(VoiceLibraryPage& page, const std::string& voice_id, bool confirmed) {
    if (!page.open || page.query_running) return;
    // Puts a refusal on the page. It returns nothing, which lets the branches below report and
    // leave in one statement.
    auto fixed = [&](ErrorCode code) { set_message(page, VoiceQueryMessage{VoiceQueryMessage::Fixed{code}}); };
    if (page.session_active) return fixed(ErrorCode::VoiceChangeDuringSession);
    if (page.provider_doubao) {
        const auto chosen =
            choose_saved_doubao_voice(deps_.settings, voice_id, confirmed, false, deps_.save, failed_on(page));
        if (!chosen && chosen.error().code == ErrorCode::SavedVoiceNeedsApproval) {
            // Ask first; nothing is chosen until the charge is approved.
            auto live = deps_.settings->lock();
            auto it = std::find_if(live->doubao_clones.begin(), live->doubao_clones.end(),
                                   [&](const SavedDoubaoVoice& v) { return v.voice.speaker_id == voice_id; });
            page.postpaid_voice_id = voice_id;
            page.postpaid_voice_text = it != live->doubao_clones.end() ? it->name : std::string();
            page.postpaid_confirm_visible = true;
        }
        // A needed approval passes here too: the page then shows the question and this message
        // together. The confirmed call comes back with `confirmed` true and hides the question on
        // success.
        if (!chosen) return fixed(chosen.error().code);
        page.postpaid_confirm_visible = false;
        build(page);
        set_message(page, {});
        page.query_state = 6;
        return;
    }
    {
        auto live = deps_.settings->lock();
        const auto keys = deps_.keys();
        Settings copy = *live;
        auto it = std::find_if(copy.qwen_clones.begin(), copy.qwen_clones.end(),
                               [&](const SavedQwenVoice& v) { return v.voice.voice_id == voice_id; });
        if (it == copy.qwen_clones.end()) return fixed(ErrorCode::SavedVoiceMissing);
        if (!providers::voice_enrollment::qwen::check_cloned_voice(it->voice, current_qwen_scope(copy, keys))) {
            return fixed(ErrorCode::SavedVoiceOutOfScope);
        }
        copy.selected_qwen_clone = voice_id;
        copy.qwen_realtime_clone = false;
        if (!commit_voice_change(deps_.settings, std::move(live), std::move(copy), deps_.save, failed_on(page))) {
            return fixed(ErrorCode::SettingsWrite);
        }
    }
    build(page);
    set_message(page, {});
    // State 6 is set only once the choice stands in memory. The write may still be under way, and
    // failed_on resets the state to 0 if it fails.
    page.query_state = 6;
}

SaveFailed VoiceLibraryController::failed_on(VoiceLibraryPage& page) {
    // The weak pointer tells whether the controller still exists when a late failure arrives; a
    // shared one would keep `alive_` going and the test would never fire. It does not cover the
    // page, which must outlive any save it was passed for.
    return [this, alive = std::weak_ptr(alive_), page = &page] {
        if (alive.expired()) return;
        // The old choice is back: the rows and labels show it with the reason.
        build(*page);
        set_message(*page, VoiceQueryMessage{VoiceQueryMessage::Fixed{ErrorCode::SettingsWrite}});
        page->query_state = 0;
    };
}

void VoiceLibraryController::open_voice_library(VoiceLibraryPage& page, bool close) {
    // Closing comes before the session check, so the page can be closed while a session runs,
    // though not opened. Closing only clears `open`; the rows stay until the next build.
    if (close) {
        page.open = false;
        return;
    }
    if (page.session_active) return;
    ++generation_;
    // Set before build, which reads it to pick the list: the library opens on the Qwen voices each
    // time.
    page.provider_doubao = false;
    page.open = true;
    page.query_running = false;
    set_message(page, {});
    page.query_state = 0;
    page.query_busy = false;
    build(page);
}

void VoiceLibraryController::refresh_voice_library(VoiceLibraryPage& page) {
    // While the page is closed or a query runs, a refresh does nothing. Otherwise it clears the
    // message and reloads the rows, and leaves `query_state` as it was.
    if (!page.open || page.query_running) return;
    page.query_busy = false;
    set_message(page, {});
    build(page);
}

void VoiceLibraryController::poll(VoiceLibraryPage& page) {
    // The voice fields word their labels in the interface language: a switch shows them anew.
    if (english_ != page.english) {
        english_ = page.english;
        // The guard is a temporary that ends with this statement, so the listener below runs
        // unlocked, as it does in build.
        const auto labels = saved_voice_labels(*deps_.settings->lock());
        deps_.labels_changed(labels);
    }
    // No operation of this program starts a slot query, so no result ever waits here.
}

}  // namespace vokari::voices
