#pragma once
// The conversation rows of a session's captions: captions collect into turns (the k-th original
// of a direction beside its k-th translation), and turns become chat rows cut at sentence ends,
// at most 512 characters a side, with consecutive short turns of one speaker joined. The engine
// keeps one transcript per archive session; what each caption changes in its rows goes to the
// caption view and the archive.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vokari/archive/history.hpp"
#include "vokari/engine/direction.hpp"

namespace vokari::engine::chat {

enum class CaptionPart : std::uint8_t { Original = 0, Translation = 1 };
enum class CaptionKind : std::uint8_t { Delta = 0, Partial = 1, Final = 2 };

struct ChatCaption {
    std::string text;
    CaptionPart part = CaptionPart::Original;
    CaptionKind kind = CaptionKind::Delta;
};

// Where a piece of a part's text arrived, and when: from character `at` on. `order` counts the
// transcript's captions, so marks of the two parts compare by arrival.
struct SpokenMark {
    std::size_t at = 0;
    std::uint64_t order = 0;
    std::string time;
    std::optional<archive::MonoTime> spoken_at;
    bool operator==(const SpokenMark&) const = default;
};

struct TranscriptTurn {
    std::string original;
    std::string translation;
    std::string time;
    bool original_final = false;
    bool translation_final = false;
    bool mine = false;
    bool source_english = false;
    bool source_spaced = true;
    bool target_spaced = true;
    std::string source_language;
    std::string target_language;
    // A turn that runs on (a service that never closes its parts) holds minutes of speech: a row
    // cut from it takes the time its own text arrived, not the turn's.
    std::vector<SpokenMark> original_marks;
    std::vector<SpokenMark> translation_marks;
};

struct ChatRow {
    std::string original;
    std::string translation;
    // When the row's first text arrived: the turn's time where the turn keeps no marks.
    std::string time;
    bool mine = false;
    bool source_english = false;
    bool source_spaced = true;
    bool target_spaced = true;
    std::optional<archive::MonoTime> spoken_at;
    // The language the row was translated into, and the one it was spoken in: the badges name
    // them, live and in the record alike. Empty where the caption came without them.
    std::string language;
    std::string source_language;
    bool operator==(const ChatRow&) const = default;
};

// One row that a caption made or changed: `row` counts from the transcript's first row.
struct RowChange {
    std::size_t row = 0;
    ChatRow value;
    bool added = false;  // a row past the ones reported before
    bool operator==(const RowChange&) const = default;
};

// What one caption did to the rows: the rows it made or changed, in order, and how many rows the
// transcript holds now (fewer than before when a shorter replacement took rows back).
struct RowChanges {
    std::vector<RowChange> rows;
    std::size_t row_count = 0;
};

// The row a change left, as the archive keeps it.
inline archive::CaptionRowChange archive_change(const RowChange& change) {
    return {change.row,
            {change.value.original, change.value.translation, change.value.mine, change.value.spoken_at,
             change.value.source_language, change.value.language}};
}

enum class RowMode : std::uint8_t { Full = 0, Live = 1 };
inline constexpr std::size_t kLiveRows = 200;
inline constexpr std::size_t kRowLimit = 512;

// Rows of all turns, built from scratch.
std::vector<ChatRow> build_chat_rows(const std::vector<TranscriptTurn>& turns, RowMode mode);

// Characters (Unicode scalar values) `from` up to `to`, both clamped to the text.
std::string char_slice(const std::string& text, std::size_t from, std::size_t to);
// The pair cut so that neither side exceeds 512 characters: the longer side in pieces of 512,
// the shorter in proportion.
std::vector<std::pair<std::string, std::string>> split_pair_to_limit(const std::string& a, const std::string& b);

// The languages of the turn a caption opens.
struct TurnLanguages {
    std::string source;
    std::string target;
};

class ChatTranscript {
public:
    // The three flags count only when the caption opens a turn.
    void push_caption(api::Direction direction, bool source_english, bool source_spaced, bool target_spaced, ChatCaption caption,
                      std::string time, std::optional<archive::MonoTime> spoken_at = std::nullopt,
                      const TurnLanguages& languages = {});

    // The turns held: every turn until release_settled() lets the settled ones go.
    const std::vector<TranscriptTurn>& turns() const { return turns_; }
    // The rows held, equal to build_chat_rows(turns(), mode) while nothing was released; only
    // turns from the first one a caption changed since the last call are built again.
    std::vector<ChatRow> rows(RowMode mode);
    // The rows that changed since the last call (of either), built as `rows` builds them. Row
    // numbers count from the session's first row, released ones included.
    RowChanges changes();
    // The rows held, as the last call left them.
    const std::vector<ChatRow>& built_rows() const { return rows_; }
    // Lets go of the turns no caption can change any more (both sides final) and of the rows
    // they alone built, keeping at least the last kLiveRows rows: a long session then holds a
    // few turns, not all of them. Their rows were reported by changes() already, and the archive
    // keeps them.
    void release_settled();

private:
    void rebuild();

    struct Checkpoint {
        std::size_t rows = 0;  // rows before the turn
        bool has_last = false;
        ChatRow last;  // the last row as it was before the turn
        bool closed = false;
    };
    // Turns, rows and checkpoints hold only what release_settled() kept: the first held turn is
    // turn_base_, the first held row row_base_. Turn and row numbers elsewhere count from the start.
    std::vector<TranscriptTurn> turns_;
    std::size_t turn_base_ = 0;
    std::vector<std::size_t> turn_index_[2];
    std::size_t final_counts_[2][2] = {{0, 0}, {0, 0}};
    std::vector<ChatRow> rows_;
    std::size_t row_base_ = 0;
    std::vector<Checkpoint> checkpoints_;  // one per turn built, from turn_base_ on
    bool closed_ = false;
    std::size_t dirty_from_ = 0;
    std::uint64_t captions_ = 0;
};

// Brings rows that followed every change before up to date with these.
void apply_changes(std::vector<ChatRow>& rows, const RowChanges& changes);

// Every row, as the archive keeps them.
std::vector<archive::CaptionRow> archive_rows(ChatTranscript& transcript);
// At most the last 200 rows, for the live view.
std::vector<ChatRow> live_rows(ChatTranscript& transcript);

}  // namespace vokari::engine::chat
