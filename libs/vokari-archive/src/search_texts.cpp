/*
 * Stores the lower-cased texts of captions outside their sessions, in a temporary file or, where
 * that fails, in blocks of memory. Adding returns a record of block number, offset and size, which
 * reading takes to fetch the same bytes back. `file_lock_` keeps each seek together with the
 * transfer that follows it.
 */
#include "vokari/archive/search_texts.hpp"

#include <algorithm>
#include <climits>

#include "text.hpp"
#include "vokari/archive/rows.hpp"

namespace vokari::archive {

namespace {
constexpr std::size_t kSearchBlockBytes = 4u << 20;
}  // namespace

void SearchTexts::FileCloser::operator()(std::FILE* f) const { std::fclose(f); }

// tmpfile gives null on failure; every text then goes to the memory blocks.
SearchTexts::SearchTexts() : file_(std::tmpfile()) {}

SearchTexts::~SearchTexts() = default;

StoredCaptions SearchTexts::add(const std::vector<Caption>& captions) {
    StoredCaptions stored;
    stored.count = captions.size();
    std::string folded;
    for (const Caption& c : captions) {
        if (stored.title.empty()) {
            const std::string_view trimmed = text::trim(c.original);
            if (!trimmed.empty()) stored.title = text::first_scalars(trimmed, kTitleLength);
        }
        // Each text on its own: the final-sigma rule looks no further than its text.
        folded += text::to_lower(c.original);
        // The mark after each text keeps a query without it from matching across two neighbouring
        // texts.
        folded += kEnd;
        folded += text::to_lower(c.translation);
        folded += kEnd;
    }
    stored.text_size = folded.size();
    std::lock_guard lock(file_lock_);
    // The file's offsets are a long's (32 bits on Windows).
    if (file_ && size_ + folded.size() <= static_cast<std::size_t>(LONG_MAX)) {
        if (std::fseek(file_.get(), static_cast<long>(size_), SEEK_SET) == 0 &&
            std::fwrite(folded.data(), 1, folded.size(), file_.get()) == folded.size()) {
            stored.text_offset = size_;
            // Grows only after a full write, so the next add overwrites what a partial one left
            // behind.
            size_ += folded.size();
            return stored;
        }
        // A full or failing disk: what is written stays readable, the rest is held in memory.
        stored.text_block = 0;
    }
    // A block is never filled past its reserved capacity, so appending does not move it. A text
    // larger than the usual block gets one of its own size.
    if (blocks_.empty() || blocks_.back().size() + folded.size() > blocks_.back().capacity()) {
        blocks_.emplace_back();
        blocks_.back().reserve(std::max(kSearchBlockBytes, folded.size()));
    }
    stored.text_block = blocks_.size();  // 0 is the file
    stored.text_offset = blocks_.back().size();
    blocks_.back() += folded;
    return stored;
}

bool SearchTexts::read(const StoredCaptions& stored, std::string& out) const {
    // Reusing the caller's string saves allocations over many sessions; its content counts only
    // when the result is true.
    out.resize(stored.text_size);
    if (stored.text_block == 0) {
        std::lock_guard lock(file_lock_);
        if (!file_ || std::fseek(file_.get(), static_cast<long>(stored.text_offset), SEEK_SET) != 0) return false;
        return std::fread(out.data(), 1, out.size(), file_.get()) == out.size();
    }
    if (stored.text_block > blocks_.size()) return false;
    const std::string& block = blocks_[stored.text_block - 1];
    // The offset is checked first, so the subtraction cannot wrap below zero.
    if (stored.text_offset > block.size() || block.size() - stored.text_offset < stored.text_size) return false;
    out.assign(block, stored.text_offset, stored.text_size);
    return true;
}

}  // namespace vokari::archive
