#pragma once
// The caption transcript of the current archive session: one row per turn and direction. Each
// side of a turn keeps its committed text (final pieces) and the piece still being spoken
// (deltas or a snapshot); a turn ends once its translation is final, or once new source speech
// follows its translation.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vokari/archive/history.hpp"
#include "vokari/engine/direction.hpp"
#include "vokari/engine/outcome.hpp"

namespace vokari::engine::chat {

inline constexpr std::size_t kLiveRows = 200;

struct ChatRow {
    Direction direction = kSpeak;
    std::string original;
    std::string translation;
    std::string time;  // "%H:%M:%S" of the turn's first caption
    bool operator==(const ChatRow&) const = default;
};

class ChatTranscript {
public:
    void push_caption(Direction direction, bool source_is_english, bool source_uses_spacing,
                      bool target_uses_spacing, const CaptionEvent& caption, const std::string& time_text);

    std::size_t size() const { return turns_.size(); }

    struct Side {
        std::string committed;
        std::string speaking;
        bool final = false;
    };
    struct Turn {
        Direction direction = kSpeak;
        Side source;
        Side translation;
        bool source_spacing = true;
        bool target_spacing = true;
        std::string time;
    };
    const std::vector<Turn>& turns() const { return turns_; }

private:
    std::vector<Turn> turns_;
    std::array<std::optional<std::size_t>, 2> current_{};
};

// The visible text of one side.
std::string side_text(const ChatTranscript::Side& side, bool uses_spacing);

// Every row, for the archive.
std::vector<archive::CaptionRow> archive_rows(const ChatTranscript& transcript);
// At most the last 200 rows, for the live view.
std::vector<ChatRow> live_rows(const ChatTranscript& transcript);

}  // namespace vokari::engine::chat
