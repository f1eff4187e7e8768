#include "vokari/engine/chat.hpp"

namespace vokari::engine::chat {
namespace {

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// Joins two pieces, with a space between words for the languages that use one.
std::string join(const std::string& a, const std::string& b, bool spacing) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    if (spacing && !is_space(a.back()) && !is_space(b.front())) return a + " " + b;
    return a + b;
}

void apply(ChatTranscript::Side& side, const CaptionEvent& caption, bool spacing) {
    using providers::TranscriptStage;
    switch (caption.stage) {
        case TranscriptStage::Delta:
            side.speaking += caption.text;
            side.final = false;
            break;
        case TranscriptStage::Partial:
            side.speaking = caption.text;
            side.final = false;
            break;
        case TranscriptStage::Final:
            side.committed = join(side.committed, caption.text.empty() ? side.speaking : caption.text, spacing);
            side.speaking.clear();
            side.final = true;
            break;
    }
}

}  // namespace

std::string side_text(const ChatTranscript::Side& side, bool uses_spacing) {
    return join(side.committed, side.speaking, uses_spacing);
}

void ChatTranscript::push_caption(Direction direction, bool /*source_is_english*/, bool source_uses_spacing,
                                  bool target_uses_spacing, const CaptionEvent& caption, const std::string& time_text) {
    const std::size_t d = index(direction);
    auto& current = current_[d];
    // A turn ends once its translation is final and anything but a late final of its source
    // comes, or once it has translated text and new source speech begins.
    bool new_turn = !current;
    if (current) {
        const Turn& turn = turns_[*current];
        const bool late_source_final =
            !caption.is_output && caption.stage == providers::TranscriptStage::Final && !turn.source.final;
        const bool translated = !turn.translation.committed.empty() || !turn.translation.speaking.empty();
        if (caption.service_ends_turns) {
            // Pieces of both sides interleave within a turn; its closing finals belong to it.
            new_turn = caption.stage != providers::TranscriptStage::Final && (turn.source.final || turn.translation.final);
        } else {
            new_turn = !late_source_final && (turn.translation.final || (!caption.is_output && translated));
        }
    }
    if (new_turn) {
        Turn turn;
        turn.direction = direction;
        turn.source_spacing = source_uses_spacing;
        turn.target_spacing = target_uses_spacing;
        turn.time = time_text;
        turns_.push_back(std::move(turn));
        current = turns_.size() - 1;
    }
    Turn& turn = turns_[*current];
    if (caption.is_output) {
        apply(turn.translation, caption, turn.target_spacing);
    } else {
        apply(turn.source, caption, turn.source_spacing);
    }
}

std::vector<archive::CaptionRow> archive_rows(const ChatTranscript& transcript) {
    std::vector<archive::CaptionRow> rows;
    rows.reserve(transcript.turns().size());
    for (const auto& t : transcript.turns()) {
        rows.push_back({side_text(t.source, t.source_spacing), side_text(t.translation, t.target_spacing),
                        t.direction == kSpeak});
    }
    return rows;
}

std::vector<ChatRow> live_rows(const ChatTranscript& transcript) {
    const auto& turns = transcript.turns();
    const std::size_t first = turns.size() > kLiveRows ? turns.size() - kLiveRows : 0;
    std::vector<ChatRow> rows;
    rows.reserve(turns.size() - first);
    for (std::size_t i = first; i < turns.size(); ++i) {
        const auto& t = turns[i];
        rows.push_back({t.direction, side_text(t.source, t.source_spacing), side_text(t.translation, t.target_spacing),
                        t.time});
    }
    return rows;
}

}  // namespace vokari::engine::chat
