#include "vokari/engine/chat.hpp"

#include <cctype>

#include <algorithm>

#include "vokari/core/utf8.hpp"

namespace vokari::engine::chat {

namespace {

using Chars = std::u32string;

Chars decode(const std::string& s) {
    Chars out;
    out.reserve(s.size());
    utf8::for_each_scalar(s, [&](std::size_t, const utf8::Step& step) {
        out.push_back(step.scalar);
        return true;
    });
    return out;
}

std::string encode(const char32_t* data, std::size_t n) {
    std::string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) utf8::append(data[i], out);
    return out;
}
std::string encode(const Chars& s) { return encode(s.data(), s.size()); }

bool is_space(char32_t c) { return utf8::is_white_space(c); }
bool is_latin_mark(char32_t c) { return c == U'.' || c == U'!' || c == U'?'; }
bool is_cjk_mark(char32_t c) { return c == 0x3002 || c == 0xFF01 || c == 0xFF1F; }
bool is_mark(char32_t c) { return is_latin_mark(c) || is_cjk_mark(c); }

Chars trim(const Chars& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && is_space(s[a])) ++a;
    while (b > a && is_space(s[b - 1])) --b;
    return s.substr(a, b - a);
}

std::vector<Chars> sentences(const Chars& text) {
    std::vector<Chars> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool end = is_cjk_mark(text[i]) || (is_latin_mark(text[i]) && (i + 1 == text.size() || is_space(text[i + 1])));
        if (end) {
            pieces.push_back(text.substr(start, i + 1 - start));
            start = i + 1;
        }
    }
    if (start < text.size() || pieces.empty()) pieces.push_back(text.substr(start));
    return pieces;
}

std::vector<Chars> matching(const std::vector<Chars>& leading, const Chars& other) {
    if (leading.size() == 1) return {other};
    std::size_t total = 0;
    for (const auto& p : leading) total += p.size();
    const std::size_t n = other.size();
    std::vector<std::size_t> candidates;
    for (std::size_t j = 1; j < n; ++j)
        if (is_mark(other[j - 1])) candidates.push_back(j);
    std::vector<Chars> out;
    std::size_t prev = 0, seen = 0;
    for (std::size_t i = 0; i + 1 < leading.size(); ++i) {
        seen += leading[i].size();
        const std::size_t target = total == 0 ? 0 : seen * n / total;
        std::size_t cut = target;
        std::size_t best = SIZE_MAX;
        for (std::size_t j : candidates) {
            if (j <= prev || j >= n) continue;
            const std::size_t distance = j > target ? j - target : target - j;
            if (distance < best) {
                best = distance;
                cut = j;
            }
        }
        cut = std::clamp(cut, prev, n);
        out.push_back(other.substr(prev, cut - prev));
        prev = cut;
    }
    out.push_back(other.substr(prev));
    return out;
}

// One piece of a pair cut to the limit, with where each side begins in the text it came from.
struct Chunk {
    Chars a, b;
    std::size_t a_at = 0, b_at = 0;
};

std::vector<Chunk> split_chars(Chars a, Chars b, std::size_t a_at = 0, std::size_t b_at = 0) {
    std::vector<Chunk> out;
    for (;;) {
        if (a.size() <= kRowLimit && b.size() <= kRowLimit) {
            out.push_back({std::move(a), std::move(b), a_at, b_at});
            return out;
        }
        const std::size_t m = std::max(a.size(), b.size());
        auto share = [m](std::size_t len) {
            if (len == 0) return std::size_t{0};
            return std::clamp<std::size_t>(len * kRowLimit / m, 1, len);
        };
        const std::size_t ta = share(a.size()), tb = share(b.size());
        out.push_back({a.substr(0, ta), b.substr(0, tb), a_at, b_at});
        a.erase(0, ta);
        b.erase(0, tb);
        a_at += ta;
        b_at += tb;
    }
}

std::size_t leading_spaces(const Chars& s) {
    std::size_t n = 0;
    while (n < s.size() && is_space(s[n])) ++n;
    return n;
}

// The mark under character `at`: the last one that begins at or before it.
const SpokenMark* mark_at(const std::vector<SpokenMark>& marks, std::size_t at) {
    const SpokenMark* found = nullptr;
    for (const SpokenMark& m : marks) {
        if (m.at > at) break;
        found = &m;
    }
    return found;
}

std::size_t length(const std::string& s) { return utf8::count(s); }

// A piece that begins a sentence right after another's full stop, in a language that writes
// spaces: services that send their text sentence by sentence leave the space between them out.
bool needs_sentence_space(const std::string& text, const std::string& piece, bool spaced) {
    if (!spaced || text.empty() || piece.empty() || !is_latin_mark(static_cast<unsigned char>(text.back()))) return false;
    const auto first = static_cast<unsigned char>(piece.front());
    // A letter of any script; white space, digits ("3." then "5") and punctuation join as sent.
    return first >= 0x80 || std::isalpha(first);
}

// Appends the rows of one turn; `closed` carries over from turn to turn.
void add_turn(const TranscriptTurn& turn, std::vector<ChatRow>& rows, bool& closed) {
    if (turn.original.empty() && turn.translation.empty()) return;
    const Chars original = decode(turn.original), translation = decode(turn.translation);
    const bool lead_original = turn.source_english;
    const Chars& leading = lead_original ? original : translation;
    const Chars& other = lead_original ? translation : original;
    const auto lead_pieces = sentences(leading);
    const auto other_pieces = matching(lead_pieces, other);
    const bool leading_final = lead_original ? turn.original_final : turn.translation_final;

    std::vector<Chunk> chunks;  // a: the original side, b: the translation side
    std::vector<Chars> chunk_leads;
    std::size_t lead_at = 0, other_at = 0;
    for (std::size_t i = 0; i < lead_pieces.size(); ++i) {
        const Chars& o = lead_original ? lead_pieces[i] : other_pieces[i];
        const Chars& t = lead_original ? other_pieces[i] : lead_pieces[i];
        const std::size_t o_at = lead_original ? lead_at : other_at, t_at = lead_original ? other_at : lead_at;
        for (auto& chunk : split_chars(o, t, o_at, t_at)) {
            chunk_leads.push_back(lead_original ? chunk.a : chunk.b);
            chunks.push_back(std::move(chunk));
        }
        lead_at += lead_pieces[i].size();
        other_at += other_pieces[i].size();
    }
    // A new row's time: that of the earlier-arrived of its two first characters.
    auto row_time = [&turn](const Chunk& chunk, const Chars& a, const Chars& b) {
        const SpokenMark* o = a.empty() ? nullptr : mark_at(turn.original_marks, chunk.a_at + leading_spaces(chunk.a));
        const SpokenMark* t = b.empty() ? nullptr : mark_at(turn.translation_marks, chunk.b_at + leading_spaces(chunk.b));
        const SpokenMark* first = !o ? t : !t ? o : (o->order <= t->order ? o : t);
        return first ? std::pair{first->time, first->spoken_at} : std::pair{turn.time, std::optional<archive::MonoTime>{}};
    };
    for (std::size_t c = 0; c < chunks.size(); ++c) {
        const Chars a = trim(chunks[c].a), b = trim(chunks[c].b);
        const std::string a_text = encode(a), b_text = encode(b);
        auto fits = [](const std::string& row_text, bool spaced, const Chars& piece) {
            const std::size_t sep = (!row_text.empty() && spaced && !piece.empty()) ? 1 : 0;
            return length(row_text) + sep + piece.size() <= kRowLimit;
        };
        const bool join = !rows.empty() && rows.back().mine == turn.mine &&
                          rows.back().source_english == turn.source_english &&
                          rows.back().source_language == turn.source_language &&
                          rows.back().language == turn.target_language && !closed &&
                          fits(rows.back().original, turn.source_spaced, a) &&
                          fits(rows.back().translation, turn.target_spaced, b);
        if (!join) {
            auto [time, spoken_at] = row_time(chunks[c], a, b);
            rows.push_back(ChatRow{{}, {}, std::move(time), turn.mine, turn.source_english, turn.source_spaced,
                                   turn.target_spaced, spoken_at, turn.target_language, turn.source_language});
        }
        ChatRow& row = rows.back();
        auto append = [](std::string& text, bool spaced, const std::string& piece) {
            if (piece.empty()) return;
            if (!text.empty() && spaced) text += ' ';
            text += piece;
        };
        append(row.original, turn.source_spaced, a_text);
        append(row.translation, turn.target_spaced, b_text);
        const std::string& lead_text = lead_original ? row.original : row.translation;
        if (length(lead_text) < kRowLimit) {
            closed = false;
        } else {
            Chars lead = chunk_leads[c];
            while (!lead.empty() && is_space(lead.back())) lead.pop_back();
            if (!lead.empty() && is_mark(lead.back())) {
                closed = true;
            } else {
                closed = c + 1 == chunks.size() ? leading_final : false;
            }
        }
    }
}

std::vector<ChatRow> live_tail(std::vector<ChatRow> rows, RowMode mode) {
    if (mode == RowMode::Live && rows.size() > kLiveRows) rows.erase(rows.begin(), rows.end() - kLiveRows);
    return rows;
}

}  // namespace

std::string char_slice(const std::string& text, std::size_t from, std::size_t to) {
    const Chars chars = decode(text);
    to = std::min(to, chars.size());
    from = std::min(from, to);
    return encode(chars.data() + from, to - from);
}

std::vector<std::pair<std::string, std::string>> split_pair_to_limit(const std::string& a, const std::string& b) {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& chunk : split_chars(decode(a), decode(b))) out.emplace_back(encode(chunk.a), encode(chunk.b));
    return out;
}

std::vector<ChatRow> build_chat_rows(const std::vector<TranscriptTurn>& turns, RowMode mode) {
    std::vector<ChatRow> rows;
    bool closed = false;
    for (const auto& turn : turns) add_turn(turn, rows, closed);
    return live_tail(std::move(rows), mode);
}

void ChatTranscript::push_caption(api::Direction direction, bool source_english, bool source_spaced, bool target_spaced,
                                  ChatCaption caption, std::string time, std::optional<archive::MonoTime> spoken_at,
                                  const TurnLanguages& languages) {
    const std::size_t side = api::index(direction);
    if (side > 1) return;
    if (caption.text.empty() && caption.kind != CaptionKind::Final) return;
    const int part = caption.part == CaptionPart::Original ? 0 : 1;
    const std::size_t k = final_counts_[side][part];
    auto& index = turn_index_[side];
    if (index.size() == k) {
        TranscriptTurn turn;
        turn.mine = direction == api::Direction::Speak;
        turn.source_english = source_english;
        turn.source_spaced = source_spaced;
        turn.target_spaced = target_spaced;
        turn.source_language = languages.source;
        turn.target_language = languages.target;
        index.push_back(turn_base_ + turns_.size());
        turns_.push_back(std::move(turn));
    }
    const std::size_t at = index[k];
    TranscriptTurn& turn = turns_[at - turn_base_];
    dirty_from_ = std::min(dirty_from_, at);
    if (!caption.text.empty() && turn.time.empty()) turn.time = time;
    std::string& text = part == 0 ? turn.original : turn.translation;
    if (caption.kind == CaptionKind::Delta &&
        needs_sentence_space(text, caption.text, part == 0 ? turn.source_spaced : turn.target_spaced)) {
        caption.text.insert(caption.text.begin(), ' ');
    }
    // The new text from the old end on arrived now; a replacement that is shorter drops the
    // marks past its end.
    if (!caption.text.empty()) {
        std::vector<SpokenMark>& marks = part == 0 ? turn.original_marks : turn.translation_marks;
        const std::size_t before = length(text);
        const std::size_t after = caption.kind == CaptionKind::Delta ? before + length(caption.text) : length(caption.text);
        while (!marks.empty() && marks.back().at >= after) marks.pop_back();
        const std::size_t from = marks.empty() ? 0 : std::min(before, after);
        if (marks.empty() || from > marks.back().at) marks.push_back({from, captions_, std::move(time), spoken_at});
        ++captions_;
    }
    switch (caption.kind) {
        case CaptionKind::Delta: text += caption.text; break;
        case CaptionKind::Partial: text = std::move(caption.text); break;
        case CaptionKind::Final:
            if (!caption.text.empty()) text = std::move(caption.text);
            (part == 0 ? turn.original_final : turn.translation_final) = true;
            ++final_counts_[side][part];
            break;
    }
}

void ChatTranscript::rebuild() {
    // Go back to the state before the first changed turn and build on from there.
    if (dirty_from_ < turn_base_ + checkpoints_.size()) {
        const Checkpoint& cp = checkpoints_[dirty_from_ - turn_base_];
        rows_.resize(cp.rows - row_base_);
        if (cp.has_last) rows_.back() = cp.last;
        closed_ = cp.closed;
        checkpoints_.resize(dirty_from_ - turn_base_);
    }
    for (std::size_t i = checkpoints_.size(); i < turns_.size(); ++i) {
        checkpoints_.push_back(
            Checkpoint{row_base_ + rows_.size(), !rows_.empty(), rows_.empty() ? ChatRow{} : rows_.back(), closed_});
        add_turn(turns_[i], rows_, closed_);
    }
    dirty_from_ = turn_base_ + turns_.size();
}

std::vector<ChatRow> ChatTranscript::rows(RowMode mode) {
    rebuild();
    if (mode == RowMode::Full || rows_.size() <= kLiveRows) return rows_;
    return std::vector<ChatRow>(rows_.end() - kLiveRows, rows_.end());
}

RowChanges ChatTranscript::changes() {
    const std::size_t before = row_base_ + rows_.size();
    // The rows a rebuild may touch, as they were: at most those of the changed turns.
    std::size_t from = before;
    if (dirty_from_ < turn_base_ + checkpoints_.size()) {
        const Checkpoint& cp = checkpoints_[dirty_from_ - turn_base_];
        from = cp.has_last ? cp.rows - 1 : cp.rows;
    } else if (checkpoints_.size() < turns_.size() && before > 0) {
        from = before - 1;  // a new turn may join the last row
    }
    std::vector<ChatRow> old(rows_.begin() + static_cast<std::ptrdiff_t>(from - row_base_), rows_.end());
    rebuild();
    RowChanges out;
    out.row_count = row_base_ + rows_.size();
    for (std::size_t i = from; i < out.row_count; ++i) {
        const ChatRow& row = rows_[i - row_base_];
        const bool added = i >= before;
        if (!added && old[i - from] == row) continue;
        out.rows.push_back(RowChange{i, row, added});
    }
    return out;
}

void ChatTranscript::release_settled() {
    rebuild();
    // The first turn a caption may still reach: each direction's first turn not final on both sides.
    std::size_t settled = turn_base_ + turns_.size();
    for (const int d : {0, 1}) {
        const std::size_t k = std::min(final_counts_[d][0], final_counts_[d][1]);
        if (k < turn_index_[d].size()) settled = std::min(settled, turn_index_[d][k]);
    }
    const std::size_t total = row_base_ + rows_.size();
    // A rebuild from that turn goes back to its checkpoint and may rewrite the row before it; a
    // new turn may join the last row.
    std::size_t settled_rows = total == 0 ? 0 : total - 1;
    if (settled < turn_base_ + turns_.size()) {
        const Checkpoint& cp = checkpoints_[settled - turn_base_];
        settled_rows = cp.has_last ? cp.rows - 1 : cp.rows;
    }
    const std::size_t row_base = std::max(row_base_, std::min(settled_rows, total - std::min(total, kLiveRows)));
    // In steps, so that the held rows are not moved along at every caption.
    constexpr std::size_t kStep = 32;
    if (settled - turn_base_ >= kStep) {
        const auto n = static_cast<std::ptrdiff_t>(settled - turn_base_);
        turns_.erase(turns_.begin(), turns_.begin() + n);
        checkpoints_.erase(checkpoints_.begin(), checkpoints_.begin() + n);
        turn_base_ = settled;
    }
    if (row_base - row_base_ >= kStep) {
        rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(row_base - row_base_));
        row_base_ = row_base;
    }
}

void apply_changes(std::vector<ChatRow>& rows, const RowChanges& changes) {
    for (const RowChange& c : changes.rows) {
        if (c.row < rows.size()) {
            rows[c.row] = c.value;
        } else if (c.row == rows.size()) {
            rows.push_back(c.value);
        }
    }
    if (rows.size() > changes.row_count) rows.resize(changes.row_count);
}

std::vector<archive::CaptionRow> archive_rows(ChatTranscript& transcript) {
    std::vector<archive::CaptionRow> out;
    for (auto& row : transcript.rows(RowMode::Full)) {
        out.push_back({std::move(row.original), std::move(row.translation), row.mine, row.spoken_at,
                       std::move(row.source_language), std::move(row.language)});
    }
    return out;
}

std::vector<ChatRow> live_rows(ChatTranscript& transcript) { return transcript.rows(RowMode::Live); }

}  // namespace vokari::engine::chat
