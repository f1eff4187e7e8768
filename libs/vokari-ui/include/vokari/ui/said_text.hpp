#pragma once
// Texts that the application writes into the window in the interface language. Each is kept as
// what was said (its two wordings and the arguments they take), so that a change of the interface
// language writes it again in the new language at once, not at its next update.
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vokari::ui {

class MainWindow;

// One text by its wording in each language; "{0}", "{1}", ... stand for the arguments.
struct SaidText {
    std::function<QString(bool english)> render;

    SaidText() = default;
    SaidText(const char* zh, const char* en, QStringList args = {});
    // Built from its parts at each rendering, for texts made of other said texts.
    explicit SaidText(std::function<QString(bool english)> built) : render(std::move(built)) {}

    QString in(bool english) const { return render ? render(english) : QString(); }
};

// The window's lines that said texts go into, each written through the controller of the group
// that holds it.
enum class SaidLine {
    AudioStatus,
    AudioRefresh,
    VirtualDriverStatus,
    VirtualDriverDetail,
    HifiCableStatus,
    HifiCableDetail,
    KeyMessage,
    SessionStatus,
    SessionFailure,
    Route,
    Toast,
    VenueError,
    HistoryStatus,
    VenueRecordError,
};

// Writes the text in the window's language into `line` and keeps it there across language
// switches while the line still shows it. `origin` names who said it, for `said_by`. Returns a
// mark for `unsay`.
std::uint64_t say(const MainWindow& window, SaidLine line, SaidText text, std::string_view origin = {});

// Who said what `line` shows now: the origin given to `say`, or empty when anything wrote the
// line since, even the same words.
std::string said_by(const MainWindow& window, SaidLine line);

// The text `line` shows now as `say` was given it, to be said again as part of another; nothing
// when it was written otherwise since.
std::optional<SaidText> said_text(const MainWindow& window, SaidLine line);

// Clears `line` when it still shows the text that `say` marked (a later text stays).
void unsay(const MainWindow& window, SaidLine line, std::uint64_t mark);

// A toast in the interface language, cleared after `shown_for` unless a newer toast took its place.
void show_toast(const MainWindow& window, SaidText text, std::chrono::milliseconds shown_for);

}  // namespace vokari::ui
