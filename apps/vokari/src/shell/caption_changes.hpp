#pragma once
// What one caption did to a session's rows, as the program holds it, in the window's terms: the
// meeting's engine and the venue hand the window the same changes.
#include <cstdint>

#include "shell/qt_text.hpp"
#include "vokari/engine/chat.hpp"
#include "vokari/ui/caption_changes.hpp"

namespace vokari {

inline ui::CaptionChanges window_caption_changes(const engine::chat::RowChanges& changes, std::uint64_t session) {
    ui::CaptionChanges out;
    out.row_count = changes.row_count;
    out.session = session;
    out.rows.reserve(changes.rows.size());
    for (const auto& c : changes.rows) {
        out.rows.push_back(ui::CaptionChange{c.row, qs(c.value.original), qs(c.value.translation), qs(c.value.time),
                                             c.value.mine, c.added, qs(c.value.language),
                                             qs(c.value.source_language)});
    }
    return out;
}

}  // namespace vokari
