/*
 * Converts saved voices and creation receipts to TOML tables and back. Writers and readers are
 * paired helpers nested like the records: a receipt holds a target and an outcome, which in turn
 * may hold a scope, slot, voice or metadata. A choice between alternatives is written as a table
 * whose single key names the alternative, or as a bare string when it has no fields. Absent
 * optional values are left out. Reading stops at the first failing field and returns its error, so
 * a caller of deserialize never gets a partly filled record.
 */
#include "settings/saved_voices.hpp"

#include <array>

namespace vokari {

using toml_io::ReadStatus;
using toml_io::RecordReader;
using toml_io::Table;
using toml_io::Value;

namespace {

// Used for reading only; qwen_region_text holds the same two names for writing, so a change to one
// needs the same change in the other.
constexpr std::array<std::pair<std::string_view, QwenRegion>, 2> kRegions{{
    {"intl", QwenRegion::Intl},
    {"beijing", QwenRegion::Beijing},
}};

// Serves both directions: read_doubao_voice and read_metadata match these names, and
// doubao_voice_state_text looks them up. A renamed entry no longer matches the name in files
// already written.
constexpr std::array<std::pair<std::string_view, DoubaoVoiceState>, 5> kStates{{
    {"NotFound", DoubaoVoiceState::NotFound},
    {"Training", DoubaoVoiceState::Training},
    {"Ready", DoubaoVoiceState::Ready},
    {"Failed", DoubaoVoiceState::Failed},
    {"Active", DoubaoVoiceState::Active},
}};

// A variant with fields: a table holding one key, the variant's name.
Value variant(std::string name, Table fields) { return Value(Table().add(std::move(name), Value(std::move(fields)))); }

Table scope_table(const QwenVoiceScope& s) {
    return Table().add("region", std::string(qwen_region_text(s.region))).add("workspace_id", s.workspace_id);
}

Table qwen_voice_table(const QwenClonedVoice& v) {
    Table t;
    t.add("voice_id", v.voice_id).add("target_model", v.target_model).add("scope", scope_table(v.scope));
    // An absent time leaves no key, which optional_text reads back as none.
    if (v.created_at) t.add("created_at", *v.created_at);
    return t;
}

Value slot_value(const DoubaoVoiceSlot& slot) {
    // A Prepaid slot with speaker S_1 becomes slot = { Prepaid = { speaker_id = "S_1" } }.
    // Whatever is not Prepaid is taken as Postpaid, and std::get throws if it is neither.
    if (auto* p = std::get_if<DoubaoVoiceSlot::Prepaid>(&slot.value))
        return variant("Prepaid", Table().add("speaker_id", p->speaker_id));
    const auto& q = std::get<DoubaoVoiceSlot::Postpaid>(slot.value);
    return variant("Postpaid", Table().add("custom_speaker_id", q.custom_speaker_id));
}

Table doubao_voice_table(const DoubaoClonedVoice& v) {
    Table t;
    t.add("slot", slot_value(v.slot))
        .add("speaker_id", v.speaker_id)
        .add("state", std::string(doubao_voice_state_text(v.state)))
        .add("model_type", Value::integer(v.model_type));
    if (v.created_at_ms) t.add("created_at_ms", Value::unsigned_integer(*v.created_at_ms));
    return t;
}

// Unlike in a cloned voice, model_type may be absent here, and so may available_training_times;
// both are tested before they are written.
Table metadata_table(const DoubaoCreationMetadata& m) {
    Table t;
    t.add("speaker_id", m.speaker_id).add("state", std::string(doubao_voice_state_text(m.state)));
    if (m.model_type) t.add("model_type", Value::integer(*m.model_type));
    if (m.available_training_times) t.add("available_training_times", Value::integer(*m.available_training_times));
    if (m.created_at_ms) t.add("created_at_ms", Value::unsigned_integer(*m.created_at_ms));
    return t;
}

Value target_value(const CreationTarget& target) {
    if (auto* q = std::get_if<CreationTarget::Qwen>(&target.value))
        return variant("Qwen", Table().add("scope", scope_table(q->scope)).add("preferred_name", q->preferred_name));
    // The Doubao branch nests two choices: the target table has the key Doubao, and the slot
    // inside it has the key Prepaid or Postpaid.
    const auto& d = std::get<CreationTarget::Doubao>(target.value);
    return variant("Doubao", Table().add("slot", slot_value(d.slot)));
}

Value outcome_value(const CreationOutcome& outcome) {
    // std::visit needs an overload for each alternative, so a new outcome without one does not
    // compile. Nothing forces the matching name into read_outcome; it must be added there by hand.
    struct Visit {
        Value operator()(const CreationOutcome::Pending&) const { return Value("Pending"); }
        Value operator()(const CreationOutcome::Unknown&) const { return Value("Unknown"); }
        Value operator()(const CreationOutcome::Rejected&) const { return Value("Rejected"); }
        Value operator()(const CreationOutcome::QwenReady& r) const {
            return variant("QwenReady", Table().add("voice", qwen_voice_table(r.voice)));
        }
        Value operator()(const CreationOutcome::Doubao& d) const {
            return variant("Doubao", Table().add("metadata", metadata_table(d.metadata)));
        }
    };
    return std::visit(Visit{}, outcome.value);
}

ReadStatus read_scope(const RecordReader& r, QwenVoiceScope& out) {
    // The region may already be set in out when workspace_id fails, so callers pass the error on
    // and drop the scope they were filling.
    VOKARI_TRY_STATUS(r.unit_variant<QwenRegion>("region", out.region, kRegions, true));
    return r.required_text("workspace_id", out.workspace_id);
}

ReadStatus read_qwen_voice(const RecordReader& r, QwenClonedVoice& out) {
    VOKARI_TRY_STATUS(r.required_text("voice_id", out.voice_id));
    VOKARI_TRY_STATUS(r.required_text("target_model", out.target_model));
    VOKARI_TRY_STATUS(r.record("scope", true, [&](const RecordReader& s) { return read_scope(s, out.scope); }));
    return r.optional_text("created_at", out.created_at);
}

// Both slot kinds carry a field, so neither is written as a bare string and the first callback
// refuses every name. The second returns false for a name it does not know, which keeps that case
// apart from an error in the fields of a known kind.
ReadStatus read_slot(const RecordReader& r, std::string_view key, DoubaoVoiceSlot& out) {
    return r.tagged(
        key, true, [](std::string_view) { return false; },
        [&](std::string_view name, const RecordReader& fields) -> Result<bool> {
            if (name == "Prepaid") {
                DoubaoVoiceSlot::Prepaid p;
                VOKARI_TRY_STATUS(fields.required_text("speaker_id", p.speaker_id));
                // Assigned only after the field was read, so a failed read leaves the slot as it
                // was.
                out.value = std::move(p);
                return true;
            }
            if (name == "Postpaid") {
                DoubaoVoiceSlot::Postpaid p;
                VOKARI_TRY_STATUS(fields.required_text("custom_speaker_id", p.custom_speaker_id));
                out.value = std::move(p);
                return true;
            }
            return false;
        },
        "a table holding one of `Prepaid`, `Postpaid`");
}

ReadStatus read_doubao_voice(const RecordReader& r, DoubaoClonedVoice& out) {
    VOKARI_TRY_STATUS(read_slot(r, "slot", out.slot));
    VOKARI_TRY_STATUS(r.required_text("speaker_id", out.speaker_id));
    VOKARI_TRY_STATUS(r.unit_variant<DoubaoVoiceState>("state", out.state, kStates, true));
    // Required here, while read_metadata takes model_type as optional, so the two readers are not
    // interchangeable although most of their keys overlap.
    VOKARI_TRY_STATUS(r.required_number("model_type", out.model_type));
    return r.optional_number("created_at_ms", out.created_at_ms);
}

ReadStatus read_metadata(const RecordReader& r, DoubaoCreationMetadata& out) {
    VOKARI_TRY_STATUS(r.required_text("speaker_id", out.speaker_id));
    VOKARI_TRY_STATUS(r.unit_variant<DoubaoVoiceState>("state", out.state, kStates, true));
    VOKARI_TRY_STATUS(r.optional_number("model_type", out.model_type));
    VOKARI_TRY_STATUS(r.optional_number("available_training_times", out.available_training_times));
    return r.optional_number("created_at_ms", out.created_at_ms);
}

// Each branch fills a local alternative and moves it into the target at the end, so an error part
// way does not switch the target's kind.
ReadStatus read_target(const RecordReader& r, CreationTarget& out) {
    return r.tagged(
        "target", true, [](std::string_view) { return false; },
        [&](std::string_view name, const RecordReader& fields) -> Result<bool> {
            if (name == "Qwen") {
                CreationTarget::Qwen q;
                VOKARI_TRY_STATUS(
                    fields.record("scope", true, [&](const RecordReader& s) { return read_scope(s, q.scope); }));
                VOKARI_TRY_STATUS(fields.required_text("preferred_name", q.preferred_name));
                out.value = std::move(q);
                return true;
            }
            if (name == "Doubao") {
                CreationTarget::Doubao d;
                VOKARI_TRY_STATUS(read_slot(fields, "slot", d.slot));
                out.value = std::move(d);
                return true;
            }
            return false;
        },
        "a table holding one of `Qwen`, `Doubao`");
}

ReadStatus read_outcome(const RecordReader& r, CreationOutcome& out) {
    return r.tagged(
        "outcome", true,
        [&](std::string_view name) {
            // These three have no fields and are written as bare strings, as in outcome =
            // "Pending". The second callback does not know their names, and this one does not know
            // QwenReady or Doubao, so each outcome is accepted in one form only.
            if (name == "Pending") out.value = CreationOutcome::Pending{};
            else if (name == "Unknown") out.value = CreationOutcome::Unknown{};
            else if (name == "Rejected") out.value = CreationOutcome::Rejected{};
            else return false;
            return true;
        },
        [&](std::string_view name, const RecordReader& fields) -> Result<bool> {
            if (name == "QwenReady") {
                CreationOutcome::QwenReady q;
                VOKARI_TRY_STATUS(
                    fields.record("voice", true, [&](const RecordReader& v) { return read_qwen_voice(v, q.voice); }));
                out.value = std::move(q);
                return true;
            }
            if (name == "Doubao") {
                CreationOutcome::Doubao d;
                VOKARI_TRY_STATUS(fields.record(
                    "metadata", true, [&](const RecordReader& m) { return read_metadata(m, d.metadata); }));
                out.value = std::move(d);
                return true;
            }
            return false;
        },
        "one of `Pending`, `Unknown`, `Rejected`, or a table holding one of `QwenReady`, `Doubao`");
}

}  // namespace

// Any value other than Intl gives beijing, so a third region would need its own case here as well
// as an entry in kRegions.
std::string_view qwen_region_text(QwenRegion region) { return region == QwenRegion::Intl ? "intl" : "beijing"; }

std::string_view doubao_voice_state_text(DoubaoVoiceState state) {
    for (const auto& [name, value] : kStates)
        if (value == state) return name;
    // A value missing from kStates is written as NotFound, which still reads back but loses the
    // original state.
    return "NotFound";
}

Table SavedQwenVoice::serialize() const { return Table().add("name", name).add("voice", qwen_voice_table(voice)); }

Result<SavedQwenVoice> SavedQwenVoice::deserialize(const RecordReader& r) {
    SavedQwenVoice out;
    VOKARI_TRY_STATUS(r.required_text("name", out.name));
    VOKARI_TRY_STATUS(r.record("voice", true, [&](const RecordReader& v) { return read_qwen_voice(v, out.voice); }));
    return out;
}

Table SavedDoubaoVoice::serialize() const {
    return Table().add("name", name).add("voice", doubao_voice_table(voice)).add("usage_approved", usage_approved);
}

Result<SavedDoubaoVoice> SavedDoubaoVoice::deserialize(const RecordReader& r) {
    SavedDoubaoVoice out;
    VOKARI_TRY_STATUS(r.required_text("name", out.name));
    VOKARI_TRY_STATUS(
        r.record("voice", true, [&](const RecordReader& v) { return read_doubao_voice(v, out.voice); }));
    // Required, unlike account_changed in a receipt: a saved voice without the approval flag fails
    // to load rather than getting a default.
    VOKARI_TRY_STATUS(r.required_flag("usage_approved", out.usage_approved));
    return out;
}

Table CreationReceipt::serialize() const {
    return Table()
        .add("attempt_id", attempt_id)
        .add("started_at_ms", Value::unsigned_integer(started_at_ms))
        .add("name", name)
        .add("target", target_value(target))
        .add("outcome", outcome_value(outcome))
        .add("account_changed", account_changed);
}

Result<CreationReceipt> CreationReceipt::deserialize(const RecordReader& r) {
    CreationReceipt out;
    // When several fields are bad, the first one in this order gives the reported error.
    VOKARI_TRY_STATUS(r.required_text("attempt_id", out.attempt_id));
    VOKARI_TRY_STATUS(r.required_number("started_at_ms", out.started_at_ms));
    VOKARI_TRY_STATUS(r.required_text("name", out.name));
    VOKARI_TRY_STATUS(read_target(r, out.target));
    VOKARI_TRY_STATUS(read_outcome(r, out.outcome));
    // Not required: a receipt without this key keeps the member's initial value.
    VOKARI_TRY_STATUS(r.flag("account_changed", out.account_changed));
    return out;
}

}  // namespace vokari
