#include "vokari/core/log.hpp"

#include <cstdio>

namespace vokari::log {

namespace {

std::mutex& write_mutex() {
    static std::mutex m;
    return m;
}

#ifdef VOKARI_TEST_SEAMS
Capture* active_capture = nullptr;  // guarded by write_mutex()
#endif

}  // namespace

void line(Stream stream, std::string_view text) {
    std::string buffer;
    buffer.reserve(text.size() + 1);
    buffer.append(text);
    buffer.push_back('\n');
    std::lock_guard<std::mutex> lock(write_mutex());
#ifdef VOKARI_TEST_SEAMS
    if (active_capture) {
        std::lock_guard<std::mutex> capture_lock(active_capture->mutex_);
        active_capture->lines_.push_back({stream, std::string(text)});
        return;
    }
#endif
    std::FILE* f = stream == Stream::Out ? stdout : stderr;
    std::fwrite(buffer.data(), 1, buffer.size(), f);
    std::fflush(f);
}

#ifdef VOKARI_TEST_SEAMS
Capture::Capture() {
    std::lock_guard<std::mutex> lock(write_mutex());
    previous_ = active_capture;
    active_capture = this;
}

Capture::~Capture() {
    std::lock_guard<std::mutex> lock(write_mutex());
    active_capture = previous_;
}

std::vector<Capture::Line> Capture::lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

std::vector<std::string> Capture::texts(Stream stream) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const auto& l : lines_) {
        if (l.stream == stream) out.push_back(l.text);
    }
    return out;
}
#endif

}  // namespace vokari::log
