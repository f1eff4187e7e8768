#include "vokari/archive/srt.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <system_error>

#include "text.hpp"

namespace vokari::archive {

namespace fs = std::filesystem;

namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Caption text may hold line breaks; a blank line would end the cue and a "-->" could be
// taken for a timing line, so both are taken out.
std::string cue_text(std::string_view raw) {
    std::string normal = text::replace_all(text::replace_all(raw, "\r\n", "\n"), "\r", "\n");
    while (normal.find("-->") != std::string::npos) normal = text::replace_all(normal, "-->", "->");
    std::string out;
    std::size_t pos = 0;
    while (pos <= normal.size()) {
        std::size_t nl = normal.find('\n', pos);
        if (nl == std::string::npos) nl = normal.size();
        const std::string_view line(normal.data() + pos, nl - pos);
        if (!text::trim(line).empty()) {
            if (!out.empty()) out += '\n';
            out += line;
        }
        pos = nl + 1;
    }
    return std::string(text::trim(out));
}

}  // namespace

std::uint64_t cue_end(std::uint64_t start, const std::optional<std::uint64_t>& next_start) {
    const std::uint64_t next = next_start ? *next_start : saturating_add(start, 5000);
    return std::min(saturating_add(start, 6000), std::max(next, saturating_add(start, 1000)));
}

std::string srt_time(std::uint64_t ms) {
    return fmt::format("{:02}:{:02}:{:02},{:03}", ms / 3'600'000, ms / 60'000 % 60, ms / 1000 % 60, ms % 1000);
}

std::string srt_text(const Session& session, bool english) {
    const bool venue = session.mode == api::SessionMode::Venue;
    std::string out;
    const auto& captions = session.captions;
    for (std::size_t i = 0; i < captions.size(); ++i) {
        const Caption& c = captions[i];
        const std::uint64_t start = c.elapsed_ms;
        const std::optional<std::uint64_t> next =
            i + 1 < captions.size() ? std::optional<std::uint64_t>(captions[i + 1].elapsed_ms) : std::nullopt;
        std::string speaker(venue ? (english ? "Venue" : "会场") : c.mine ? (english ? "Me" : "我") : (english ? "Them" : "对方"));
        // A venue's outputs translate into languages of their own: each cue says its output's.
        if (venue && !c.target_language.empty()) speaker += " · " + text::ascii_upper(c.target_language);
        out += fmt::format("{}\n{} --> {}\n[{}] {}\n{}\n\n", i + 1, srt_time(start), srt_time(cue_end(start, next)),
                           speaker, cue_text(c.original), cue_text(c.translation));
    }
    return out;
}

Result<fs::path, Error> session_to_srt(const ArchiveHistory& history, std::string_view id, const fs::path& folder,
                                       bool english) {
    const Session* session = history.find(id);
    // The file name comes from the listed session's own id, never from the caller's text.
    if (session == nullptr || !is_safe_session_id(session->id)) return Err(session_not_found());
    // Captions that stay in the file are read for the export only, not kept.
    std::optional<Session> whole;
    if (session->stored_captions) {
        VOKARI_TRY(std::vector<Caption> captions, session_captions(history, *session));
        whole = *session;
        whole->captions = std::move(captions);
        whole->stored_captions.reset();
        session = &*whole;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return Err(io_error(ec));
    // A second export of the same session replaces the first; the file is swapped in whole, so a
    // failed write leaves the earlier export as it was.
    const std::string stem = "Vokari-" + session->id;
    const fs::path target = folder / (stem + ".srt");
    const fs::path temp = folder / (stem + ".srt.tmp");
    auto written = app_paths::replace_file_via(target, temp, app_paths::ExistingTemp::Reuse, srt_text(*session, english));
    if (!written) {
        fs::remove(temp, ec);
        return Err(io_error(written.error()));
    }
    return target;
}

}  // namespace vokari::archive
