#pragma once
// The folded (fully lower-cased) caption texts of the sessions whose captions stay in their
// files: what a search of the history reads instead of the caption records. Filled once while the
// history is read, then only read.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "vokari/archive/records.hpp"

namespace vokari::archive {

class SearchTexts {
public:
    // Ends each folded text: a byte that UTF-8 never holds, so no match runs from one text into
    // the next.
    static constexpr char kEnd = '\xFF';

    // Takes in a session's captions: their count, the title's text, and where their folded texts
    // are kept.
    StoredCaptions add(const std::vector<Caption>& captions);
    // The folded texts of one session, each followed by kEnd.
    std::string_view texts(const StoredCaptions& stored) const;
    std::size_t size_bytes() const;

private:
    // Blocks of a fixed capacity, so that growing never copies what is held (or holds twice).
    std::vector<std::string> blocks_;
};

}  // namespace vokari::archive
