#include "vokari/archive/search_texts.hpp"

#include <algorithm>

#include "text.hpp"
#include "vokari/archive/rows.hpp"

namespace vokari::archive {

namespace {
constexpr std::size_t kSearchBlockBytes = 4u << 20;
}  // namespace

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
        folded += kEnd;
        folded += text::to_lower(c.translation);
        folded += kEnd;
    }
    if (blocks_.empty() || blocks_.back().size() + folded.size() > blocks_.back().capacity()) {
        blocks_.emplace_back();
        blocks_.back().reserve(std::max(kSearchBlockBytes, folded.size()));
    }
    stored.text_block = blocks_.size() - 1;
    stored.text_offset = blocks_.back().size();
    stored.text_size = folded.size();
    blocks_.back() += folded;
    return stored;
}

std::string_view SearchTexts::texts(const StoredCaptions& stored) const {
    if (stored.text_block >= blocks_.size()) return {};
    const std::string& block = blocks_[stored.text_block];
    if (stored.text_offset > block.size()) return {};
    return std::string_view(block).substr(stored.text_offset, stored.text_size);
}

std::size_t SearchTexts::size_bytes() const {
    std::size_t n = 0;
    for (const auto& b : blocks_) n += b.capacity();
    return n;
}

}  // namespace vokari::archive
