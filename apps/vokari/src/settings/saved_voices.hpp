/*
 * Each saved record pairs a toml_io::Table writer with a reader that returns a Result, and
 * Settings holds these records in vectors that it loads and saves one by one. A receipt joins two
 * variants: the target says what was asked of which provider, the outcome says how far that
 * request got. Equality is defaulted down through the nested types because the defaulted
 * comparison of Settings needs it on its members.
 */
#pragma once
// The user's saved Qwen and Doubao voices and the receipts of voice creation requests, as they
// are kept in settings.toml.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "settings/toml_io.hpp"
#include "vokari/providers/provider_voices.hpp"

namespace vokari {

// The voice records themselves belong to the providers, whose sessions speak with them.
using providers::DoubaoClonedVoice;
using providers::DoubaoVoiceSlot;
using providers::DoubaoVoiceState;
using providers::QwenClonedVoice;
using providers::QwenRegion;
using providers::QwenVoiceScope;

std::string_view qwen_region_text(QwenRegion region);
std::string_view doubao_voice_state_text(DoubaoVoiceState state);

struct SavedQwenVoice {
    std::string name;
    QwenClonedVoice voice;
    bool operator==(const SavedQwenVoice&) const = default;

    toml_io::Table serialize() const;
    static Result<SavedQwenVoice> deserialize(const toml_io::RecordReader& r);
};

struct SavedDoubaoVoice {
    std::string name;
    DoubaoClonedVoice voice;
    // Starts false, so a voice built without stating approval counts as not approved.
    bool usage_approved = false;
    bool operator==(const SavedDoubaoVoice&) const = default;

    toml_io::Table serialize() const;
    static Result<SavedDoubaoVoice> deserialize(const toml_io::RecordReader& r);
};

// The active alternative tells the provider, so no separate provider field can disagree with it.
struct CreationTarget {
    struct Qwen {
        QwenVoiceScope scope;
        std::string preferred_name;
        bool operator==(const Qwen&) const = default;
    };
    struct Doubao {
        DoubaoVoiceSlot slot;
        bool operator==(const Doubao&) const = default;
    };
    std::variant<Qwen, Doubao> value;
    bool operator==(const CreationTarget&) const = default;
};

// The optional fields keep "not given" apart from zero: an empty available_training_times is not
// the same as 0 left.
struct DoubaoCreationMetadata {
    std::string speaker_id;
    DoubaoVoiceState state = DoubaoVoiceState::NotFound;
    std::optional<std::uint32_t> model_type;
    std::optional<std::uint32_t> available_training_times;
    std::optional<std::uint64_t> created_at_ms;
    bool operator==(const DoubaoCreationMetadata&) const = default;
};

struct CreationOutcome {
    struct Pending {
        bool operator==(const Pending&) const = default;
    };
    struct Unknown {
        bool operator==(const Unknown&) const = default;
    };
    struct Rejected {
        bool operator==(const Rejected&) const = default;
    };
    struct QwenReady {
        QwenClonedVoice voice;
        bool operator==(const QwenReady&) const = default;
    };
    struct Doubao {
        DoubaoCreationMetadata metadata;
        bool operator==(const Doubao&) const = default;
    };
    // Pending comes first, so a default-built outcome is Pending; reordering the alternatives
    // would change what a new receipt starts as. Loading turns a stored Pending into Unknown.
    std::variant<Pending, Unknown, Rejected, QwenReady, Doubao> value;
    bool operator==(const CreationOutcome&) const = default;
};

struct CreationReceipt {
    std::string attempt_id;
    std::uint64_t started_at_ms = 0;
    std::string name;
    CreationTarget target;
    CreationOutcome outcome;
    bool account_changed = false;
    bool operator==(const CreationReceipt&) const = default;

    toml_io::Table serialize() const;
    static Result<CreationReceipt> deserialize(const toml_io::RecordReader& r);
};

}  // namespace vokari
