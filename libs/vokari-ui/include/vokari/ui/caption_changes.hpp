#pragma once
// What one caption of a running session changed in its rows, as the window receives it: the
// window keeps the meeting's last 200 rows (the venue's all) and changes them in place instead of
// taking the whole transcript again.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vokari::ui {

struct CaptionChange {
    // Counted from the session's first row, which may be long gone from the window.
    std::size_t row = 0;
    QString original;
    QString translation;
    QString time;
    bool mine = false;
    bool added = false;  // a row after those sent before; at or before them it starts a new session
    // The languages the row was translated into and spoken in; empty where the session's pair
    // says them.
    QString language;
    QString source_language;
};

struct CaptionChanges {
    std::vector<CaptionChange> rows;
    std::size_t row_count = 0;  // rows the session holds after the change
    // Which of the program's sessions the rows belong to, counted up from 1; 0 ends the one shown,
    // so that changes of it still on their way are dropped.
    std::uint64_t session = 0;
};

}  // namespace vokari::ui
