/*
 * Sets and reads the calling thread's name within the kernel's length limit.
 */
#include "vokari/platform/thread.hpp"

#include <pthread.h>

#include "vokari/core/utf8.hpp"

namespace vokari::platform {

namespace {
constexpr std::size_t kMaxNameBytes = 15;  // the kernel's 16 bytes include the terminator
}

void set_current_thread_name(std::string_view name) {
    // A longer name would make pthread_setname_np fail and leave the old one; the copy also
    // supplies the terminator a string_view may lack.
    const std::string cut(utf8::cut(name, kMaxNameBytes));
    pthread_setname_np(pthread_self(), cut.c_str());
}

std::string current_thread_name() {
    char buf[kMaxNameBytes + 1] = {};
    if (pthread_getname_np(pthread_self(), buf, sizeof buf) != 0) return {};
    return buf;
}

}  // namespace vokari::platform
