#pragma once
// The folded (fully lower-cased) caption texts of the sessions whose captions stay in their
// files: what a search of the history reads instead of the caption records. Filled once while the
// history is read, then only read. They are kept in an unnamed temporary file, which the system
// deletes with the program: the system's file cache holds them rather than the program's memory,
// and a search reads them back at the speed of a copy. Where no such file can be made, in memory.
#include <cstddef>
#include <cstdio>
#include <memory>
#include <mutex>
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

    SearchTexts();
    ~SearchTexts();
    SearchTexts(const SearchTexts&) = delete;
    SearchTexts& operator=(const SearchTexts&) = delete;

    // Takes in a session's captions: their count, the title's text, and where their folded texts
    // are kept.
    StoredCaptions add(const std::vector<Caption>& captions);
    // The folded texts of one session, each followed by kEnd, into `out` (reused between calls).
    // False when they cannot be read back.
    bool read(const StoredCaptions& stored, std::string& out) const;
    // What the texts take of the temporary file.
    std::size_t file_bytes() const { return size_; }

private:
    struct FileCloser {
        void operator()(std::FILE* f) const;
    };
    std::unique_ptr<std::FILE, FileCloser> file_;
    mutable std::mutex file_lock_;  // the file's position is shared by every read
    // Without the file: blocks of a fixed capacity, so that growing never copies what is held.
    std::vector<std::string> blocks_;
    std::size_t size_ = 0;  // of the file
};

}  // namespace vokari::archive
