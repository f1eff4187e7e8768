#pragma once
// SubRip export of one archived session's captions.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "vokari/archive/history.hpp"

namespace vokari::archive {

// When a cue that starts at `start` ends, given when the next caption starts (none for the
// last): at the next start, but lasting at least 1 s and at most 6 s; the last lasts 5 s.
std::uint64_t cue_end(std::uint64_t start, const std::optional<std::uint64_t>& next_start);
// "HH:MM:SS,mmm", hours with at least two digits.
std::string srt_time(std::uint64_t ms);
// The whole SubRip text of a session, LF line ends; its speaker tags in the interface language
// of the export.
std::string srt_text(const Session& session, bool english = false);

// Writes "Vokari-<id>.srt" into `folder` (created when missing) and returns its path; an earlier
// export of the session is replaced. The file appears whole or not at all. "会话不存在" for an id the history does not list.
Result<std::filesystem::path, Error> session_to_srt(const ArchiveHistory& history, std::string_view id,
                                                   const std::filesystem::path& folder, bool english = false);

}  // namespace vokari::archive
