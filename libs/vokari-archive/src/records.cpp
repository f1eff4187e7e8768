/*
 * Maps mode words to known modes, keeping an unknown word so that it is written back unchanged,
 * and checks the characters of session ids.
 */
#include "vokari/archive/records.hpp"

namespace vokari::archive {

RecordMode RecordMode::named(std::string_view word) {
    if (auto mode = api::session_mode_named(word)) return RecordMode{*mode, {}};
    return RecordMode{std::nullopt, std::string(word)};
}

std::string_view RecordMode::word() const { return known ? api::session_mode_text(*known) : unknown_word; }

// No path separator passes, which lets srt.cpp build a file name from the id.
bool is_safe_session_id(std::string_view id) {
    if (id.empty()) return false;
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '.';
        if (!ok) return false;
    }
    return true;
}

}  // namespace vokari::archive
