#pragma once
// One-line log output. Each call writes the whole line and its newline in one locked write, so
// lines from concurrent threads never interleave within a line.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vokari::log {

enum class Stream { Out, Err };

// `text` is one line without its newline.
void line(Stream stream, std::string_view text);
inline void out(std::string_view text) { line(Stream::Out, text); }
inline void err(std::string_view text) { line(Stream::Err, text); }

// Drop counters are logged only when the new count is 1, 2, 4, 8, ...; a count that wrapped to
// 0 is not logged.
constexpr bool power_of_two(std::uint64_t n) { return n != 0 && (n & (n - 1)) == 0; }

#ifdef VOKARI_TEST_SEAMS
// While one exists, lines go to it instead of the process's streams (test builds only).
class Capture {
public:
    struct Line {
        Stream stream;
        std::string text;
        bool operator==(const Line&) const = default;
    };
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<Line> lines() const;
    // The texts written to one stream, in order.
    std::vector<std::string> texts(Stream stream) const;

private:
    friend void line(Stream, std::string_view);
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    Capture* previous_;
};
#endif

}  // namespace vokari::log
